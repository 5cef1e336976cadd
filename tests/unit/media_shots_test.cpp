// Shot detection on generated films (scripts/shots-corpus): each case's changes against its
// truth, and the bad inputs.
#include <gtest/gtest.h>

#include <fstream>

#include "media/shots.h"
#include "shots_corpus.h"
#include "text/json.h"

namespace lumora::media {
namespace {

class Shots : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::MakeShotsCorpus(); }
  void SetUp() override {
    if (!testing::HaveFFmpeg()) GTEST_SKIP() << "ffmpeg is not installed: no films to read";
    ASSERT_TRUE(testing::ShotsCorpusReady()) << "scripts/shots-corpus failed";
  }
  static std::string file(const std::string& name) { return testing::ShotsCorpusFile(name); }
  // The truth's changes: {frame, kind}.
  static std::vector<std::pair<int64_t, std::string>> truth(const std::string& name) {
    std::ifstream in(file(name + ".json"));
    auto j = text::Json::parse(in);
    std::vector<std::pair<int64_t, std::string>> out;
    for (const auto& c : j["cuts"]) out.emplace_back(c["frame"].get<int64_t>(), c["kind"].get<std::string>());
    return out;
  }
};

TEST_F(Shots, EachCaseFindsItsChanges) {
  // cut: hard cuts between five sources with motion; dark: dark to dark; flash: one-frame
  // flashes that are no change; fade: through black and a dissolve, at the middle within
  // six frames; pan: a pan and fast motion, one cut after them.
  for (const std::string name : {"cut", "dark", "flash", "fade", "pan"}) {
    SCOPED_TRACE(name);
    auto got = DetectShots(file(name + ".mkv"), {.Threads = 2});
    ASSERT_TRUE(got.has_value()) << got.error().message;
    EXPECT_DOUBLE_EQ(got->Rate, 25);
    EXPECT_FALSE(got->Variable);
    const auto want = truth(name);
    ASSERT_EQ(got->Changes.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      const int64_t tolerance = want[i].second == "cut" ? 0 : 6;
      EXPECT_NEAR(got->Changes[i].Frame, want[i].first, tolerance) << i;
      EXPECT_EQ(got->Changes[i].Ms, got->Changes[i].Frame * 40);
    }
  }
}

TEST_F(Shots, AVariableRateFilmIsTimedByItsFrames) {
  // 50 frames at 25 fps, then 60 at 30 fps: the cut is at 2 s, frame 50.
  auto got = DetectShots(file("vfr.mkv"));
  ASSERT_TRUE(got.has_value()) << got.error().message;
  EXPECT_TRUE(got->Variable);
  ASSERT_EQ(got->Changes.size(), 1u);
  EXPECT_EQ(got->Changes[0], (shots::Change{50, 2000}));
  EXPECT_EQ(got->Frames, 110);
}

TEST_F(Shots, BadInputsAreErrors) {
  auto audio = DetectShots(file("audio-only.mka"));
  ASSERT_FALSE(audio.has_value());
  EXPECT_EQ(audio.error().message, file("audio-only.mka") + ": no video stream");
  auto cut = DetectShots(file("truncated.mkv"));
  ASSERT_FALSE(cut.has_value());
  EXPECT_TRUE(cut.error().message.starts_with(file("truncated.mkv") + ": truncated: the video ends at "))
      << cut.error().message;
  auto none = DetectShots(file("none.mkv"));
  ASSERT_FALSE(none.has_value());
  EXPECT_TRUE(none.error().message.starts_with("open " + file("none.mkv") + ": "));
  std::stop_source stop;
  stop.request_stop();
  auto cancelled = DetectShots(file("cut.mkv"), {.Stop = stop.get_token()});
  ASSERT_FALSE(cancelled.has_value());
  EXPECT_EQ(cancelled.error().message, file("cut.mkv") + ": shot detection cancelled");
}

// The decisions on scores alone: a flash, a step among large steps (motion), a fade.
TEST(FindChanges, DecidesFromTheScores) {
  ShotScores s;
  auto push = [&](float step, float back, float span) {
    s.Step.push_back(step);
    s.Back.push_back(back);
    s.Span.push_back(span);
  };
  for (int i = 0; i < 40; ++i) push(0.02f, 0.03f, 0.05f);
  push(0.9f, 0.9f, 0.1f);   // 40: a flash...
  push(0.9f, 0.03f, 0.1f);  // 41: ...back to the frame before it
  for (int i = 0; i < 40; ++i) push(0.02f, 0.03f, 0.05f);
  push(0.8f, 0.8f, 0.8f);  // 82: a cut
  for (int i = 0; i < 40; ++i) push(0.02f, 0.03f, i < 9 ? 0.8f : 0.05f);
  EXPECT_EQ(FindChanges(s), std::vector<int64_t>{82});
}

}  // namespace
}  // namespace lumora::media
