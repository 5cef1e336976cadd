#include "hosts/cli/syncing.h"

#include <cmath>
#include <cstdio>

#include "app/pairing.h"
#include "model/model.h"
#include "sync/verdict.h"
#include "text/format.h"

namespace lumora::cli {
namespace {

// The map of each "sync" step for one file, printed; false when the file could not be synced.
bool checkOne(Session& s, const std::string& path, const Step& step, bool& unreliable) {
  Prepared ready = PrepareSync(s, path, step);
  if (ready != Prepared::kReady) return false;
  auto preview = s.App().Preview(path, step.op);
  if (!preview || !preview->Sync) {
    Complain(s.Errors(), path + ": " + (preview ? "no map found" : preview.error().message));
    return false;
  }
  unreliable = unreliable || !preview->Sync->Found.reliable;
  std::string out = text::Escape(path) + ": " + DescribeSync(*preview->Sync, "  ");
  std::fwrite(out.data(), 1, out.size(), stdout);
  return true;
}

}  // namespace

Prepared PrepareSync(Session& s, const std::string& path, const Step& step,
                     std::string_view label) {
  const std::string prefix = path + ": " + std::string(label);
  if (s.Interrupted()) return Prepared::kCancelled;
  auto reference = app::SyncReference(path, step.op.Media);
  if (!reference || app::IsSubtitleName(*reference)) return Prepared::kReady;
  return AwaitJob(s, s.App().AnalyzeMedia(*reference, step.audioStream), prefix);
}

Prepared AwaitJob(Session& s, const Result<void>& started, const std::string& prefix) {
  auto done = s.Job(started);
  if (!done) {
    Complain(s.Errors(), prefix + done.error().message);
    return Prepared::kFailed;
  }
  if (done->Cancelled) return Prepared::kCancelled;
  auto failures = s.TakeFailures();
  for (const Failure& f : failures) Complain(s.Errors(), prefix + f.error);
  return failures.empty() ? Prepared::kReady : Prepared::kFailed;
}

std::string DescribeSync(const app::SyncFound& found, std::string_view indent) {
  const sync::Alignment& a = found.Found;
  std::string out = "sync to " + text::Escape(found.Reference) + ": offset " +
                    text::FormatRounded(a.map.offset, 0) + " ms, scale " +
                    text::FormatRounded(a.map.scale, 6) + ", confidence " +
                    sync::ShownConfidence(a, sync::Options{}) +
                    (a.reliable ? " (reliable)\n" : " (no reliable match)\n");
  for (const sync::Split& split : a.map.splits) {
    out.append(indent).append("split at " + model::FormatTime(split.start, "srt") + ": offset " +
                              text::FormatRounded(split.offset, 0) + " ms\n");
  }
  return out;
}

int CheckSync(Session& s, const std::vector<Step>& steps, bool readable) {
  bool ok = readable, unreliable = false;
  for (const app::Summary& f : s.App().Queue()) {
    for (const Step& step : steps) {
      if (s.Interrupted()) {
        Complain(s.Errors(), "cancelled");
        return kTrouble;
      }
      ok = checkOne(s, f.Path, step, unreliable) && ok;
    }
  }
  std::fflush(stdout);
  if (s.Interrupted()) Complain(s.Errors(), "cancelled");
  return !ok || s.Interrupted() ? kTrouble : unreliable ? kIssues : kClean;
}

}  // namespace lumora::cli
