#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "sync/align.h"
#include "sync_align_synth.h"

namespace lumora::sync {
namespace {

using synth::Break;
using synth::Distortion;
using synth::Noise;

constexpr int64_t kEpisodeMs = 45 * 60'000;
constexpr double kPal = 25.0, kNtscFilm = 24000.0 / 1001;
//                 missed extra jitter soft
const Noise kClean{0, 0, 0, false};
const Noise kNoisy{0.05, 0.1, 200, false};

Options optionsFor(Mode mode) {
  Options o;
  o.mode = mode;
  return o;
}

using synth::Case;

// A matched pair must come out reliable, with the true shape of map and cue starts in place.
void expectMatched(const Case& c, uint64_t seed) {
  SCOPED_TRACE(c.name + " seed " + std::to_string(seed));
  synth::Episode e = synth::Make(seed, kEpisodeMs, c.distortion, c.noise);
  auto found = Align(e.subtitle, e.speech, optionsFor(c.mode));
  ASSERT_TRUE(found.has_value()) << found.error().message;
  synth::Accuracy acc = synth::Measure(e, found->map);
  EXPECT_GE(acc.within100, 0.98) << "median " << acc.median << " p95 " << acc.p95;
  EXPECT_LE(acc.median, 30);
  EXPECT_TRUE(found->reliable) << "confidence " << found->confidence << " matched "
                               << found->matched << " chance " << found->chance;
  EXPECT_EQ(found->map.splits.size(), c.distortion.breaks.size());
  EXPECT_NEAR(found->map.scale, c.distortion.scale, 2e-5);
}

TEST(Align, FindsEveryDistortion) {
  for (const Case& c : synth::Cases()) expectMatched(c, 7);
}

TEST(Align, FindsBreaksAcrossSeeds) {
  const Case c{"two breaks and an offset", {25'000, 1, {{0.25, 15'000}, {0.55, -8000}}}, kNoisy,
               Mode::Auto};
  for (uint64_t seed : {11, 12, 13, 14}) expectMatched(c, seed);
}

