// Start-up: the memory blocks, the shared tables, the music and the keyboard.
#pragma once

namespace show {

// The module the show plays, read at start-up from DOS's current directory.
constexpr const char* kModuleFileName = "vexa.s3m";

void StartUp();
// RowOffset, SinTable and CosTable.
void BuildTables();

}  // namespace show
