// Animated PNG through FFmpeg's encoder and muxer: frames in RGB (its one palette
// could not follow the DAC), times in milliseconds, played over and over. Made in
// host/recorder/apng_writer.cpp with the recorder's output; the page, which has no
// FFmpeg, has none (host/web/no_apng.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct ApngWriter;
void FreeApng(ApngWriter* apng);
using ApngPtr = std::unique_ptr<ApngWriter, void (*)(ApngWriter*)>;

// False with a message; *apng is made either way, to be freed.
// Written through fd (the output's partial file; it stays the caller's).
bool OpenApng(int fd, int width, int height, ApngPtr* apng, std::string* error);
// A frame (width x height indices, 768 bytes of colours) from `at` milliseconds.
bool AddApngFrame(ApngWriter* apng, const uint8_t* indices, const uint8_t* palette_rgb, int64_t at,
                  std::string* error);
// The last frame lasts until `end`; the file is completed and closed.
bool CloseApng(ApngWriter* apng, int64_t end, std::string* error);
// Closes the file as it stands (a failed run keeps what was written).
void AbandonApng(ApngWriter* apng);
