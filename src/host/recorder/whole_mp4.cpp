#include "host/recorder/whole_mp4.h"

#include "host/recorder/ffmpeg_handles.h"
#include "host/recorder/file_io.h"

namespace recorder {
namespace {

bool Fail(std::string* error, const std::string& what, int code) {
  *error = what + ": " + ErrorText(code);
  return false;
}

bool OpenInput(int fd, InputPtr* input, std::string* error) {
  AVFormatContext* format = avformat_alloc_context();
  AVIOContext* io = format ? NewFileIo(fd, false) : nullptr;
  if (!io) {
    avformat_free_context(format);
    return Fail(error, "reading the recording back", AVERROR(ENOMEM));
  }
  format->pb = io;
  format->flags |= AVFMT_FLAG_CUSTOM_IO;
  // On failure avformat_open_input frees the format but not a custom I/O context.
  const int r = avformat_open_input(&format, nullptr, av_find_input_format("mp4"), nullptr);
  if (r < 0) {
    FreeFileIo(&io);
    return Fail(error, "reading the recording back", r);
  }
  // The streams' first packets are decoded to learn what the index leaves out (how
  // the audio's start is trimmed among it); what a decoder says there (one short of
  // memory) is not for the terminal.
  input->reset(format);
  const int level = av_log_get_level();
  av_log_set_level(AV_LOG_QUIET);
  const int info = avformat_find_stream_info(format, nullptr);
  av_log_set_level(level);
  return info >= 0 || Fail(error, "reading the recording back", info);
}

}  // namespace

bool WriteWholeMp4(int from, int to, std::string* error) {
  InputPtr input;
  if (!OpenInput(from, &input, error)) return false;
  AVFormatContext* format = nullptr;
  int r = avformat_alloc_output_context2(&format, nullptr, "mp4", nullptr);
  if (r < 0) return Fail(error, "the mp4 muxer", r);
  OutputPtr output(format);
  format->flags |= AVFMT_FLAG_BITEXACT;
  format->max_interleave_delta = 0;
  AVIOContext* io = NewFileIo(to, true);
  if (!io) return Fail(error, "writing the recording", AVERROR(ENOMEM));
  UseFileIo(format, to, io);
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVStream* in = input->streams[i];
    AVStream* out = avformat_new_stream(format, nullptr);
    if (!out) return Fail(error, "a stream", AVERROR(ENOMEM));
    r = avcodec_parameters_copy(out->codecpar, in->codecpar);
    if (r < 0) return Fail(error, "the stream parameters", r);
    out->codecpar->codec_tag = 0;
    out->time_base = in->time_base;
    out->sample_aspect_ratio = in->sample_aspect_ratio;
    out->avg_frame_rate = in->avg_frame_rate;
  }
  Dictionary options;
  // The index first: the muxer writes the media, then moves it up behind the index.
  options.Set("movflags", "+faststart");
  r = avformat_write_header(format, &options.dict);
  if (r < 0) return Fail(error, "the file header", r);
  PacketPtr packet(av_packet_alloc());
  if (!packet) return Fail(error, "a packet", AVERROR(ENOMEM));
  for (;;) {
    r = av_read_frame(input.get(), packet.get());
    if (r == AVERROR_EOF) break;
    if (r < 0) return Fail(error, "reading the recording back", r);
    const AVStream* in = input->streams[packet->stream_index];
    av_packet_rescale_ts(packet.get(), in->time_base, format->streams[packet->stream_index]->time_base);
    packet->pos = -1;
    r = av_interleaved_write_frame(format, packet.get());
    if (r < 0) return Fail(error, "writing the recording", r);
  }
  r = av_write_trailer(format);
  if (r < 0) return Fail(error, "the end of the recording", r);
  r = FreeFileIo(&format->pb);
  return r >= 0 || Fail(error, "writing the recording", r);
}

}  // namespace recorder
