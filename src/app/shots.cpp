// Shot changes: the detection job and the kept changes, where a file's changes come from,
// its shot-change findings, and the changes filled into the repairs that need them.
#include <cmath>

#include "analyzer/analyzer.h"
#include "app/app.h"
#include "app/internal.h"
#include "app/pairing.h"
#include "media/shots.h"
#include "output/files.h"
#include "repair/kinds.h"
#include "text/format.h"

namespace lumora::app {
namespace {

bool needsShots(const repair::Operation& op) {
  if (!repair::Takes(op, "shots")) return false;
  for (const repair::Switch& s : repair::Switches()) {
    if (s.NeedsShots && op.Repair.*s.Field) return true;
  }
  return false;
}

text::Json cutsJSON(const shots::Cuts& c) {
  text::Json changes = text::Json::array();
  for (const shots::Change& ch : c.Changes) {
    text::Json j = text::Json::object();
    j["frame"] = ch.Frame;
    j["ms"] = ch.Ms;
    changes.push_back(std::move(j));
  }
  text::Json j = text::Json::object();
  j["rate"] = c.Rate;
  j["variable"] = c.Variable;
  j["frames"] = c.Frames;
  j["changes"] = std::move(changes);
  return j;
}

}  // namespace

Result<void> App::DetectShots(const std::string& media) {
  auto stop = begin();
  if (!stop) return std::unexpected(stop.error());
  launch(*stop, [this, path = output::AbsPath(media)](std::stop_token token) {
    shotsJob(token, path);
  });
  return {};
}

void App::shotsJob(std::stop_token stop, const std::string& path) {
  mediaJob(stop, path, "shots", [&](const std::function<void(double)>& progress) -> Result<void> {
    if (shots_.Find(path)) return {};  // kept already
    auto key = FileKeyOf(path);
    if (!key) return std::unexpected(key.error());
    auto made = media::DetectShots(key->path, {.Progress = progress, .Stop = stop});
    if (!made) return std::unexpected(made.error());
    shots_.Put(std::move(*key), std::make_shared<const shots::Cuts>(std::move(*made)));
    return {};
  });
}

Result<text::Json> App::MediaShots(const std::string& media) {
  auto kept = shots_.Find(media);
  if (!kept) return Fail(output::AbsPath(media) + ": shot changes not detected yet; detect them first");
  return cutsJSON(*kept);
}

Result<std::shared_ptr<const shots::Cuts>> App::ShotsFor(const std::string& path,
                                                         const std::string& source) {
  std::string paired;
  {
    std::lock_guard lock(mu_);
    if (const Pairing* p = pairings_.Find(path)) paired = p->Media.path;
  }
  auto film = source.empty() && !paired.empty() ? Result<std::string>(paired) : SyncReference(path, "");
  auto from = source.empty() ? film : SyncReference(path, source);
  if (!from) return std::unexpected(from.error());
  if (IsMediaName(*from)) {
    if (auto kept = shots_.Find(*from)) return kept;
    return Fail(*from + ": shot changes not detected yet; detect them first");
  }
  // A keyframe file: at the rate of the film it belongs to when that is known.
  auto text = output::ReadFile(*from);
  if (!text) return std::unexpected(text.error());
  std::shared_ptr<const shots::Cuts> known = film ? shots_.Find(*film) : nullptr;
  const profile::ProfilePtr p = profile::Lookup(GetSettings().Profile);
  const double rate = known ? known->Rate : p ? p->frameRate.value : 24000.0 / 1001.0;
  auto read = shots::ReadKeyframes(*text, rate);
  if (!read) return Fail(*from + ": " + read.error().message);
  if (!known) return std::make_shared<const shots::Cuts>(std::move(*read));
  auto fits = shots::FitsFilm(*read, *known);
  if (!fits) return Fail(*from + ": " + fits.error().message);
  return std::make_shared<const shots::Cuts>(std::move(*fits));
}

Result<std::vector<model::Issue>> App::ShotIssues(const std::string& path, const std::string& source) {
  session::DocPtr doc;
  settings::Settings prefs;
  {
    std::lock_guard lock(mu_);
    auto it = files_.find(path);
    if (it == files_.end() || !it->second.Doc) return Fail(std::string(kSelectFile));
    doc = it->second.Doc;
    prefs = prefs_;
  }
  const profile::ProfilePtr p = profile::Lookup(prefs.Profile);
  if (!p) return Fail("shot changes are checked by a delivery profile (choose one: " + profile::Names() + ")");
  auto cuts = ShotsFor(path, source);
  if (!cuts) return std::unexpected(cuts.error());
  return analyzer::ShotFindings(*doc, *p, **cuts);
}

Result<repair::Operation> App::withShots(repair::Operation op, const std::string& path) {
  if (!needsShots(op) || op.Cuts.Rate > 0) return op;
  auto cuts = ShotsFor(path, op.Shots);
  if (!cuts) return std::unexpected(cuts.error());
  op.Cuts = **cuts;
  return op;
}

}  // namespace lumora::app
