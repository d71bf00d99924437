/*
 * Scales display frames to the clip's size as palette indices with 256 colours, then hands them to
 * the GIF, WebP or APNG encoder that the format selects. OpenClipWriter comes first: it sets the
 * time unit, the scaling map and the buffers that later calls fill and read. WriteClipFrame runs
 * once a picture, in time order, and last_pts keeps the file's times strictly rising. A picture's
 * duration follows from the time after it, so CloseClipWriter must supply the end of the last one.
 */
#include "host/recorder/clip_writer.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <webp/encode.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/vga.h"

namespace recorder {
namespace {

constexpr int64_t kCentisecondNs = 10000000, kMillisecondNs = 1000000;
// libwebp's effort, 0 to 6 (and its quality, which is effort when lossless): the
// benchmark's figures for a 10 s clip at 640x400 (docs/clips.md).
constexpr int kWebpMethod = 1;
constexpr float kWebpEffort = 20;

// Returns false in every case, so a caller can report an FFmpeg error code and leave in one
// statement.
bool Fail(std::string* error, const std::string& what, int code) {
  *error = what + ": " + ErrorText(code);
  return false;
}

// Packs three bytes as opaque 0xAARRGGBB, the layout of WebP's argb pictures: 255, 128, 0 becomes
// 0xFFFF8000.
uint32_t Argb(const uint8_t* rgb) { return 0xFF000000u | uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2]; }

// The nearest unit to t: frame times are rounded from the clip's start, never
// from the frame before, so the rounding does not add up.
int64_t Pts(const ClipWriter& clip, pc::MachineNs t) { return (t + clip.unit_ns / 2) / clip.unit_ns; }

// APNG through FFmpeg.
bool OpenApng(const std::string& path, ClipWriter* clip, std::string* error) {
  av_log_set_level(AV_LOG_ERROR);
  AVFormatContext* format = nullptr;
  int r = avformat_alloc_output_context2(&format, nullptr, "apng", path.c_str());
  if (r < 0) return Fail(error, "the apng muxer", r);
  // The clip owns the context from here, so the early returns below leak nothing; `format` stays
  // as a plain alias.
  clip->out.format.reset(format);
  format->flags |= AVFMT_FLAG_BITEXACT;

  // Needs the muxer context already in place, because NewEncoder reads its flags to decide on
  // global headers.
  if (!NewEncoder(clip->out, "apng", &clip->codec, error)) return false;
  AVCodecContext* c = clip->codec.get();
  c->width = clip->width;
  c->height = clip->height;
  c->pix_fmt = AV_PIX_FMT_RGB24;  // the colours themselves: its one palette cannot change
  // With the millisecond unit this is 1/1000, so the values from Pts go to the encoder unchanged.
  c->time_base = AVRational{1, static_cast<int>(1000000000 / clip->unit_ns)};
  Dictionary options;
  // The stream must exist before avformat_write_header below, which writes its parameters.
  if (!OpenEncoder(&clip->out, c, &options, &clip->stream, error) || !NewPacket(&clip->packet, error)) return false;

  // Always a file of that name, as for a recording.
  r = avio_open(&format->pb, ("file:" + path).c_str(), AVIO_FLAG_WRITE);
  if (r < 0) return Fail(error, path + ": cannot write the clip", r);
  Dictionary muxer_options;
  muxer_options.Set("plays", "0");  // over and over
  r = avformat_write_header(format, &muxer_options.dict);
  if (r < 0) return Fail(error, path + ": the file header", r);
  return true;
}

bool OpenWebp(ClipWriter* clip, std::string* error) {
  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&clip->webp_config)) {
    *error = "this libwebp does not match the one the program was built with";
    return false;
  }
  options.anim_params.loop_count = 0;  // over and over
  options.anim_params.bgcolor = 0xFF000000;
  // Every frame may be a difference from the one before: no key frames forced.
  options.kmin = 1000000 - 1;
  // libwebp wants kmin below kmax but at least kmax / 2 + 1; 999999 against 1000000 meets both.
  options.kmax = 1000000;
  clip->webp_config.lossless = 1;
  clip->webp_config.exact = 1;  // colours under transparent pixels are kept too
  clip->webp_config.method = kWebpMethod;
  clip->webp_config.quality = kWebpEffort;
  clip->webp.reset(WebPAnimEncoderNew(clip->width, clip->height, &options));
  if (!clip->webp) {
    *error = "out of memory for the WebP encoder";
    return false;
  }
  // One value a pixel, the same count as `indices`, so SendWebpPicture can walk both with one
  // index.
  clip->argb.assign(static_cast<size_t>(clip->width) * clip->height, 0);
  return true;
}

