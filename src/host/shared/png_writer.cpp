#include "host/shared/png_writer.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "host/shared/output_file.h"

namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

// Runs the write through libpng into an open file; rows are the prepared rows of
// the image. The error names the file as the caller asked for it.
bool WritePngTo(FILE* file, const std::string& path, int width, int height, int color_type,
                const png_color* palette, const std::vector<png_bytep>& rows, std::string* error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    *error = "out of memory for PNG";
    return false;
  }
  errno = 0;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    *error = path + ": " + (errno ? std::strerror(errno) : "PNG write failed");
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (palette) png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fflush(file) != 0) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// A picture is written under its partial name and renamed once whole: a write that
// fails (a full disk) leaves no cut picture, and a file of that name as it was. A
// name that is no regular file (a device, a pipe) is written as it stands, or
// refused as the system refuses it.
bool WritePng(const std::string& path, int width, int height, int color_type, const png_color* palette,
              const std::vector<png_bytep>& rows, std::string* error) {
  struct stat existing {};
  if (stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
      *error = path + ": " + std::strerror(errno);
      return false;
    }
    return WritePngTo(file.get(), path, width, height, color_type, palette, rows, error);
  }
  OutputFile output;
  if (!BeginOutput(path, {}, &output, error)) return false;
  const int fd = dup(output.fd);
  FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  bool ok = file && WritePngTo(file, path, width, height, color_type, palette, rows, error);
  if (!file) {
    *error = path + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
  } else if (std::fclose(file) != 0 && ok) {
    *error = path + ": " + std::strerror(errno);
    ok = false;
  }
  if (ok) {
    ok = CommitOutput(&output, error);
  } else {
    DiscardOutput(&output);
  }
  return ok;
}

}  // namespace

bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, int width, int height,
                     const uint8_t* palette_rgb, std::string* error) {
  png_color palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = {palette_rgb[3 * i], palette_rgb[3 * i + 1], palette_rgb[3 * i + 2]};
  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(pixels + y * width);
  return WritePng(path, width, height, PNG_COLOR_TYPE_PALETTE, palette, rows, error);
}

bool WriteRgbPng(const std::string& path, const uint32_t* pixels, int width, int height, std::string* error) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int i = 0; i < width * height; ++i) {
    rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
  }
  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y) rows[y] = rgb.data() + static_cast<size_t>(y) * width * 3;
  return WritePng(path, width, height, PNG_COLOR_TYPE_RGB, nullptr, rows, error);
}
