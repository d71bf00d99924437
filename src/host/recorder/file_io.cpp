/*
 * Lets FFmpeg read, write and seek in a file by its descriptor. NewFileIo ties the three callbacks
 * to a FilePlace, and UseFileIo attaches that context to a format and routes the format's later
 * opens and closes back through NewFileIo and FreeFileIo. The two deleters at the end take a
 * format and its context apart. The descriptor has to stay open until then, as the last flush
 * still writes to it.
 */
#include "host/recorder/file_io.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>
#include <sys/stat.h>

namespace recorder {
namespace {

constexpr int kBufferBytes = 1 << 16;

// Each context keeps its own place in the file, so a reader and the writer of one
// file do not move each other.
struct FilePlace {
  int fd;
  int64_t offset = 0;
};

int Read(void* opaque, uint8_t* buffer, int size) {
  auto* place = static_cast<FilePlace*>(opaque);
  for (;;) {
    const ssize_t n = pread(place->fd, buffer, static_cast<size_t>(size), place->offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return AVERROR(errno);
    // FFmpeg expects the end of a file as AVERROR_EOF, not as a count of 0.
    if (n == 0) return AVERROR_EOF;
    place->offset += n;
    return static_cast<int>(n);
  }
}

// Short writes are carried on until all of size is out; the place moves with each piece, so after
// an error it stands behind the last byte written.
int Write(void* opaque, uint8_t* buffer, int size) {
  auto* place = static_cast<FilePlace*>(opaque);
  int done = 0;
  while (done < size) {
    const ssize_t n = pwrite(place->fd, buffer + done, static_cast<size_t>(size - done), place->offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return AVERROR(errno);
    // Without this, a write that makes no progress would loop for ever.
    if (n == 0) return AVERROR(EIO);
    done += static_cast<int>(n);
    place->offset += n;
  }
  return done;
}

int64_t Seek(void* opaque, int64_t offset, int whence) {
  auto* place = static_cast<FilePlace*>(opaque);
  struct stat st {};
  // FFmpeg may add AVSEEK_FORCE to whence as a flag, so it is masked off before the comparison. A
  // size query returns without moving the place.
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      return fstat(place->fd, &st) == 0 ? st.st_size : AVERROR(errno);
    case SEEK_SET:
      break;
    case SEEK_CUR:
      offset += place->offset;
      break;
    case SEEK_END:
      if (fstat(place->fd, &st) != 0) return AVERROR(errno);
      offset += st.st_size;
      break;
    default:
      return AVERROR(EINVAL);
  }
  if (offset < 0) return AVERROR(EINVAL);
  place->offset = offset;
  return offset;
}

int OpenAgain(AVFormatContext* format, AVIOContext** io, const char*, int flags, AVDictionary**) {
  *io = NewFileIo(static_cast<int>(reinterpret_cast<intptr_t>(format->opaque)), (flags & AVIO_FLAG_WRITE) != 0);
  return *io ? 0 : AVERROR(ENOMEM);
}

int CloseAgain(AVFormatContext*, AVIOContext* io) { return FreeFileIo(&io); }

}  // namespace

AVIOContext* NewFileIo(int fd, bool write) {
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
  auto* place = new (std::nothrow) FilePlace{fd};
  // Either allocation may have failed; av_free and delete both take null, so one clean-up serves
  // every case.
  AVIOContext* io = buffer && place ? avio_alloc_context(buffer, kBufferBytes, write ? 1 : 0, place, Read,
                                                        write ? Write : nullptr, Seek)
                                    : nullptr;
  if (!io) {
    av_free(buffer);
    delete place;
  }
  return io;
}

int FreeFileIo(AVIOContext** io) {
  if (!*io) return 0;
  // Flushed before the error is read: the last buffered bytes may be the ones that fail.
  if ((*io)->write_flag) avio_flush(*io);
  const int error = (*io)->error;
  delete static_cast<FilePlace*>((*io)->opaque);
  // The buffer is taken from the context because FFmpeg may have replaced the one it was given,
  // and avio_context_free leaves it to the caller.
  av_freep(&(*io)->buffer);
  avio_context_free(io);
  return error < 0 ? error : 0;
}

void UseFileIo(AVFormatContext* format, int fd, AVIOContext* io) {
  format->pb = io;
  format->flags |= AVFMT_FLAG_CUSTOM_IO;
  format->opaque = reinterpret_cast<void*>(static_cast<intptr_t>(fd));
  format->io_open = OpenAgain;
  format->io_close2 = CloseAgain;
}

void OutputFree::operator()(AVFormatContext* f) const {
  if (f->flags & AVFMT_FLAG_CUSTOM_IO) {
    FreeFileIo(&f->pb);
  } else if (f->pb && !(f->oformat->flags & AVFMT_NOFILE)) {
    avio_closep(&f->pb);
  }
  avformat_free_context(f);
}

void InputFree::operator()(AVFormatContext* f) const {
  // Kept aside because avformat_close_input frees the format but leaves a custom context alone.
  AVIOContext* io = f->pb;
  avformat_close_input(&f);
  FreeFileIo(&io);
}

}  // namespace recorder