// Each mode keeps to its shape of map: offset mode never scales, linear never splits.
TEST(Align, KeepsToItsMode) {
  synth::Episode scaled = synth::Make(51, kEpisodeMs, {0, kPal / kNtscFilm, {}}, kNoisy);
  auto offsetOnly = Align(scaled.subtitle, scaled.speech, optionsFor(Mode::Offset));
  ASSERT_TRUE(offsetOnly.has_value());
  EXPECT_EQ(offsetOnly->map.scale, 1);
  EXPECT_TRUE(offsetOnly->map.splits.empty());

  synth::Episode broken = synth::Make(52, kEpisodeMs, {0, 1, {{0.5, 30'000}}}, kNoisy);
  auto linear = Align(broken.subtitle, broken.speech, optionsFor(Mode::Linear));
  ASSERT_TRUE(linear.has_value());
  EXPECT_TRUE(linear->map.splits.empty());
  auto splits = Align(broken.subtitle, broken.speech, optionsFor(Mode::Auto));
  ASSERT_TRUE(splits.has_value());
  EXPECT_GT(splits->confidence, linear->confidence);
}

// Subtitles of another episode must never come out as a confident answer, in any mode.
TEST(Align, RefusesAnotherEpisode) {
  for (Mode mode : {Mode::Offset, Mode::Linear, Mode::Auto}) {
    for (uint64_t seed : {21, 22, 23, 24, 25}) {
      SCOPED_TRACE("mode " + std::to_string(static_cast<int>(mode)) + " seed " +
                   std::to_string(seed));
      synth::Episode ours = synth::Make(seed, kEpisodeMs, {0, 1, {}}, kNoisy);
      synth::Episode other = synth::Make(seed + 100, kEpisodeMs, {0, 1, {}}, kNoisy);
      auto found = Align(ours.subtitle, other.speech, optionsFor(mode));
      ASSERT_TRUE(found.has_value()) << found.error().message;
      EXPECT_FALSE(found->reliable) << "confidence " << found->confidence << " matched "
                                    << found->matched << " chance " << found->chance;
      EXPECT_LT(found->confidence, 10);
    }
  }
}

// A 75 s clip, far shorter than the offsets searched, with cues from its first second to its
// last: most offsets put the cues off the media, where they score nothing. Another clip's
// cues must not look far above that chance.
TEST(Align, RefusesAnotherShortClip) {
  constexpr int64_t kClipMs = 75'000;
  auto clipCues = [](std::mt19937_64& rng) {
    std::vector<Interval> out;
    for (int64_t t = 1000; t < kClipMs - 3000;) {
      int64_t end = t + synth::uniform(rng, 600, 2800);
      out.push_back({t, end});
      t = end + synth::uniform(rng, 200, 1800);
    }
    return out;
  };
  for (Mode mode : {Mode::Offset, Mode::Linear, Mode::Auto}) {
    for (uint64_t seed : {31, 32, 33, 34, 35, 36, 37, 38}) {
      SCOPED_TRACE("mode " + std::to_string(static_cast<int>(mode)) + " seed " +
                   std::to_string(seed));
      std::mt19937_64 rng(seed);
      std::vector<Interval> ours = clipCues(rng), theirs = clipCues(rng);
      std::vector<float> speech = synth::speechOf(rng, theirs, kClipMs, kNoisy);
      auto found = Align(ours, speech, optionsFor(mode));
      ASSERT_TRUE(found.has_value()) << found.error().message;
      EXPECT_FALSE(found->reliable) << "confidence " << found->confidence << " matched "
                                    << found->matched << " chance " << found->chance;
    }
  }
}

// Another subtitle file already in time plays the part of the speech: its cues are cut
// differently (pairs merged) and its edges differ by up to 150 ms.
TEST(Align, AlignsToAnotherSubtitle) {
  synth::Episode e = synth::Make(31, kEpisodeMs, {-21'000, kPal / kNtscFilm, {}}, kClean);
  std::mt19937_64 rng(33);
  std::vector<Interval> reference;
  for (size_t i = 0; i + 1 < e.media.size(); i += 2) {
    reference.push_back({synth::jittered(rng, e.media[i].start, 150),
                         synth::jittered(rng, e.media[i + 1].end, 150)});
  }
  auto found = AlignToCues(e.subtitle, reference, Options());
  ASSERT_TRUE(found.has_value()) << found.error().message;
  EXPECT_TRUE(found->reliable);
  EXPECT_GE(synth::Measure(e, found->map).within100, 0.98);

  synth::Episode other = synth::Make(32, kEpisodeMs, {0, 1, {}}, kClean);
  auto refused = AlignToCues(e.subtitle, other.media, Options());
  ASSERT_TRUE(refused.has_value());
  EXPECT_FALSE(refused->reliable);
}

TEST(Align, RefusesInputItCannotAlign) {
  synth::Episode e = synth::Make(41, kEpisodeMs, {0, 1, {}}, kClean);
  std::vector<Interval> few(e.subtitle.begin(), e.subtitle.begin() + 19);
  few.push_back({5000, 5000});  // empty: not counted
  std::vector<Interval> late = e.subtitle;  // ten hours on: out of any offset's reach
  for (Interval& c : late) c.start += 36'000'000, c.end += 36'000'000;
  const std::vector<float> silence(e.speech.size(), 0.0f);
  const std::vector<float> shortTrack(e.speech.begin(), e.speech.begin() + e.speech.size() / 3);
  struct Refusal {
    std::string name;
    std::vector<Interval> cues;
    std::vector<float> speech;
    int64_t maxOffset;
    std::string want;
  };
  const std::vector<Refusal> cases = {
      {"too few cues", few, e.speech, 600'000, "alignment needs at least 20 timed cues, found 19"},
      {"no cues", {}, e.speech, 600'000, "alignment needs at least 20 timed cues, found 0"},
      {"silence", e.subtitle, silence, 600'000, "the reference has no speech"},
      {"empty reference", e.subtitle, {}, 600'000, "the reference has no speech"},
      {"reference too short", e.subtitle, shortTrack, 600'000,
       "the reference is much shorter than the subtitles"},
      {"subtitles far past the reference", late, e.speech, 600'000,
       "the reference is much shorter than the subtitles"},
      {"offset range", e.subtitle, e.speech, 10, "alignment options out of range"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    Options o;
    o.maxOffset = c.maxOffset;
    auto found = Align(c.cues, c.speech, o);
    ASSERT_FALSE(found.has_value());
    EXPECT_EQ(found.error().message, c.want);
  }
  // Twenty cues are enough to try.
  std::vector<Interval> twenty(e.subtitle.begin(), e.subtitle.begin() + 20);
  EXPECT_TRUE(Align(twenty, e.speech, Options()).has_value());
}

TEST(Rasterise, CoversEachFrameOnce) {
  // 5–25 ms: half of frame 0, all of frame 1, half of frame 2; the overlap counts once.
  std::vector<float> track = Rasterise(std::vector<Interval>{{5, 25}, {10, 20}, {40, 43}});
  EXPECT_EQ(track, (std::vector<float>{0.5f, 1.0f, 0.5f, 0.0f, 0.3f}));
  EXPECT_TRUE(Rasterise(std::vector<Interval>{}).empty());
}

model::Document docOf(std::vector<Interval> times) {
  model::Document d;
  for (auto [s, e] : times) {
    model::Entry entry;
    entry.Start = s;
    entry.End = e;
    d.Entries.push_back(entry);
  }
  return d;
}

TEST(ApplyMap, MovesEachEntryByTheOffsetAtItsStart) {
  const Map map{1.5, 100, {{1000, -200}, {5000, 3000}}};
  model::Document doc = docOf({{0, 400}, {900, 1100}, {1000, 1200}, {6000, 6001}});
  ASSERT_TRUE(ApplyMap(doc, map).has_value());
  // 900-1100 starts before the split and keeps its offset for its end.
  EXPECT_EQ(Intervals(doc),
            (std::vector<Interval>{{100, 700}, {1450, 1750}, {1300, 1600}, {12000, 12002}}));
  EXPECT_DOUBLE_EQ(MapTime(map, 999), 1598.5);
  EXPECT_DOUBLE_EQ(MapTime(map, 1000), 1300);
}

TEST(ApplyMap, IsAllOrNothing) {
  model::Document doc = docOf({{5000, 6000}, {100, 200}});
  const model::Document before = doc;
  auto r = ApplyMap(doc, Map{1, -150, {{1000, -300}}});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message,
            "entry 2 would move outside 0\u20131,000,000,000 seconds; no changes applied");
  EXPECT_EQ(doc, before);
  EXPECT_EQ(ApplyMap(doc, Map{0, 0, {}}).error().message,
            "timing correction must be finite and forward-moving");
}

TEST(Intervals, KeepsTimedValidEntries) {
  model::Document doc = docOf({{0, 10}, {20, 20}, {30, 40}, {50, 60}});
  doc.Entries.back().Invalid = true;
  EXPECT_EQ(Intervals(doc), (std::vector<Interval>{{0, 10}, {30, 40}}));
}

}  // namespace
}  // namespace lumora::sync
