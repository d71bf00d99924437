// Start-up: the memory blocks, the shared tables, the music and the keyboard.
#pragma once

void StartUp();
void AllocateBlocks();
void FreeBlocks();
void BuildTables();

// A scene's own block was refused: "Not enough memory." and the end of the run.
[[noreturn]] void EndRunOutOfMemory();
