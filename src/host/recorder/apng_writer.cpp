// The APNG writer of host/shared/apng_writer.h, with the recorder's FFmpeg output.
#include "host/shared/apng_writer.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <cstring>

#include "host/recorder/container.h"
#include "host/recorder/file_io.h"

using namespace recorder;

// State of one clip between OpenApng and CloseApng. The stream belongs to the format context in
// out, hence the bare pointer; last_at keeps the newest frame's time for the final delay.
struct ApngWriter {
  Output out;
  CodecContextPtr codec;
  AVStream* stream = nullptr;
  PacketPtr packet;
  int64_t last_at = 0;
};

namespace {

bool Fail(std::string* error, const std::string& what, int code) {
  *error = what + ": " + ErrorText(code);
  return false;
}

}  // namespace

void FreeApng(ApngWriter* apng) { delete apng; }

// The writer goes into *apng_ptr before anything can fail, so after an error the caller still
// holds what was built so far.
bool OpenApng(int fd, int width, int height, ApngPtr* apng_ptr, std::string* error) {
  apng_ptr->reset(new ApngWriter);
  ApngWriter* apng = apng_ptr->get();
  av_log_set_level(AV_LOG_ERROR);
  AVFormatContext* format = nullptr;
  int r = avformat_alloc_output_context2(&format, nullptr, "apng", nullptr);
  if (r < 0) return Fail(error, "the apng muxer", r);
  apng->out.format.reset(format);
  format->flags |= AVFMT_FLAG_BITEXACT;
  if (!NewEncoder(apng->out, "apng", &apng->codec, error)) return false;
  AVCodecContext* c = apng->codec.get();
  c->width = width;
  c->height = height;
  c->pix_fmt = AV_PIX_FMT_RGB24;
  // Frame times count in thousandths of a second.
  c->time_base = AVRational{1, 1000};
  Dictionary options;
  if (!OpenEncoder(&apng->out, c, &options, &apng->stream, error) || !NewPacket(&apng->packet, error)) return false;
  AVIOContext* io = NewFileIo(fd, true);
  if (!io) return Fail(error, "the clip", AVERROR(ENOMEM));
  UseFileIo(format, fd, io);
  Dictionary muxer_options;
  muxer_options.Set("plays", "0");  // over and over
  // The header needs both the stream that OpenEncoder adds and the file output, so it comes last.
  r = avformat_write_header(format, &muxer_options.dict);
  if (r < 0) return Fail(error, "the clip's header", r);
  return true;
}

bool AddApngFrame(ApngWriter* apng, const uint8_t* indices, const uint8_t* palette_rgb, int64_t at,
                  std::string* error) {
  AVCodecContext* c = apng->codec.get();
  FramePtr frame(av_frame_alloc());
  if (!frame) return Fail(error, "a clip frame", AVERROR(ENOMEM));
  frame->format = c->pix_fmt;
  frame->width = c->width;
  frame->height = c->height;
  int r = av_frame_get_buffer(frame.get(), 0);
  if (r < 0) return Fail(error, "a clip frame", r);
  const size_t width = static_cast<size_t>(c->width);
  for (int y = 0; y < c->height; ++y) {
    const uint8_t* in = indices + y * width;
    // FFmpeg may pad its rows, so the output steps by linesize while the indices are packed width
    // bytes apart.
    uint8_t* out = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
    // Index 5 copies palette bytes 15 to 17.
    for (size_t x = 0; x < width; ++x) std::memcpy(out + 3 * x, palette_rgb + 3 * in[x], 3);
  }
  frame->pts = at;
  apng->last_at = at;
  return Encode(&apng->out, c, apng->stream, frame.get(), apng->packet.get(), error);
}

// No later frame ends the last one, so end does: with the last frame at 1400 and end 1500 it stays
// for 100/1000 s.
bool CloseApng(ApngWriter* apng, int64_t end, std::string* error) {
  // The muxer takes the last frame's delay as an option, read at the end.
  av_opt_set_q(apng->out.format->priv_data, "final_delay", AVRational{static_cast<int>(end - apng->last_at), 1000},
               0);
  // A null frame drains the encoder, and its remaining packets must be written before the output
  // is closed.
  if (!Encode(&apng->out, apng->codec.get(), apng->stream, nullptr, apng->packet.get(), error)) return false;
  return CloseOutput(&apng->out, error);
}

void AbandonApng(ApngWriter* apng) { AbandonOutput(&apng->out); }

