// Owning handles for the FFmpeg objects of the recorder: each is freed by the
// library's own function on every path out, and none is shared.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

namespace recorder {

struct CodecContextFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScalerFree {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct ResamplerFree {
  void operator()(SwrContext* s) const { swr_free(&s); }
};
// A pool lives on until the last buffer taken from it comes back.
struct BufferPoolFree {
  void operator()(AVBufferPool* p) const { av_buffer_pool_uninit(&p); }
};
struct AudioFifoFree {
  void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};
// The output file, and a file read back: its I/O context is closed with it
// (file_io.cpp).
struct OutputFree {
  void operator()(AVFormatContext* f) const;
};
struct InputFree {
  void operator()(AVFormatContext* f) const;
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerFree>;
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerFree>;
using BufferPoolPtr = std::unique_ptr<AVBufferPool, BufferPoolFree>;
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, AudioFifoFree>;
// A picture shared between the stages of the video (and the encoder, which may
// keep a reference of its own).
using SharedFrame = std::shared_ptr<AVFrame>;
using OutputPtr = std::unique_ptr<AVFormatContext, OutputFree>;
using InputPtr = std::unique_ptr<AVFormatContext, InputFree>;

// Options for avformat_write_header and avcodec_open2, which take them by
// address and hand back those they did not use.
struct Dictionary {
  AVDictionary* dict = nullptr;
  Dictionary() = default;
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;
  ~Dictionary() { av_dict_free(&dict); }
  void Set(const char* key, const char* value) { av_dict_set(&dict, key, value, 0); }
};

// The library's text for an error code.
inline std::string ErrorText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

}  // namespace recorder
