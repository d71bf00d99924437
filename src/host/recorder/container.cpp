#include "host/recorder/container.h"

#include <algorithm>
#include <cctype>

#include "host/recorder/file_io.h"

namespace recorder {
namespace {

bool Fail(std::string* error, const std::string& what, int code) {
  *error = what + ": " + ErrorText(code);
  return false;
}

}  // namespace

bool CreateOutput(Container container, const std::string& path, Output* out, std::string* error) {
  av_log_set_level(AV_LOG_ERROR);  // the encoders' statistics are not for the terminal
  AVFormatContext* format = nullptr;
  const char* muxer = container == Container::kMp4 ? "mp4" : "matroska";
  int r = avformat_alloc_output_context2(&format, nullptr, muxer, path.c_str());
  if (r < 0) return Fail(error, std::string("the ") + muxer + " muxer", r);
  out->format.reset(format);
  // No encoder version, creation time or random segment id in the file.
  format->flags |= AVFMT_FLAG_BITEXACT;
  // Packets wait until every stream has one, however far apart their times: the
  // order in the file is then by time alone, never by the threads' pace.
  format->max_interleave_delta = 0;
  return true;
}

bool OpenOutput(Container container, int fd, const std::string& path, Output* out, std::string* error) {
  AVFormatContext* format = out->format.get();
  // The file is the one the caller made: FFmpeg opens no name of its own, so
  // "12:30.mkv" or "pipe:1.mkv" is never read as one of its protocols' addresses.
  AVIOContext* io = NewFileIo(fd, true);
  if (!io) return Fail(error, path + ": cannot write the recording", AVERROR(ENOMEM));
  UseFileIo(format, fd, io);
  Dictionary options;
  // Fragmented while it is written: an empty index at the front, then a fragment a
  // key frame (every 2 s), each whole in itself. A recording cut short (the process
  // killed, the disk full) plays up to its last whole fragment. One that ends well
  // is written again as an ordinary MP4 (whole_mp4.h).
  if (container == Container::kMp4) options.Set("movflags", "+frag_keyframe+empty_moov+delay_moov+default_base_moof");
  int r = avformat_write_header(format, &options.dict);
  if (r < 0) return Fail(error, path + ": the file header", r);
  return true;
}

bool CloseOutput(Output* out, std::string* error) {
  int r = av_write_trailer(out->format.get());
  if (r < 0) return Fail(error, "the end of the recording", r);
  r = FreeFileIo(&out->format->pb);
  if (r < 0) return Fail(error, "writing the recording", r);
  return true;
}

void AbandonOutput(Output* out) {
  if (out->format) FreeFileIo(&out->format->pb);
}

bool NewEncoder(const Output& out, const char* name, CodecContextPtr* codec, std::string* error) {
  const AVCodec* encoder = avcodec_find_encoder_by_name(name);
  if (!encoder) {
    *error = std::string("this FFmpeg has no ") + name + " encoder";
    return false;
  }
  codec->reset(avcodec_alloc_context3(encoder));
  if (!*codec) return Fail(error, name, AVERROR(ENOMEM));
  (*codec)->flags |= AV_CODEC_FLAG_BITEXACT;
  if (out.format->oformat->flags & AVFMT_GLOBALHEADER) (*codec)->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  return true;
}

bool OpenEncoder(Output* out, AVCodecContext* codec, Dictionary* options, AVStream** stream, std::string* error) {
  // A failed open leaves the context without its codec: the name is taken first.
  const AVCodec* encoder = codec->codec;
  int r = avcodec_open2(codec, encoder, &options->dict);
  if (r < 0) return Fail(error, std::string("the ") + encoder->name + " encoder", r);
  *stream = avformat_new_stream(out->format.get(), nullptr);
  if (!*stream) return Fail(error, "a stream", AVERROR(ENOMEM));
  r = avcodec_parameters_from_context((*stream)->codecpar, codec);
  if (r < 0) return Fail(error, "the stream parameters", r);
  (*stream)->time_base = codec->time_base;
  return true;
}

bool NewPacket(PacketPtr* packet, std::string* error) {
  packet->reset(av_packet_alloc());
  return *packet || Fail(error, "a packet", AVERROR(ENOMEM));
}

bool Encode(Output* out, AVCodecContext* codec, AVStream* stream, const AVFrame* frame, AVPacket* packet,
            std::string* error) {
  int r = avcodec_send_frame(codec, frame);
  if (r < 0) return Fail(error, std::string("the ") + codec->codec->name + " encoder", r);
  for (;;) {
    r = avcodec_receive_packet(codec, packet);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) return Fail(error, std::string("the ") + codec->codec->name + " encoder", r);
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    std::lock_guard hold(out->lock);
    r = av_interleaved_write_frame(out->format.get(), packet);  // takes the packet's data
    if (r < 0) return Fail(error, "writing the recording", r);
  }
}

}  // namespace recorder
