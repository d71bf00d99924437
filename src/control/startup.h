// Start-up: the memory blocks, the shared tables, the music and the keyboard.
#pragma once

// The module the show plays, read at start-up from DOS's current directory.
constexpr const char* kModuleFileName = "vexa.s3m";

void StartUp();
void AllocateBlocks();
void FreeBlocks();
void BuildTables();

// A scene's own block was refused: "Not enough memory." and the end of the run.
[[noreturn]] void EndRunOutOfMemory();
