// Shot detection, the decoding side: the video stream decoded with frame threads and the
// loop filter of unreferenced frames skipped, each frame's luma scaled to kW x kH, and per
// frame three differences (see ShotScores): Step and Back are a block-mean difference of an
// 8x6 grid scaled by the frames' contrast (so it holds for dark shots, whose levels differ by
// a few steps only); Span is the distance between 32-bin luma histograms (soft bins) kSpan
// frames apart, which rises through a fade or dissolve whose frame-to-frame steps stay small.
#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <mutex>

#include "media/shots.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace lumora::media {
namespace {

constexpr int kW = 64, kH = 36, kBins = 32, kBlocksX = 8, kBlocksY = 6;
constexpr int64_t kTruncatedSlackMs = 1'000;
using Thumb = std::array<uint8_t, kW * kH>;

std::string avError(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

struct FormatFree { void operator()(AVFormatContext* f) const { avformat_close_input(&f); } };
struct CodecFree { void operator()(AVCodecContext* c) const { avcodec_free_context(&c); } };
struct SwsFree { void operator()(SwsContext* s) const { sws_freeContext(s); } };
struct PacketFree { void operator()(AVPacket* p) const { av_packet_free(&p); } };
struct FrameFree { void operator()(AVFrame* f) const { av_frame_free(&f); } };

// What one frame's thumbnail gives the comparisons.
struct Look {
  Thumb px{};
  std::array<float, kBins> hist{};
  std::array<float, kBlocksX * kBlocksY> blocks{};
  float contrast = 0;  // standard deviation of the thumbnail's luma
};

void describe(Look& l) {
  l.hist.fill(0);
  l.blocks.fill(0);
  double sum = 0, sq = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const uint8_t v = l.px[size_t(y * kW + x)];
      // Soft binning: a flat area whose level drifts (a fade over a wall or a sky) moves
      // its weight from bin to bin gradually instead of in jumps at the bin edges.
      const float at = float(v) * kBins / 256.f - 0.5f;
      const int lo = std::clamp(int(std::floor(at)), 0, kBins - 1);
      const float up = std::clamp(at - float(lo), 0.f, 1.f);
      l.hist[size_t(lo)] += 1.f - up;
      l.hist[size_t(std::min(lo + 1, kBins - 1))] += up;
      l.blocks[size_t(y * kBlocksY / kH * kBlocksX + x * kBlocksX / kW)] += v;
      sum += v;
      sq += double(v) * v;
    }
  }
  constexpr float n = kW * kH, perBlock = n / (kBlocksX * kBlocksY);
  for (float& h : l.hist) h /= n;
  for (float& b : l.blocks) b /= perBlock;
  const double mean = sum / n;
  l.contrast = float(std::sqrt(std::max(0.0, sq / n - mean * mean)));
}

float histDistance(const Look& a, const Look& b) {
  float d = 0;
  for (int i = 0; i < kBins; ++i) d += std::abs(a.hist[size_t(i)] - b.hist[size_t(i)]);
  return d / 2;
}

float difference(const Look& a, const Look& b) {
  float d = 0;
  for (size_t i = 0; i < a.blocks.size(); ++i) d += std::abs(a.blocks[i] - b.blocks[i]);
  d /= float(a.blocks.size());
  // Block means against contrast: a cut between two dark shots moves the means by a few
  // levels where each shot's own contrast is a few levels too. The floor keeps flat noise
  // from counting.
  return std::min(1.f, d / (std::max(a.contrast, b.contrast) + 16.f));
}

struct Decoder {
  std::string path;
  std::unique_ptr<AVFormatContext, FormatFree> fmt;
  std::unique_ptr<AVCodecContext, CodecFree> dec;
  std::unique_ptr<SwsContext, SwsFree> sws;
  std::unique_ptr<AVPacket, PacketFree> pkt{av_packet_alloc()};
  std::unique_ptr<AVFrame, FrameFree> frame{av_frame_alloc()};
  AVStream* stream = nullptr;
  int64_t startPts = 0;
  int swsW = 0, swsH = 0, swsFmt = -1;
};

