#include "pc/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

namespace pc {
namespace {

constexpr int kMaxHandles = 15;  // FILES=20 less the five standard handles
std::array<int, kMaxHandles> handles = [] {
  std::array<int, kMaxHandles> h{};
  h.fill(-1);
  return h;
}();
std::string dos_folder;

int DosErrorFromErrno(int e) {
  switch (e) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    default: return 5;  // EACCES, EISDIR, EPERM, ELOOP...: access denied
  }
}

bool ParentExists(const char* name) {
  std::string path(name);
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return true;
  struct stat st{};
  return ::stat(slash == 0 ? "/" : path.substr(0, slash).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int* Slot(uint32_t handle) {
  // Handles 0..4 are the standard devices; ours start at 5.
  if (handle < 5 || handle >= 5 + kMaxHandles || handles[handle - 5] < 0) return nullptr;
  return &handles[handle - 5];
}

}  // namespace

void SetDosFolder(const std::string& folder) { dos_folder = folder; }

DosResult DosOpenRead(const char* dos_name) {
  std::string path = dos_folder.empty() || dos_name[0] == '/' ? dos_name : dos_folder + "/" + dos_name;
  const char* name = path.c_str();
  int slot = -1;
  for (int i = 0; i < kMaxHandles; ++i) {
    if (handles[i] < 0) {
      slot = i;
      break;
    }
  }
  if (slot < 0) return {4, 0};
  // Opened without blocking: a pipe with no writer would hold the open for ever.
  // Only a plain file is kept, and then reads block as usual.
  int fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    int error = DosErrorFromErrno(errno);
    if (error == 2 && !ParentExists(name)) error = 3;  // a folder on the way is missing
    return {error, 0};
  }
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {5, 0};  // a directory, device or pipe in its place: DOS refuses access
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  handles[slot] = fd;
  return {0, static_cast<uint32_t>(slot + 5)};
}

DosResult DosSeek(uint32_t handle, uint32_t offset) {
  int* fd = Slot(handle);
  if (!fd) return {6, 0};  // invalid handle
  if (::lseek(*fd, static_cast<off_t>(offset), SEEK_SET) < 0) return {DosErrorFromErrno(errno), 0};
  return {0, offset};
}

DosResult DosReadInto(uint32_t handle, uint8_t* destination, uint16_t count) {
  int* fd = Slot(handle);
  if (!fd) return {6, 0};
  uint32_t done = 0;
  while (done < count) {
    ssize_t n = ::read(*fd, destination + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {DosErrorFromErrno(errno), done};
    }
    if (n == 0) break;  // end of file
    done += static_cast<uint32_t>(n);
  }
  return {0, done};
}

DosResult DosRead(uint32_t handle, Block destination, uint16_t offset, uint16_t count) {
  std::array<uint8_t, 65536> buffer;
  DosResult r = DosReadInto(handle, buffer.data(), count);
  for (uint32_t i = 0; i < r.value; ++i) destination[static_cast<uint16_t>(offset + i)] = buffer[i];
  return r;
}

DosResult DosClose(uint32_t handle) {
  int* fd = Slot(handle);
  if (!fd) return {6, 0};
  ::close(*fd);
  *fd = -1;
  return {0, 0};
}

void CloseAllDosFiles() {
  for (int& fd : handles) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

}  // namespace pc
