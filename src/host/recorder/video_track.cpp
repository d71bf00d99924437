#include "host/recorder/video_track.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <cstring>

#include "pc/vga.h"

namespace recorder {
namespace {

// A fixed thread count: the encoders' output depends on it, and the same run must
// give the same bytes on every machine.
constexpr int kEncoderThreads = 8;
constexpr int kPictureAlign = 64;  // bytes, for the encoders' vector code

bool NewFrame(AVPixelFormat format, int width, int height, FramePtr* frame, std::string* error) {
  frame->reset(av_frame_alloc());
  if (!*frame) {
    *error = "out of memory for a picture";
    return false;
  }
  (*frame)->format = format;
  (*frame)->width = width;
  (*frame)->height = height;
  int r = av_frame_get_buffer(frame->get(), 0);
  if (r < 0) {
    *error = "a picture: " + ErrorText(r);
    return false;
  }
  return true;
}

// H.264: the scan-out goes to 4:4:4 YUV at 320x400, then into the frame's 4:2:0
// planes (FillYuv420).
bool SetUpH264(VideoTrack* video, Dictionary* options, std::string* error) {
  AVCodecContext* c = video->codec.get();
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  c->color_range = AVCOL_RANGE_MPEG;
  c->colorspace = AVCOL_SPC_BT709;
  c->color_primaries = AVCOL_PRI_BT709;
  c->color_trc = AVCOL_TRC_BT709;
  c->gop_size = 2 * static_cast<int>(video->rate.num / video->rate.den);  // a key frame every 2 s
  options->Set("preset", "ultrafast");
  options->Set("crf", "18");
  video->to_yuv.reset(sws_getContext(pc::kScanWidth, pc::kScanLines, AV_PIX_FMT_0RGB32, pc::kScanWidth,
                                     pc::kScanLines, AV_PIX_FMT_YUV444P, SWS_POINT | SWS_BITEXACT | SWS_ACCURATE_RND,
                                     nullptr, nullptr, nullptr));
  if (!video->to_yuv) {
    *error = "the colour converter for H.264";
    return false;
  }
  // Full-range RGB in, BT.709 limited-range YUV out, as the stream is marked.
  sws_setColorspaceDetails(video->to_yuv.get(), sws_getCoefficients(SWS_CS_ITU709), 1,
                           sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
  return NewFrame(AV_PIX_FMT_YUV444P, pc::kScanWidth, pc::kScanLines, &video->yuv, error);
}

// FFV1 keeps the scan-out's RGB exactly.
void SetUpFfv1(VideoTrack* video, Dictionary* options) {
  AVCodecContext* c = video->codec.get();
  c->pix_fmt = AV_PIX_FMT_0RGB32;
  c->gop_size = static_cast<int>(video->rate.num / video->rate.den);  // a key frame every second
  options->Set("level", "3");
  // Coded in parallel; at the scan-out's size more slices only cost compression.
  options->Set("slices", "4");
  // The range coder with the larger context model: a third smaller than Golomb-Rice.
  options->Set("coder", "1");
  options->Set("context", "1");
  // The slices are fixed, so any number of threads gives the same bytes.
  c->thread_count = 0;
  options->Set("slicecrc", "1");
}

void ScaleH264(VideoTrack* video, const uint32_t* scan, AVFrame* p) {
  const uint8_t* src[1] = {reinterpret_cast<const uint8_t*>(scan)};
  const int src_stride[1] = {pc::kScanWidth * 4};
  AVFrame* yuv = video->yuv.get();
  sws_scale(video->to_yuv.get(), src, src_stride, 0, pc::kScanLines, yuv->data, yuv->linesize);
  // Black in BT.709 limited range.
  constexpr uint8_t kBlack[3] = {16, 128, 128};
  // The three planes share one stride (av_frame_get_buffer gives them so at 4:4:4).
  FillYuv420(video->layout, yuv->data, yuv->linesize[0], kBlack, p->data, p->linesize);
}

}  // namespace

bool OpenVideoTrack(Output* out, Container container, FrameRate rate, VideoSize size, VideoTrack* video,
                    std::string* error) {
  if (!VideoSizeFits(container, size, error)) return false;
  video->rate = rate;
  video->layout = MakeFrameLayout(size);
  const int width = size.width, height = size.height;
  const char* encoder = container == Container::kMp4 ? "libx264" : "ffv1";
  if (!NewEncoder(*out, encoder, &video->codec, error)) return false;
  AVCodecContext* c = video->codec.get();
  c->width = width;
  c->height = height;
  c->time_base = AVRational{static_cast<int>(rate.den), static_cast<int>(rate.num)};
  c->framerate = AVRational{static_cast<int>(rate.num), static_cast<int>(rate.den)};
  c->sample_aspect_ratio = AVRational{video->layout.sar_num, video->layout.sar_den};
  c->thread_count = kEncoderThreads;
  Dictionary options;
  if (container == Container::kMp4) {
    if (!SetUpH264(video, &options, error)) return false;
  } else {
    SetUpFfv1(video, &options);
  }
  if (!OpenEncoder(out, c, &options, &video->stream, error)) return false;
  video->stream->avg_frame_rate = c->framerate;
  video->stream->r_frame_rate = c->framerate;
  video->stream->sample_aspect_ratio = c->sample_aspect_ratio;
  video->picture_bytes = av_image_get_buffer_size(c->pix_fmt, width, height, kPictureAlign);
  video->pictures.reset(av_buffer_pool_init(video->picture_bytes, nullptr));
  if (!video->pictures) {
    *error = "out of memory for pictures";
    return false;
  }
  return NewPacket(&video->packet, error);
}

bool MakePicture(VideoTrack* video, int64_t retrace, const uint32_t* scan, Picture* picture, std::string* error) {
  picture->first = video->planned;
  while (RetraceShownBy(video->planned, video->rate) <= retrace) ++video->planned;
  picture->count = video->planned - picture->first;
  if (picture->count == 0) return true;
  const size_t scan_pixels = static_cast<size_t>(pc::kScanWidth) * pc::kScanLines;
  if (video->last_picture && std::memcmp(video->last_scan.data(), scan, scan_pixels * 4) == 0) {
    picture->frame = video->last_picture;
    return true;
  }
  const int width = video->layout.width, height = video->layout.height;
  // A buffer from the pool, never one the encoder may still read.
  SharedFrame p(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
  if (p) {
    p->format = video->codec->pix_fmt;
    p->width = width;
    p->height = height;
    p->buf[0] = av_buffer_pool_get(video->pictures.get());
  }
  if (!p || !p->buf[0] ||
      av_image_fill_arrays(p->data, p->linesize, p->buf[0]->data, video->codec->pix_fmt, width, height,
                           kPictureAlign) < 0) {
    *error = "out of memory for a picture";
    return false;
  }
  if (video->to_yuv) {
    ScaleH264(video, scan, p.get());
  } else {
    FillRgb(video->layout, scan, reinterpret_cast<uint32_t*>(p->data[0]), p->linesize[0]);
  }
  video->last_scan.assign(scan, scan + scan_pixels);
  video->last_picture = p;
  picture->frame = std::move(p);
  return true;
}

bool EncodePicture(Output* out, VideoTrack* video, const Picture& picture, std::string* error) {
  for (int64_t i = 0; i < picture.count; ++i) {
    picture.frame->pts = picture.first + i;
    if (!Encode(out, video->codec.get(), video->stream, picture.frame.get(), video->packet.get(), error)) {
      return false;
    }
    ++video->frames;
  }
  return true;
}

bool FinishVideo(Output* out, VideoTrack* video, std::string* error) {
  return Encode(out, video->codec.get(), video->stream, nullptr, video->packet.get(), error);
}

}  // namespace recorder
