#include "pc/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace pc {
namespace {

constexpr int kMaxHandles = 15;  // FILES=20 less the five standard handles
// Far more than any file the show reads; a larger one is kept up to here.
constexpr size_t kMaxKeptBytes = size_t{64} << 20;

struct KeptFile {
  int error = 0;  // the open's DOS error, 0: the bytes are the file's
  std::vector<uint8_t> bytes;
};

struct Handle {
  const KeptFile* file = nullptr;  // none: the handle is free
  uint32_t position = 0;
};

std::array<Handle, kMaxHandles> handles;
std::map<std::string, KeptFile> kept;  // by the host's path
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

Handle* Slot(uint32_t handle) {
  // Handles 0..4 are the standard devices; ours start at 5.
  if (handle < 5 || handle >= 5 + kMaxHandles || !handles[handle - 5].file) return nullptr;
  return &handles[handle - 5];
}

KeptFile ReadWhole(const char* name) {
  KeptFile file;
  // Opened without blocking: a pipe with no writer would hold the open for ever.
  // Only a plain file is read, and then reads block as usual.
  int fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    file.error = DosErrorFromErrno(errno);
    if (file.error == 2 && !ParentExists(name)) file.error = 3;  // a folder on the way is missing
    return file;
  }
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    file.error = 5;  // a directory, device or pipe in its place: DOS refuses access
    return file;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  try {
    file.bytes.resize(std::min(static_cast<size_t>(st.st_size), kMaxKeptBytes));
  } catch (const std::bad_alloc&) {
    ::close(fd);
    file.error = 8;  // insufficient memory
    return file;
  }
  size_t done = 0;
  while (done < file.bytes.size()) {
    const ssize_t n = ::read(fd, file.bytes.data() + done, file.bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      file.error = DosErrorFromErrno(errno);
      break;
    }
    if (n == 0) break;  // shorter than it said
    done += static_cast<size_t>(n);
  }
  file.bytes.resize(done);
  ::close(fd);
  return file;
}

}  // namespace

void SetDosFolder(const std::string& folder) { dos_folder = folder; }

std::string DosHostPath(const char* dos_name) {
  return dos_folder.empty() || dos_name[0] == '/' ? dos_name : dos_folder + "/" + dos_name;
}

DosResult DosOpenRead(const char* dos_name) {
  const std::string path = DosHostPath(dos_name);
  int slot = -1;
  for (int i = 0; i < kMaxHandles; ++i) {
    if (!handles[i].file) {
      slot = i;
      break;
    }
  }
  if (slot < 0) return {4, 0};
  auto found = kept.find(path);
  if (found == kept.end()) found = kept.emplace(path, ReadWhole(path.c_str())).first;
  if (found->second.error != 0) return {found->second.error, 0};
  handles[slot] = Handle{&found->second, 0};
  return {0, static_cast<uint32_t>(slot + 5)};
}

DosResult DosSeek(uint32_t handle, uint32_t offset) {
  Handle* h = Slot(handle);
  if (!h) return {6, 0};  // invalid handle
  h->position = offset;
  return {0, offset};
}

DosResult DosReadInto(uint32_t handle, uint8_t* destination, uint16_t count) {
  Handle* h = Slot(handle);
  if (!h) return {6, 0};
  const std::vector<uint8_t>& bytes = h->file->bytes;
  const size_t from = std::min<size_t>(h->position, bytes.size());
  const size_t n = std::min<size_t>(count, bytes.size() - from);
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), n, destination);
  h->position += static_cast<uint32_t>(n);
  return {0, static_cast<uint32_t>(n)};
}

DosResult DosRead(uint32_t handle, Block destination, uint16_t offset, uint16_t count) {
  std::array<uint8_t, 65536> buffer;
  DosResult r = DosReadInto(handle, buffer.data(), count);
  for (uint32_t i = 0; i < r.value; ++i) destination[static_cast<uint16_t>(offset + i)] = buffer[i];
  return r;
}

DosResult DosClose(uint32_t handle) {
  Handle* h = Slot(handle);
  if (!h) return {6, 0};
  *h = Handle{};
  return {0, 0};
}

void CloseAllDosFiles() { handles.fill(Handle{}); }

void ForgetDosFiles() {
  CloseAllDosFiles();
  kept.clear();
}

}  // namespace pc