// The last picture made (its indices and colours) to FFmpeg's APNG encoder, at pts.
bool SendApngPicture(ClipWriter* clip, int64_t pts, std::string* error) {
  AVCodecContext* c = clip->codec.get();
  // A new frame for each picture: the encoder may still hold a reference to the last one's buffer,
  // which reuse would overwrite.
  FramePtr frame(av_frame_alloc());
  if (!frame) return Fail(error, "a clip frame", AVERROR(ENOMEM));
  frame->format = c->pix_fmt;
  frame->width = c->width;
  frame->height = c->height;
  int r = av_frame_get_buffer(frame.get(), 0);
  if (r < 0) return Fail(error, "a clip frame", r);
  const uint8_t* palette = clip->palette.data();
  const size_t width = static_cast<size_t>(c->width);
  for (int y = 0; y < c->height; ++y) {
    const uint8_t* in = clip->indices.data() + y * width;
    // Rows start at multiples of linesize, not 3 * width, since FFmpeg may pad them for alignment.
    uint8_t* out = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
    // Index 5, for example, copies palette bytes 15 to 17.
    for (size_t x = 0; x < width; ++x) std::memcpy(out + 3 * x, palette + 3 * in[x], 3);
  }
  frame->pts = pts;
  return Encode(&clip->out, c, clip->stream, frame.get(), clip->packet.get(), error);
}

bool SendWebpPicture(ClipWriter* clip, int64_t pts, std::string* error) {
  for (size_t i = 0; i < clip->argb.size(); ++i) clip->argb[i] = Argb(clip->palette.data() + 3 * clip->indices[i]);
  WebPPicture picture;
  if (!WebPPictureInit(&picture)) {
    *error = "a WebP picture";
    return false;
  }
  picture.use_argb = 1;
  picture.width = clip->width;
  picture.height = clip->height;
  picture.argb = clip->argb.data();  // not owned: nothing to free
  picture.argb_stride = clip->width;
  // The time given is when the picture starts; the next call's time ends it.
  if (!WebPAnimEncoderAdd(clip->webp.get(), &picture, static_cast<int>(pts), &clip->webp_config)) {
    *error = std::string("the WebP encoder: ") + WebPAnimEncoderGetError(clip->webp.get());
    return false;
  }
  return true;
}

bool CloseWebp(ClipWriter* clip, int64_t end_pts, std::string* error) {
  // A null picture adds nothing: its time ends the last picture, and it must come before the
  // assembly.
  if (!WebPAnimEncoderAdd(clip->webp.get(), nullptr, static_cast<int>(end_pts), nullptr)) {
    *error = std::string("the WebP encoder: ") + WebPAnimEncoderGetError(clip->webp.get());
    return false;
  }
  WebPData data;
  WebPDataInit(&data);
  if (!WebPAnimEncoderAssemble(clip->webp.get(), &data)) {
    *error = std::string("the WebP encoder: ") + WebPAnimEncoderGetError(clip->webp.get());
    return false;
  }
  // The assembled bytes are libwebp's allocation; this frees them on every return below, while the
  // struct itself stays on the stack.
  std::unique_ptr<WebPData, void (*)(WebPData*)> hold(&data, WebPDataClear);
  std::FILE* file = std::fopen(clip->path.c_str(), "wb");
  if (!file) {
    *error = clip->path + ": cannot write the clip: " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(data.bytes, 1, data.size, file) == data.size;
  // Saved before fclose, which may overwrite errno.
  const int write_error = errno;
  // fclose is tested first so that the file is closed even after a short write; buffered bytes may
  // also fail only here.
  if (std::fclose(file) != 0 || !written) {
    *error = clip->path + ": writing the clip: " + std::strerror(written ? errno : write_error);
    return false;
  }
  return true;
}

}  // namespace

