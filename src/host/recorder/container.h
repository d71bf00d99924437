// The output file: which container a name asks for, the encoders it takes, and
// the way encoded packets reach it.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "host/core/record_format.h"
#include "host/recorder/ffmpeg_handles.h"

namespace recorder {

// The file's format (host/core/record_format.h).
using Container = RecordFormat;

// Encoders on several threads write into one file: packets go in under the lock,
// and the muxer orders them by time, so the file does not depend on which thread
// came first.
struct Output {
  OutputPtr format;
  std::mutex lock;
};

// The muxer for the container, not yet writing; the same bytes for the same run.
bool CreateOutput(Container container, const std::string& path, Output* out, std::string* error);
// Writes the header into fd (the file at path, open to read and write) once every
// stream is added.
bool OpenOutput(Container container, int fd, const std::string& path, Output* out, std::string* error);
// Writes the trailer and flushes what is left into the file.
bool CloseOutput(Output* out, std::string* error);
// Stops writing the file as it stands: what was flushed stays.
void AbandonOutput(Output* out);

// An encoder context by the encoder's name, with the flags every stream of this
// recorder shares; a message naming it when this FFmpeg lacks it.
bool NewEncoder(const Output& out, const char* name, CodecContextPtr* codec, std::string* error);
// Opens the encoder with its options and gives it a stream in the file.
bool OpenEncoder(Output* out, AVCodecContext* codec, Dictionary* options, AVStream** stream, std::string* error);
// Sends a frame to the encoder (nullptr: the end) and writes every packet it
// gives; `packet` is the caller's to reuse.
bool Encode(Output* out, AVCodecContext* codec, AVStream* stream, const AVFrame* frame, AVPacket* packet,
            std::string* error);
// A packet for Encode.
bool NewPacket(PacketPtr* packet, std::string* error);

}  // namespace recorder
