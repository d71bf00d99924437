/*
 * Turns a recorded file back into plain numbers and pixels that tests can compare. ReadRecording
 * opens the container, sets up a decoder for the best video and the best audio stream, and then
 * walks the packets once: timing comes from the packets themselves, pictures and samples from the
 * decoded frames. Its drain step hands each frame to TakeVideoFrame or TakeAudioFrame, which add
 * to the one Recording being filled. ReadPngRgb stands apart and does the same for a single PNG,
 * giving pixels in the same 0x00RRGGBB form.
 */
#include "media_reader.h"

#include <png.h>

#include <algorithm>
#include <memory>

#include "host/recorder/ffmpeg_handles.h"

namespace test {
namespace {

// avformat_close_input wants the address of the pointer, which it sets to null; here that is only
// the deleter's own copy.
struct InputFree {
  void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
using CodecPtr = recorder::CodecContextPtr;

// Gives null when FFmpeg has no decoder for the codec or cannot open it; the caller turns that
// into an error.
CodecPtr OpenDecoder(const AVStream* stream) {
  const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!decoder) return nullptr;
  CodecPtr codec(avcodec_alloc_context3(decoder));
  avcodec_parameters_to_context(codec.get(), stream->codecpar);
  // Zero lets FFmpeg choose the number of threads. Threaded decoders may hand out frames several
  // packets late, which the final flush in ReadRecording makes up for.
  codec->thread_count = 0;
  if (avcodec_open2(codec.get(), decoder, nullptr) < 0) return nullptr;
  return codec;
}

// RGB frames as they are; the pictures of GIF (BGRA) and APNG (RGB24) converted
// (exactly: the same size, only the bytes' order changes).
void TakeVideoFrame(const AVFrame* f, int64_t index, const std::set<int64_t>& keep, Recording* r) {
  // The index counts decoded frames from 0, including those skipped here.
  if (!keep.count(index)) return;
  const auto format = static_cast<AVPixelFormat>(f->format);
  // Frames in other pixel formats, such as YUV, are passed over without an error, so pictures can
  // hold fewer entries than keep asks for.
  if (format != AV_PIX_FMT_0RGB32 && format != AV_PIX_FMT_BGRA && format != AV_PIX_FMT_RGB24 &&
      format != AV_PIX_FMT_RGBA) {
    return;
  }
  std::vector<uint32_t> rgb(static_cast<size_t>(f->width) * f->height);
  recorder::ScalerPtr convert(sws_getContext(f->width, f->height, format, f->width, f->height, AV_PIX_FMT_0RGB32,
                                             SWS_POINT, nullptr, nullptr, nullptr));
  uint8_t* out[1] = {reinterpret_cast<uint8_t*>(rgb.data())};
  const int out_stride[1] = {f->width * 4};
  sws_scale(convert.get(), f->data, f->linesize, 0, f->height, out, out_stride);
  // The top byte holds padding or alpha, not colour. Clearing it makes pixels comparable as whole
  // words: 0xFF123456 becomes 0x00123456.
  for (uint32_t& p : rgb) p &= 0x00FFFFFF;
  r->pictures.emplace_back(index, std::move(rgb));
}

// Samples are counted per channel, pcm values over all channels: a stereo frame of 1024 samples
// adds 1024 to the count and 2048 values to pcm. Only the packed 16-bit format is copied, because
// there data[0] holds all channels interleaved.
void TakeAudioFrame(const AVFrame* f, bool keep_pcm, Recording* r) {
  r->audio.samples += f->nb_samples;
  if (!keep_pcm || f->format != AV_SAMPLE_FMT_S16) return;
  const auto* s = reinterpret_cast<const int16_t*>(f->data[0]);
  r->audio.pcm.insert(r->audio.pcm.end(), s, s + f->nb_samples * f->ch_layout.nb_channels);
}

}  // namespace

Recording ReadRecording(const std::string& path, const std::set<int64_t>& keep, bool keep_pcm) {
  Recording r;
  AVFormatContext* raw = nullptr;
  // GIF delays as the file has them: FFmpeg's reader, as browsers do, shows a
  // delay under 2 hundredths of a second as 10 unless told.
  recorder::Dictionary options;
  options.Set("min_delay", "1");
  if (avformat_open_input(&raw, path.c_str(), nullptr, &options.dict) < 0) {
    r.error = "cannot open " + path;
    return r;
  }
  // Ownership starts only after a successful open; on failure avformat_open_input has already
  // freed the context.
  std::unique_ptr<AVFormatContext, InputFree> input(raw);
  avformat_find_stream_info(raw, nullptr);
  // A negative index means there is no such stream; its part of the Recording then keeps its
  // defaults and no decoder is opened.
  int vi = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  int ai = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  CodecPtr vdec, adec;
  if (vi >= 0) {
    const AVStream* vs = raw->streams[vi];
    r.video.codec = avcodec_get_name(vs->codecpar->codec_id);
    r.video.width = vs->codecpar->width;
    r.video.height = vs->codecpar->height;
    r.video.sar_num = vs->sample_aspect_ratio.num;
    r.video.sar_den = vs->sample_aspect_ratio.den;
    r.video.rate_num = vs->avg_frame_rate.num;
    r.video.rate_den = vs->avg_frame_rate.den;
    vdec = OpenDecoder(vs);
  }
  if (ai >= 0) {
    const AVStream* as = raw->streams[ai];
    r.audio.codec = avcodec_get_name(as->codecpar->codec_id);
    r.audio.rate_hz = as->codecpar->sample_rate;
    r.audio.channels = as->codecpar->ch_layout.nb_channels;
    r.audio.start_s = as->start_time == AV_NOPTS_VALUE ? 0 : as->start_time * av_q2d(as->time_base);
    adec = OpenDecoder(as);
  }
  if ((vi >= 0 && !vdec) || (ai >= 0 && !adec)) {
    r.error = "no decoder";
    return r;
  }
  // The set is ordered, so its last element is the highest index. With keep {0, 5} the packets 0
  // to 5 are decoded; with an empty set the limit of -1 lets none through, though all are still
  // counted and timed.
  const int64_t last_wanted = keep.empty() ? -1 : *keep.rbegin();
  recorder::PacketPtr packet(av_packet_alloc());
  recorder::FramePtr frame(av_frame_alloc());
  int64_t decoded_video = 0;
  // One packet may yield no frame or several, so this takes frames until the decoder has no more
  // to give. Emptying it after each packet also leaves it ready to accept the next one.
  auto drain = [&](AVCodecContext* codec, bool video) {
    while (avcodec_receive_frame(codec, frame.get()) >= 0) {
      if (video) {
        TakeVideoFrame(frame.get(), decoded_video++, keep, &r);
        r.video.decoded = decoded_video;
      } else {
        TakeAudioFrame(frame.get(), keep_pcm, &r);
      }
      av_frame_unref(frame.get());
    }
  };
  while (av_read_frame(raw, packet.get()) >= 0) {
    if (packet->stream_index == vi) {
      const AVRational time_base = raw->streams[vi]->time_base;
      ++r.video.frames;
      double t = packet->pts * av_q2d(time_base);
      r.video.times_s.push_back(t);
      // Packets come in decoding order, which can differ from the order of display, so the end is
      // the maximum over all of them and not the last one's. The times are sorted after the loop
      // for the same reason.
      r.video.end_s = std::max(r.video.end_s, t + packet->duration * av_q2d(time_base));
      // Frames past the last one wanted need not be decoded.
      if (r.video.frames - 1 <= last_wanted) {
        avcodec_send_packet(vdec.get(), packet.get());
        drain(vdec.get(), true);
      }
    } else if (packet->stream_index == ai) {
      avcodec_send_packet(adec.get(), packet.get());
      drain(adec.get(), false);
    }
    av_packet_unref(packet.get());
  }
  // A null packet tells the decoder that the input is over, and it releases the frames it still
  // holds back. Without this the last pictures or samples could be missing.
  if (vdec) {
    avcodec_send_packet(vdec.get(), nullptr);
    drain(vdec.get(), true);
  }
  if (adec) {
    avcodec_send_packet(adec.get(), nullptr);
    drain(adec.get(), false);
  }
  std::sort(r.video.times_s.begin(), r.video.times_s.end());
  r.ok = true;
  return r;
}

std::vector<uint32_t> ReadPngRgb(const std::string& path, int* width, int* height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in a little-endian word
  std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * image.height);
  // A row stride of 0 means rows packed without gaps, which fits the buffer of one 32-bit word a
  // pixel. Width and height are written only after this succeeds, so a failed read leaves the
  // caller's values alone.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  for (uint32_t& p : pixels) p &= 0x00FFFFFF;
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  return pixels;
}

}  // namespace test