bool OpenClipWriter(ClipFormat format, const std::string& path, VideoSize size, ClipWriter* clip, std::string* error) {
  if (!VideoSizeFits(format, size, error)) return false;
  clip->format = format;
  clip->path = path;
  clip->width = size.width;
  clip->height = size.height;
  // A frame at 14285714 ns becomes 1 in centiseconds, (14285714 + 5000000) / 10000000, and 14 in
  // milliseconds.
  clip->unit_ns = format == RecordFormat::kGif ? kCentisecondNs : kMillisecondNs;
  clip->map = MakeNearestMap(pc::kScanWidth, pc::kScanLines, size.width, size.height);
  clip->indices.assign(static_cast<size_t>(size.width) * size.height, 0);
  clip->palette.assign(768, 0);
  // Comes last because the openers read the width, height and unit set above.
  switch (format) {
    case RecordFormat::kGif: return OpenGif(path, size.width, size.height, &clip->gif, error);
    case RecordFormat::kWebp: return OpenWebp(clip, error);
    case RecordFormat::kApng: return OpenApng(path, clip, error);
    default: break;
  }
  *error = path + ": not a clip";
  return false;
}

bool WriteClipFrame(ClipWriter* clip, const uint8_t* scan_indices, const uint8_t* palette_rgb, pc::MachineNs at,
                    std::string* error) {
  ScaleNearest(clip->map, scan_indices, pc::kScanWidth, clip->indices.data(), clip->width);
  std::copy_n(palette_rgb, 768, clip->palette.begin());
  // A display frame lasts longer than the unit, so no two frames share a time.
  const int64_t pts = std::max(Pts(*clip, at), clip->last_pts + 1);
  bool sent = false;
  switch (clip->format) {
    case RecordFormat::kGif: sent = AddGifFrame(&clip->gif, clip->indices.data(), palette_rgb, pts, error); break;
    case RecordFormat::kWebp: sent = SendWebpPicture(clip, pts, error); break;
    case RecordFormat::kApng: sent = SendApngPicture(clip, pts, error); break;
    default: break;
  }
  if (!sent) return false;
  // Moves on only after the encoder took the picture; starting from -1, it lets the first frame
  // have time 0.
  clip->last_pts = pts;
  ++clip->frames;
  return true;
}

bool CloseClipWriter(ClipWriter* clip, pc::MachineNs end, std::string* error) {
  // At least one unit past the last frame, so that frame never gets a zero delay. In a GIF with
  // last_pts 99, an end at 1000000000 ns gives 100, a delay of one centisecond.
  const int64_t end_pts = std::max(Pts(*clip, end), clip->last_pts + 1);
  if (clip->format == RecordFormat::kGif) return CloseGif(&clip->gif, end_pts, error);
  if (clip->format == RecordFormat::kWebp) return CloseWebp(clip, end_pts, error);
  // The muxer takes the last frame's delay as an option, read at the end.
  av_opt_set_q(clip->out.format->priv_data, "final_delay",
               AVRational{static_cast<int>(end_pts - clip->last_pts), 1000}, 0);
  // The null frame drains the packets the encoder still holds; they have to reach the muxer before
  // CloseOutput writes the trailer.
  if (!Encode(&clip->out, clip->codec.get(), clip->stream, nullptr, clip->packet.get(), error)) return false;
  return CloseOutput(&clip->out, error);
}

}  // namespace recorder