Result<void> openDecoder(Decoder& d, int threads) {
  AVCodecParameters* par = d.stream->codecpar;
  const AVCodec* codec = avcodec_find_decoder(par->codec_id);
  if (!codec) return Fail(d.path + ": unreadable: no decoder for " + avcodec_get_name(par->codec_id) + " video");
  d.dec.reset(avcodec_alloc_context3(codec));
  avcodec_parameters_to_context(d.dec.get(), par);
  d.dec->pkt_timebase = d.stream->time_base;
  d.dec->thread_count = threads;
  d.dec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
  // The loop filter of frames no other frame refers to: skipping it on every frame saved
  // a little more, but the pictures then drift between key frames (a dark shot jumped by
  // three levels at each key frame).
  d.dec->skip_loop_filter = AVDISCARD_NONREF;
  d.dec->flags2 |= AV_CODEC_FLAG2_FAST;
  // A reduced resolution where the decoder has one, no smaller than four thumbnails across.
  int lowres = 0;
  while (lowres < codec->max_lowres && (par->width >> (lowres + 1)) >= 4 * kW) ++lowres;
  d.dec->lowres = lowres;
  if (int r = avcodec_open2(d.dec.get(), codec, nullptr); r < 0)
    return Fail(d.path + ": unreadable: " + avError(r));
  return {};
}

Result<Decoder> open(const std::string& path, int threads) {
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
  Decoder d;
  d.path = path;
  AVFormatContext* raw = nullptr;
  if (int r = avformat_open_input(&raw, path.c_str(), nullptr, nullptr); r < 0)
    return Fail("open " + path + ": " + avError(r));
  d.fmt.reset(raw);
  if (int r = avformat_find_stream_info(raw, nullptr); r < 0)
    return Fail(path + ": unreadable: " + avError(r));
  for (unsigned i = 0; i < raw->nb_streams; i++) {
    AVStream* st = raw->streams[i];
    st->discard = AVDISCARD_ALL;
    const bool video = st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
                       !(st->disposition & AV_DISPOSITION_ATTACHED_PIC);
    if (video && (!d.stream || (st->disposition & AV_DISPOSITION_DEFAULT))) d.stream = st;
  }
  if (!d.stream) return Fail(path + ": no video stream");
  d.stream->discard = AVDISCARD_DEFAULT;
  if (d.stream->start_time != AV_NOPTS_VALUE) d.startPts = d.stream->start_time;
  else if (raw->start_time != AV_NOPTS_VALUE)
    d.startPts = av_rescale_q(raw->start_time, av_get_time_base_q(), d.stream->time_base);
  if (auto r = openDecoder(d, threads); !r) return std::unexpected(r.error());
  return d;
}

// The frame's luma as a thumbnail: the luma plane itself for 8-bit YUV, else a conversion.
Result<void> thumb(Decoder& d, const AVFrame* f, Thumb& out) {
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(f->format));
  const bool lumaPlane = desc && !(desc->flags & AV_PIX_FMT_FLAG_RGB) &&
                         !(desc->flags & AV_PIX_FMT_FLAG_PAL) && desc->comp[0].depth == 8 &&
                         desc->comp[0].plane == 0 && desc->comp[0].step == 1;
  const int fmt = lumaPlane ? AV_PIX_FMT_GRAY8 : f->format;
  if (!d.sws || d.swsW != f->width || d.swsH != f->height || d.swsFmt != fmt) {
    d.sws.reset(sws_getContext(f->width, f->height, AVPixelFormat(fmt), kW, kH, AV_PIX_FMT_GRAY8,
                               SWS_AREA, nullptr, nullptr, nullptr));
    if (!d.sws) return Fail(d.path + ": unreadable: cannot scale its frames");
    d.swsW = f->width, d.swsH = f->height, d.swsFmt = fmt;
  }
  uint8_t* dst[4] = {out.data(), nullptr, nullptr, nullptr};
  int dstStride[4] = {kW, 0, 0, 0};
  sws_scale(d.sws.get(), f->data, f->linesize, 0, f->height, dst, dstStride);
  return {};
}

// The scores and times gathered frame by frame.
struct Gather {
  ShotScores scores;
  std::vector<int64_t> times;  // each frame's own time, ms
  std::deque<Look> recent;     // the last kSpan + 1 looks, newest last
  void take(Look&& l, int64_t ms) {
    describe(l);
    const size_t n = recent.size();
    scores.Step.push_back(n >= 1 ? difference(l, recent[n - 1]) : 0.f);
    scores.Back.push_back(n >= 2 ? difference(l, recent[n - 2]) : 0.f);
    scores.Span.push_back(n >= size_t(kSpan) ? histDistance(l, recent[n - size_t(kSpan)]) : 0.f);
    times.push_back(ms);
    recent.push_back(std::move(l));
    if (recent.size() > size_t(kSpan)) recent.pop_front();
  }
};

