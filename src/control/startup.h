// Start-up: the memory blocks, the shared tables, the music and the keyboard.
#pragma once

namespace show {

void StartUp();
// RowOffset, SinTable and CosTable.
void BuildTables();

}  // namespace show
