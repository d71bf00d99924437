#include "host/shared/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host/shared/printable.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kNameMax = 255;  // bytes in one name of a path, on every Linux file system

std::string Reason(int error_number) { return std::strerror(error_number); }

std::string CannotWrite(const std::string& target, OutputWords words, int error_number) {
  return target + ": " + (words.noun ? std::string("cannot write ") + words.noun + ": " : "") + Reason(error_number);
}

// "dir/show" + tag + ".mp4"; a stem too long for the tag is shortened (at the start
// of a UTF-8 character), so any name a file may have has a partial name too.
std::string BesideName(const std::string& target, const std::string& tag) {
  const fs::path path(target);
  std::string stem = path.stem().string();
  const std::string extension = path.extension().string();
  if (stem.size() + tag.size() + extension.size() > kNameMax) {
    size_t keep = kNameMax > tag.size() + extension.size() ? kNameMax - tag.size() - extension.size() : 0;
    while (keep > 0 && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80) --keep;
    stem.resize(keep);
  }
  return (path.parent_path() / (stem + tag + extension)).string();
}

// Where the leftover of a run that was killed is kept: the first free
// "dir/show.partial-N.mp4", so that a new file never takes its place.
std::string KeptName(const std::string& target) {
  for (int n = 1;; ++n) {
    const std::string kept = BesideName(target, ".partial-" + std::to_string(n));
    struct stat st {};
    if (lstat(kept.c_str(), &st) != 0 && errno == ENOENT) return kept;
  }
}

const char* KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

// The partial name holds something from before. A regular file no run holds is a
// leftover: moved aside when it holds anything, else removed. True when the name
// is free again; false with a message when it is another run's, or no file this
// program makes.
bool ClearPartialName(OutputFile* file, OutputWords words, std::string* error) {
  struct stat named {};
  if (lstat(file->partial.c_str(), &named) != 0) {
    if (errno == ENOENT) return true;
    *error = CannotWrite(file->target, words, errno);
    return false;
  }
  if (!S_ISREG(named.st_mode)) {
    *error = file->partial + " is in the way: it is " + KindOf(named.st_mode) +
             ", not a file this program made; remove it, or write another name";
    return false;
  }
  const int fd = open(file->partial.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    *error = CannotWrite(file->partial, words, errno);
    return false;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    close(fd);
    *error = e == EWOULDBLOCK ? file->target + " is being " + words.verb + " by another run (" + file->partial +
                                    " is locked)"
                              : file->partial + ": cannot lock it: " + Reason(e);
    return false;
  }
  struct stat held {};
  const bool same = fstat(fd, &held) == 0 && lstat(file->partial.c_str(), &named) == 0 &&
                    held.st_dev == named.st_dev && held.st_ino == named.st_ino;
  bool cleared = true;
  if (same && held.st_size > 0) {
    // Left by a run that was killed: what it holds is the viewer's to keep.
    const std::string kept = KeptName(file->target);
    cleared = std::rename(file->partial.c_str(), kept.c_str()) == 0;
    if (cleared) {
      std::fprintf(stderr, "moltra: %s, left by a run that did not finish, is kept as %s\n",
                   Printable(file->partial).c_str(), Printable(kept).c_str());
    } else {
      *error = "cannot move aside " + file->partial + ", left by a run that did not finish: " + Reason(errno);
    }
  } else if (same && unlink(file->partial.c_str()) != 0 && errno != ENOENT) {
    *error = CannotWrite(file->partial, words, errno);
    cleared = false;
  }
  close(fd);
  return cleared;
}

void Release(OutputFile* file) {
  if (file->fd >= 0) close(file->fd);
  file->fd = -1;
}

}  // namespace

std::string PartialName(const std::string& target) { return BesideName(target, ".partial"); }

bool BeginOutput(const std::string& target, OutputWords words, OutputFile* file, std::string* error) {
  file->target = target;
  file->partial = PartialName(target);
  // The target is replaced by a rename at the end: it may be a file or nothing (or a
  // link the person named, which the file then replaces), never a folder or a device.
  struct stat existing {};
  if (stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    *error = S_ISDIR(existing.st_mode) ? CannotWrite(target, words, EISDIR)
                                       : target + ": cannot write " + (words.noun ? words.noun : "it") + ": it is " +
                                             KindOf(existing.st_mode) + ", not a regular file";
    return false;
  }
  // Another run may claim the name between the create and the lock, or clear an
  // empty one it took for a leftover: the lock counts only on the file that still
  // has the name.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = open(file->partial.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno != EEXIST) {
        *error = CannotWrite(target, words, errno);
        return false;
      }
      if (!ClearPartialName(file, words, error)) return false;
      continue;
    }
    struct stat held {}, named {};
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 && lstat(file->partial.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      file->fd = fd;
      return true;
    }
    close(fd);
  }
  *error = target + " is being " + words.verb + " by another run (" + file->partial + " keeps changing)";
  return false;
}

bool CommitOutput(OutputFile* file, std::string* error) {
  const bool renamed = std::rename(file->partial.c_str(), file->target.c_str()) == 0;
  if (!renamed) *error = "cannot rename " + file->partial + " to " + file->target + ": " + Reason(errno);
  Release(file);
  return renamed;
}

bool CommitOutputIfNew(OutputFile* file) {
  const bool renamed = renameat2(AT_FDCWD, file->partial.c_str(), AT_FDCWD, file->target.c_str(), RENAME_NOREPLACE) == 0;
  Release(file);
  return renamed;
}

void DiscardOutput(OutputFile* file) {
  if (file->fd >= 0) unlink(file->partial.c_str());
  Release(file);
}

void KeepOutput(OutputFile* file) { Release(file); }