int64_t frameMs(const Decoder& d, const AVFrame* f) {
  int64_t pts = f->best_effort_timestamp;
  if (pts == AV_NOPTS_VALUE) return -1;
  return av_rescale_q(pts - d.startPts, d.stream->time_base, {1, 1000});
}

Result<void> drain(Decoder& d, Gather& g) {
  for (;;) {
    int r = avcodec_receive_frame(d.dec.get(), d.frame.get());
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return {};
    if (r < 0) return Fail(d.path + ": unreadable: " + avError(r));
    Look l;
    auto ok = thumb(d, d.frame.get(), l.px);
    int64_t ms = frameMs(d, d.frame.get());
    if (ms < 0) ms = g.times.empty() ? 0 : g.times.back() + 1;
    av_frame_unref(d.frame.get());
    if (!ok) return ok;
    g.take(std::move(l), ms);
  }
}

Result<void> decodeAll(Decoder& d, Gather& g, const ShotOptions& o, int64_t expected) {
  double last = -1;
  for (;;) {
    if (o.Stop.stop_requested()) return Fail(d.path + ": shot detection cancelled");
    int r = av_read_frame(d.fmt.get(), d.pkt.get());
    if (r < 0) break;
    if (d.pkt->stream_index == d.stream->index) {
      r = avcodec_send_packet(d.dec.get(), d.pkt.get());
      if (r < 0 && r != AVERROR(EAGAIN) && r != AVERROR_INVALIDDATA) {
        av_packet_unref(d.pkt.get());
        return Fail(d.path + ": unreadable: " + avError(r));
      }
    }
    av_packet_unref(d.pkt.get());
    if (auto ok = drain(d, g); !ok) return ok;
    const double f = expected > 0 ? std::min(1.0, double(g.times.size()) / double(expected)) : 0;
    if (o.Progress && f >= last + 0.01) o.Progress(last = f);
  }
  avcodec_send_packet(d.dec.get(), nullptr);
  return drain(d, g);
}

std::string seconds(int64_t ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", double(ms) / 1000);
  return buf;
}

// The film's declared length in ms, or -1.
int64_t declaredMs(const Decoder& d) {
  if (d.stream->duration > 0 && d.stream->duration != AV_NOPTS_VALUE)
    return av_rescale_q(d.stream->duration, d.stream->time_base, {1, 1000});
  const AVFormatContext* f = d.fmt.get();
  if (f->duration > 0 && f->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE)
    return f->duration / 1000;
  return -1;
}

// Frames whose times stray from the rate by half a frame or more make the film variable.
bool variable(const std::vector<int64_t>& times, double rate) {
  if (times.empty()) return false;
  const int64_t t0 = times.front();
  for (size_t i = 0; i < times.size(); ++i) {
    const double want = double(i) * 1000.0 / rate;
    if (std::abs(double(times[i] - t0) - want) >= 500.0 / rate) return true;
  }
  return false;
}

}  // namespace

Result<shots::Cuts> DetectShots(const std::string& path, const ShotOptions& o) {
  auto d = open(path, o.Threads);
  if (!d) return std::unexpected(d.error());
  AVRational fr = d->stream->avg_frame_rate.num > 0 ? d->stream->avg_frame_rate : d->stream->r_frame_rate;
  const double rate = fr.num > 0 && fr.den > 0 ? av_q2d(fr) : 25.0;
  const int64_t declared = declaredMs(*d);
  Gather g;
  if (auto ok = decodeAll(*d, g, o, declared > 0 ? int64_t(double(declared) * rate / 1000) : 0); !ok)
    return std::unexpected(ok.error());
  if (g.times.empty()) return Fail(path + ": unreadable: no video could be decoded");
  const int64_t ends = g.times.back() + int64_t(1000 / rate);
  if (declared > 0 && ends + kTruncatedSlackMs < declared)
    return Fail(path + ": truncated: the video ends at " + seconds(ends) + " s of " + seconds(declared) + " s");
  shots::Cuts out{rate, variable(g.times, rate), int64_t(g.times.size()), {}};
  for (int64_t f : FindChanges(g.scores)) {
    const int64_t ms = out.Variable ? g.times[size_t(f)] : shots::FrameMs(f, rate);
    out.Changes.push_back({f, ms});
  }
  if (o.Progress) o.Progress(1.0);
  return out;
}

}  // namespace lumora::media
