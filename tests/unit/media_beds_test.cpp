// The speech track under beds that sound like speech: a crowd (reversed, pitch-shifted
// voices without pauses) or music (chords, a plucked melody, a beat) at about the level of
// the dialogue. The detector read either as speech throughout (41-50% of frames right on
// these 20 s files); judged against the pauses around each frame it gets 60-68% right.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "media/media.h"
#include "media_corpus.h"

namespace lumora::media {
namespace {

namespace fs = std::filesystem;

double accuracy(const std::vector<float>& speech, const std::string& srt) {
  std::vector<char> spoken(speech.size(), 0);
  for (auto [start, end] : testing::SrtTimes(srt))
    for (int64_t f = start / 10; f < end / 10 && f < int64_t(spoken.size()); f++) spoken[size_t(f)] = 1;
  size_t right = 0;
  for (size_t i = 0; i < speech.size(); i++) right += (speech[i] >= 0.5f) == bool(spoken[i]);
  return speech.empty() ? 0 : double(right) / double(speech.size());
}

TEST(SpeechUnderBeds, CrowdAndMusicDoNotReadAsSpeech) {
  if (!testing::HaveMediaTools()) GTEST_SKIP() << "ffmpeg, sox or espeak-ng is not installed";
  fs::path dir = fs::temp_directory_path() / ("lumora-beds-" + std::to_string(getpid()));
  struct Case {
    std::string bed;
    int seed;
  };
  for (const Case& c : {Case{"babble", 1}, Case{"babble", 5}, Case{"music", 1}, Case{"music", 5}}) {
    SCOPED_TRACE(c.bed + " seed " + std::to_string(c.seed));
    fs::path out = dir / (c.bed + std::to_string(c.seed));
    std::string cmd = (testing::SourceTree() / "scripts" / "media-corpus").string() + " " +
                      out.string() + " --seconds 20 --formats opus --bed " + c.bed +
                      " --seed " + std::to_string(c.seed) + " >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    auto a = Analyze((out / "speech-opus.opus").string());
    ASSERT_TRUE(a.has_value()) << a.error().message;
    EXPECT_GE(accuracy(SpeechFrames(*a), (out / "speech-opus.srt").string()), 0.57);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace lumora::media
