// The shot-change repairs: starts and ends snapped onto a film's changes by the profile's
// zone, never under the minimum duration nor into a neighbour's gap; times aligned to the
// film's frames; what they repair the check no longer reports; refused without changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyzer/analyzer.h"
#include "repair/apply.h"
#include "repair/delivery.h"
#include "repair_docs.h"

namespace lumora::repair {
namespace {

using namespace testing;  // NOLINT: the helpers of repair_docs.h

// Changes at frames 100 and 300 at rate.
shots::Cuts cutsAt(double rate) {
  return {rate, false, 1000, {{100, shots::FrameMs(100, rate)}, {300, shots::FrameMs(300, rate)}}};
}

std::vector<std::pair<int64_t, int64_t>> times(const model::Document& d) {
  std::vector<std::pair<int64_t, int64_t>> out;
  for (const auto& e : d.Entries) out.emplace_back(e.Start, e.End);
  return out;
}

TEST(ShotRepairs, SnapsByTheZoneAtEachFrameRate) {
  const profile::Profile& p = *profile::Find("netflix-adult");
  for (double rate : {24000.0 / 1001, 24.0, 25.0, 30000.0 / 1001, 30.0}) {
    SCOPED_TRACE(rate);
    auto f = [&](int64_t frame) { return shots::FrameMs(frame, rate); };
    // A start 3 frames after change 100 and an end 5 frames before change 300; a cue 20
    // frames clear of both stays.
    model::Document d = Srt({Cue(f(103), f(295), "One"), Cue(f(330), f(400), "Two")});
    Log log;
    SnapToShots(d, p, cutsAt(rate), log);
    EXPECT_EQ(times(d), (std::vector<std::pair<int64_t, int64_t>>{{f(100), f(298)}, {f(330), f(400)}}));
    EXPECT_EQ(log, (Log{"Set entry 1 start to " + std::to_string(f(100)) + " ms (shot change)",
                        "Set entry 1 end to " + std::to_string(f(298)) + " ms (shot change)"}));
    EXPECT_TRUE(analyzer::ShotFindings(d, p, cutsAt(rate)).empty());
  }
}

TEST(ShotRepairs, NeverShorterThanTheMinimumNorIntoANeighboursGap) {
  const profile::Profile& p = *profile::Find("netflix-adult");  // 833 ms, 2 frames
  auto f = [](int64_t frame) { return shots::FrameMs(frame, 25); };
  struct Case {
    std::string name;
    std::vector<model::Entry> cues;
    std::vector<std::pair<int64_t, int64_t>> want;
  };
  const std::vector<Case> cases = {
      // Moving the start onto change 100 would leave 800 ms of an 880 ms cue.
      {"start: too short", {Cue(f(98), f(120), "A")}, {{f(98), f(120)}}},
      // Moving it back onto the change would come within 2 frames of the cue before (whose
      // end, a frame before the change, is in place).
      {"start: into the gap", {Cue(f(80), f(99), "A"), Cue(f(104), f(140), "B")},
       {{f(80), f(99)}, {f(104), f(140)}}},
      // The end 2 frames before change 300 would come within 2 frames of the next start.
      {"end: into the gap", {Cue(f(250), f(302), "A"), Cue(f(299), f(340), "B")},
       {{f(250), f(302)}, {f(299), f(340)}}},
      // A short cue may grow onto the change.
      {"end: a short cue grows", {Cue(f(280), f(295), "A")}, {{f(280), f(298)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::Document d = Srt(c.cues);
    Log log;
    SnapToShots(d, p, cutsAt(25), log);
    EXPECT_EQ(times(d), c.want);
  }
}

TEST(ShotRepairs, AlignsEveryTimeToTheFilmsFrames) {
  struct Case {
    double rate;
    int64_t start, end, wantStart, wantEnd;
  };
  const std::vector<Case> cases = {
      {25, 1010, 2030, 1000, 2040},
      {24000.0 / 1001, 1000, 2000, 1001, 2002},
      {30000.0 / 1001, 1000, 1010, 1001, 1034},  // never left without a frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    model::Document d = Srt({Cue(c.start, c.end, "A"), Cue(-1, -1, "untimed")});
    Log log;
    AlignToFrames(d, c.rate, log);
    EXPECT_EQ(d.Entries[0].Start, c.wantStart);
    EXPECT_EQ(d.Entries[0].End, c.wantEnd);
    EXPECT_EQ(d.Entries[1].Start, -1);
    EXPECT_EQ(log.size(), 1u);
  }
}

TEST(ShotRepairs, ApplyNeedsTheChangesAndChangesNothingWithout) {
  Operation op;
  op.Kind = "repair";
  op.Profile = "netflix-adult";
  op.Repair.ShotChanges = true;
  model::Document d = Srt({Cue(4120, 8000, "A")});
  const model::Document before = d;
  auto refused = Apply(d, op);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message,
            "repair \"shotChanges\" needs the film's shot changes (detect them in its media, or "
            "give a keyframe file)");
  EXPECT_EQ(d, before);
  op.Cuts = cutsAt(25);
  auto done = Apply(d, op);
  ASSERT_TRUE(done.has_value()) << done.error().message;
  EXPECT_EQ(*done, std::vector<std::string>{"Set entry 1 start to 4000 ms (shot change)"});
  Operation frames;
  frames.Kind = "repair";
  frames.Repair.Frames = true;
  frames.Cuts = cutsAt(25);
  frames.Cuts.Variable = true;
  auto variable = Apply(d, frames);
  ASSERT_FALSE(variable.has_value());
  EXPECT_EQ(variable.error().message,
            "repair \"frames\" needs a film of constant frame rate; this one's frames come at a "
            "variable rate");
  // The JSON form names the source, never the changes the service filled in.
  op.Shots = "/films/a.mkv";
  EXPECT_EQ(ToJSON(op)["shots"], "/films/a.mkv");
  EXPECT_FALSE(ToJSON(op).contains("cuts"));
  EXPECT_EQ(ToJSON(op.Repair)["shotChanges"], true);
  EXPECT_FALSE(ToJSON(Options{}).contains("frames"));
}

}  // namespace
}  // namespace lumora::repair
