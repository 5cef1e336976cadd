// Shot changes as data: keyframe files in each format read and written, a keyframe file
// fitted to its film, and the shot-change zone at its boundaries at each frame rate.
#include "shots/shots.h"

#include <gtest/gtest.h>

namespace lumora::shots {
namespace {

std::vector<int64_t> framesOf(const Cuts& c) {
  std::vector<int64_t> out;
  for (const Change& ch : c.Changes) out.push_back(ch.Frame);
  return out;
}

TEST(Keyframes, ReadsEachFormat) {
  struct Case {
    std::string name, text;
    std::vector<int64_t> frames;
    double rate;  // of the changes read (the file's own, or the one given: 25)
  };
  const std::vector<Case> cases = {
      {"plain frames", "# from a tool\n0\n48\n\n120\r\n48\n", {48, 120}, 25},
      {"plain times", "0:00:01.920\n4.8s\n1:00.000\n", {48, 120, 1500}, 25},
      {"aegisub", "# keyframe format v1\nfps 23.976\n0\n24\n240\n", {24, 240}, 23.976},
      {"aegisub without a rate", "# keyframe format v1\nfps 0\n0\n24\n", {24}, 25},
      {"xvid pass log",
       "# XviD 2pass stat file (core version 1.2.2)\n# Please do not modify this file\n\n"
       "i 0 0 0\np 0 0 0\nb 0 0 0\ni 0 0 0\np 0 0 0\ni 0 0 0\n",
       {3, 5}, 25},
      {"edl, record times from 01:00:00:00",
       "TITLE: reel 1\nFCM: NON-DROP FRAME\n\n"
       "001  AX       V     C        00:00:00:00 00:00:02:00 01:00:00:00 01:00:02:00\n"
       "* FROM CLIP NAME: a.mov\n"
       "002  AX       V     C        00:00:10:00 00:00:14:05 01:00:02:00 01:00:06:05\n"
       "003  AX       V     C        00:00:00:00 00:00:01:00 01:00:06:05 01:00:07:05\n",
       {50, 155}, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = ReadKeyframes(c.text, 25);
    ASSERT_TRUE(got.has_value()) << got.error().message;
    EXPECT_EQ(framesOf(*got), c.frames);
    EXPECT_DOUBLE_EQ(got->Rate, c.rate);
    EXPECT_EQ(got->Changes.front().Ms, FrameMs(c.frames.front(), c.rate));
  }
}

TEST(Keyframes, DropFrameTimeCodesCountNoDroppedFrames) {
  // 00:01:00;02 is frame 1800 at 29.97 (frames 0 and 1 of the minute are skipped).
  auto got = ReadKeyframes(
      "TITLE: x\nFCM: DROP FRAME\n"
      "001  AX V C 00:00:00;00 00:01:00;02 00:00:00;00 00:01:00;02\n"
      "002  AX V C 00:00:00;00 00:00:01;00 00:01:00;02 00:01:01;02\n",
      30000.0 / 1001);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(framesOf(*got), std::vector<int64_t>{1800});
}

TEST(Keyframes, ErrorsNameTheLine) {
  struct Case {
    std::string text, want;
  };
  const std::vector<Case> cases = {
      {"12\nabc\n", "line 2: not a frame number or a time: \"abc\""},
      {"-4\n", "line 1: a negative frame number"},
      {"# keyframe format v1\nfps x\n", "line 2: a bad frame rate"},
      {"# keyframe format v1\nfps 24\n1.5\n", "line 3: not a frame number: \"1.5\""},
      {"TITLE: x\n001 AX V C 00:00:00:00 00:00:01:00 bad 01:00:01:00\n",
       "line 2: a bad record time code"},
  };
  for (const Case& c : cases) {
    auto got = ReadKeyframes(c.text, 25);
    ASSERT_FALSE(got.has_value()) << c.text;
    EXPECT_EQ(got.error().message, c.want);
  }
}

TEST(Keyframes, EachFormatReadsBackWhatItWrote) {
  Cuts c{24000.0 / 1001, false, 400, {{24, 1001}, {97, 4046}, {350, 14598}}};
  for (Format f : {Format::kPlain, Format::kAegisub, Format::kXvid, Format::kEDL}) {
    SCOPED_TRACE(static_cast<int>(f));
    auto back = ReadKeyframes(WriteKeyframes(c, f), c.Rate);
    ASSERT_TRUE(back.has_value()) << back.error().message;
    EXPECT_EQ(back->Changes, c.Changes);
  }
  EXPECT_EQ(WriteKeyframes(c, Format::kAegisub).substr(0, 43),
            "# keyframe format v1\nfps 23.976023976023978");
  EXPECT_FALSE(FormatNamed("scc").has_value());
}

TEST(Keyframes, AFileOfAnotherFilmIsRefused) {
  const Cuts film{25, false, 100, {}};
  struct Case {
    std::string name, text, want;
  };
  const std::vector<Case> cases = {
      {"a cut past the end", "10\n100\n", "keyframe file: a cut at frame 100, but the film has 100 frames"},
      {"more cuts than frames", [] {
         std::string s;
         for (int i = 1; i <= 120; ++i) s += std::to_string(i) + "\n";
         return s;
       }(), "keyframe file: 120 cuts, but the film has 100 frames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fits = FitsFilm(*ReadKeyframes(c.text, 25), film);
    ASSERT_FALSE(fits.has_value());
    EXPECT_EQ(fits.error().message, c.want);
  }
  auto fits = FitsFilm(*ReadKeyframes("99\n", 30), film);
  ASSERT_TRUE(fits.has_value());
  EXPECT_EQ(fits->Changes, (std::vector<Change>{{99, 3960}}));  // timed at the film's rate
}

// The zone of 12 frames around a change at frame 1000, at each delivery rate: a start sits
// on the change or 12 frames away; an end on it, 2 frames before it or in between, or 12
// frames away.
TEST(Zone, BoundariesInFramesAtEachRate) {
  struct Case {
    int64_t offset;  // frames from the change
    bool startBad, endBad;
  };
  const std::vector<Case> cases = {
      {-12, false, false}, {-11, true, true}, {-3, true, true}, {-2, true, false},
      {-1, true, false},   {0, false, false}, {1, true, true},  {11, true, true},
      {12, false, false},
  };
  for (double rate : {24000.0 / 1001, 24.0, 25.0, 30000.0 / 1001, 30.0}) {
    const Cuts cuts{rate, false, 5000, {{1000, FrameMs(1000, rate)}, {3000, FrameMs(3000, rate)}}};
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(rate) + " fps, " + std::to_string(c.offset) + " frames");
      const int64_t ms = FrameMs(1000 + c.offset, rate);
      Near n;
      EXPECT_EQ(StartInZone(cuts, ms, 12, &n), c.startBad);
      EXPECT_EQ(n.frames, c.offset);
      EXPECT_EQ(EndInZone(cuts, ms, 12, 2, &n), c.endBad);
      EXPECT_EQ(n.change, &cuts.Changes[0]);
    }
  }
}

TEST(Frames, TimesAndFramesAtFractionalRates) {
  const double ntsc = 30000.0 / 1001;
  EXPECT_EQ(FrameMs(1, ntsc), 33);
  EXPECT_EQ(FrameMs(30, ntsc), 1001);
  EXPECT_EQ(NearestFrame(1001, ntsc), 30);
  EXPECT_EQ(FrameAt(1000, ntsc), 29);  // frame 30 starts at 1001
  EXPECT_EQ(FrameAt(1001, ntsc), 30);
  const Cuts none{25, false, 0, {}};
  EXPECT_EQ(NearestChange(none, 500).change, nullptr);
}

}  // namespace
}  // namespace lumora::shots
