#include "host/recorder/partial_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace recorder {
namespace {

void Release(PartialFile* file) {
  if (file->lock_fd >= 0) close(file->lock_fd);
  file->lock_fd = -1;
}

std::string Reason(int error_number) { return std::strerror(error_number); }

// "dir/show.partial-N.mp4", the first N that names no file: where the leftover of a
// run that was killed is kept, so that a new recording never takes its place.
std::string KeptName(const std::string& target) {
  const std::filesystem::path path(target);
  for (int n = 1;; ++n) {
    const std::filesystem::path kept =
        path.parent_path() / (path.stem().string() + ".partial-" + std::to_string(n) + path.extension().string());
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(kept, ec))) return kept.string();
  }
}

}  // namespace

std::string PartialName(const std::string& target) {
  const std::filesystem::path path(target);
  return (path.parent_path() / (path.stem().string() + ".partial" + path.extension().string())).string();
}

bool ClaimPartial(const std::string& target, PartialFile* file, std::string* error) {
  file->target = target;
  file->partial = PartialName(target);
  struct stat existing {};
  if (stat(target.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
    *error = target + ": cannot write the recording: " + Reason(EISDIR);
    return false;
  }
  // The name may come to mean another file between the open and the lock (the run
  // that held it renamed it to its target): the lock counts only on the file that
  // still has the name.
  for (;;) {
    const int fd = open(file->partial.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
      *error = target + ": cannot write the recording: " + Reason(errno);
      return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int e = errno;
      close(fd);
      *error = e == EWOULDBLOCK ? target + " is being recorded by another run (" + file->partial + " is locked)"
                                : file->partial + ": cannot lock the recording: " + Reason(e);
      return false;
    }
    struct stat held {}, named {};
    if (fstat(fd, &held) == 0 && stat(file->partial.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      if (S_ISREG(held.st_mode) && held.st_size > 0) {
        // Left by a run that was killed: it plays up to its last whole fragment, and
        // is the viewer's to keep. Moved aside, then a new partial file is made.
        const std::string kept = KeptName(target);
        const bool moved = std::rename(file->partial.c_str(), kept.c_str()) == 0;
        const int e = errno;
        close(fd);
        if (!moved) {
          *error = "cannot move aside " + file->partial + ", left by a run that did not finish: " + Reason(e);
          return false;
        }
        std::fprintf(stderr, "moltra: %s, left by a run that did not finish, is kept as %s\n", file->partial.c_str(),
                     kept.c_str());
        continue;
      }
      if (S_ISREG(held.st_mode) && ftruncate(fd, 0) != 0) {
        *error = file->partial + ": cannot write the recording: " + Reason(errno);
        close(fd);
        return false;
      }
      file->lock_fd = fd;
      return true;
    }
    close(fd);
  }
}

bool CommitPartial(PartialFile* file, std::string* error) {
  const bool renamed = std::rename(file->partial.c_str(), file->target.c_str()) == 0;
  if (!renamed) *error = "cannot rename " + file->partial + " to " + file->target + ": " + Reason(errno);
  Release(file);
  return renamed;
}

void DiscardPartial(PartialFile* file) {
  if (file->lock_fd >= 0) unlink(file->partial.c_str());
  Release(file);
}

void KeepPartial(PartialFile* file) { Release(file); }

}  // namespace recorder
