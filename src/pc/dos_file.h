// DOS file handles: open for reading, seek from the start, read, close. Failures
// carry the DOS error numbers: 2 file not found, 3 path not found, 4 too many
// open files, 5 access denied.
//
// The disk holds each file as the machine first opened it since the last
// ForgetDosFiles: its bytes (the first 64 MiB) are read whole then and kept, and
// so is an open that failed. A replay from power-on meets the same files, whatever
// has happened to them on the host since (a build that writes them anew).
#pragma once

#include <cstdint>
#include <string>

#include "pc/memory_block.h"

namespace pc {

struct DosResult {
  int error = 0;       // 0 on success
  uint32_t value = 0;  // handle, new position, or bytes read
};

DosResult DosOpenRead(const char* name);
DosResult DosSeek(uint32_t handle, uint32_t offset);
// Reads count bytes to offset of the block (the offset wraps in the block).
DosResult DosRead(uint32_t handle, Block destination, uint16_t offset, uint16_t count);
// Reads into plain memory of the program (a table of its own).
DosResult DosReadInto(uint32_t handle, uint8_t* destination, uint16_t count);
DosResult DosClose(uint32_t handle);

void CloseAllDosFiles();
// The next open of each file reads it from the host again.
void ForgetDosFiles();
// Names without a leading '/' are opened in this folder of the host (empty: the
// process's current folder), as DOS opens them in its current directory.
void SetDosFolder(const std::string& folder);
// The host's path of a DOS name, as an open finds it.
std::string DosHostPath(const char* dos_name);

}  // namespace pc
