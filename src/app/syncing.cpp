// "sync": moving a file's cues to where its media speaks them. The media analysis job and
// the kept analyses, the reference a file pairs with, and the preview, apply and batch step
// of the operation.
#include <sys/stat.h>

#include <cmath>
#include <utility>

#include "app/app.h"
#include "app/internal.h"
#include "app/pairing.h"
#include "output/files.h"
#include "parser/parser.h"
#include "sync/align.h"
#include "sync/verdict.h"
#include "text/format.h"

namespace lumora::app {

namespace {

constexpr int64_t kThousandths = 1000;


Result<sync::Mode> modeOf(const std::string& mode) {
  if (mode.empty() || mode == "auto") return sync::Mode::Auto;
  if (mode == "linear") return sync::Mode::Linear;
  if (mode == "offset") return sync::Mode::Offset;
  return Fail("unknown sync mode " + text::Quote(mode) + " (offset, linear or auto)");
}

// The log line of a sync that was applied.
std::string logLine(const SyncFound& s) {
  const sync::Map& m = s.Found.map;
  std::string out = "Sync to " + std::filesystem::path(s.Reference).filename().string() +
                    ": offset " + text::FormatRounded(m.offset, 0) + " ms";
  if (m.scale != 1) out += ", scale " + text::FormatRounded(m.scale, 6);
  for (const sync::Split& split : m.splits) {
    out += ", from " + model::FormatTime(split.start, "srt") + " offset " +
           text::FormatRounded(split.offset, 0) + " ms";
  }
  return out + " (confidence " + sync::ShownConfidence(s.Found, sync::Options{}) + ")";
}

std::string refusal(const SyncFound& s, const sync::Options& options) {
  return "no reliable match with " + s.Reference + " (" + sync::Shortfall(s.Found, options) +
         "): nothing changed; force the sync to apply it anyway";
}

}  // namespace

Result<std::shared_ptr<const media::Analysis>> App::analysis(
    const std::string& path, const std::stop_token* decode,
    const std::function<void(double)>& progress, int stream) {
  if (auto kept = analyses_.Find(path); kept && (stream < 0 || kept->Audio.Index == stream)) {
    return kept;
  }
  auto key = MediaCache::KeyOf(path);
  if (!key) return std::unexpected(key.error());
  if (decode == nullptr) return Fail(key->path + ": not analysed yet; analyse the media first");
  auto made = media::Analyze(key->path,
                             {.StreamIndex = stream, .Progress = progress, .Stop = *decode});
  if (!made) return std::unexpected(made.error());
  auto shared = std::make_shared<const media::Analysis>(std::move(*made));
  analyses_.Put(std::move(*key), shared);
  return shared;
}

Result<void> App::AnalyzeMedia(const std::string& path, int stream) {
  auto stop = begin();
  if (!stop) return std::unexpected(stop.error());
  return launch(*stop, [this, path = output::AbsPath(path), stream](std::stop_token token) {
    analysisJob(token, path, stream);
  });
}

void App::analysisJob(std::stop_token stop, const std::string& path, int stream) {
  mediaJob(stop, path, "analysis", [&](const std::function<void(double)>& progress) -> Result<void> {
    auto made = analysis(path, &stop, progress, stream);
    if (!made) return std::unexpected(made.error());
    return {};
  });
}

void App::mediaJob(std::stop_token stop, const std::string& path, std::string_view kind,
                   const std::function<Result<void>(const std::function<void(double)>&)>& work) {
  Progress p;
  p.Kind = std::string(kind);
  p.Current = path;
  p.Total = kThousandths;
  auto made = work([&](double fraction) {
    auto done = std::clamp<int64_t>(std::llround(fraction * kThousandths), 0, kThousandths);
    if (done == p.Done) return;
    p.Done = done;
    emit(p);
  });
  if (!made && stop.stop_requested()) {
    p.Cancelled = true;
  } else if (!made) {
    p.Error = made.error().message;
    emit(p);
  } else {
    p.Done = kThousandths;
  }
  finish(std::move(p));
}

Result<text::Json> App::MediaInfo(const std::string& path) {
  auto a = analysis(path, nullptr);
  if (!a) return std::unexpected(a.error());
  return text::ToJSON(**a);
}

Result<text::Json> App::MediaPeaks(const std::string& path, int64_t bucketMs) {
  auto a = analysis(path, nullptr);
  if (!a) return std::unexpected(a.error());
  for (const media::PeakLevel& level : (*a)->Peaks) {
    if (level.BucketMs == bucketMs) return text::ToJSON(level);
  }
  return Fail("no peaks of " + text::Itoa(bucketMs) + " ms buckets (10, 100 or 1000)");
}

Result<App::Synced> App::syncDocument(const model::Document& doc, const repair::Operation& op,
                                      const std::stop_token* decode) {
  auto mode = modeOf(op.Mode);
  if (!mode) return std::unexpected(mode.error());
  auto reference = SyncReference(doc.Path, op.Media);
  if (!reference) return std::unexpected(reference.error());
  const sync::Options options{.mode = *mode};
  const std::vector<sync::Interval> cues = sync::Intervals(doc);
  Result<sync::Alignment> found = Fail("");
  if (IsSubtitleName(*reference)) {
    parser::Parsed ref = parser::Open(*reference);
    if (!ref.ok()) return Wrap(*reference, *ref.error);
    found = sync::AlignToCues(cues, sync::Intervals(ref.doc), options);
  } else {
    auto a = analysis(*reference, decode);
    if (!a) return std::unexpected(a.error());
    found = sync::Align(cues, media::SpeechFrames(**a), options);
  }
  if (!found) return Fail("sync to " + *reference + ": " + found.error().message);
  Synced out{SyncFound{*reference, *found}, nullptr, "", {}};
  if (!found->reliable && !op.Force) {
    out.refusal = refusal(out.found, options);
    return out;
  }
  auto moved = std::make_shared<model::Document>(doc);
  if (auto done = sync::ApplyMap(*moved, found->map); !done) {
    return Fail("sync to " + *reference + ": " + done.error().message);
  }
  out.doc = std::move(moved);
  out.log = {logLine(out.found)};
  return out;
}


}  // namespace lumora::app
