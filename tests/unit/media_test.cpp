#include "media/media.h"

#include <gtest/gtest.h>

#include "media_corpus.h"
#include "pipe_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <string>
#include <unistd.h>
#include <vector>

namespace lumora::media {
namespace {

namespace fs = std::filesystem;

constexpr int kSeconds = testing::kCorpusSeconds;

// Times are in milliseconds; frameAgreement takes the end as exclusive.
struct Cue {
  int64_t start, end;
};

// The generated corpus (media_corpus.h), made once per build tree.
class MediaReader : public ::testing::Test {
 protected:
  // Runs once, before the first SetUp, and returns at once when the corpus is already there.
  static void SetUpTestSuite() { testing::MakeMediaCorpus(); }

  // Missing tools skip the test, but with the tools present a missing corpus is a failure.
  // Skipping or failing here keeps the test body from running.
  void SetUp() override {
    if (!testing::HaveMediaTools()) GTEST_SKIP() << "ffmpeg, sox or espeak-ng is not installed: no media to read";
    ASSERT_TRUE(testing::MediaCorpusReady()) << "scripts/media-corpus failed";
  }

  static std::string file(const std::string& name) { return testing::CorpusFile(name); }

  void TearDown() override {
    if (!scratch_.empty()) fs::remove_all(scratch_);
  }
  // A fresh folder of this test's own, made on first use.
  std::string scratch() {
    if (scratch_.empty()) {
      std::string pattern = (fs::temp_directory_path() / "lumora-media-XXXXXX").string();
      scratch_ = ::mkdtemp(pattern.data());
    }
    return scratch_;
  }
  std::string scratch_;

  static std::vector<Cue> truth(const std::string& name) {
    std::vector<Cue> cues;
    for (auto [start, end] : testing::SrtTimes(file(name))) cues.push_back({start, end});
    return cues;
  }
};

// Share of frames where the speech track (at 0.5) agrees with the true phrases.
double frameAgreement(const std::vector<float>& speech, const std::vector<Cue>& cues) {
  std::vector<bool> spoken(speech.size());
  for (const Cue& c : cues)
    for (int64_t f = c.start / 10; f < c.end / 10 && f < int64_t(spoken.size()); f++) spoken[f] = true;
  // Silent frames count as agreement too, so a track that misses speech and one that invents it
  // both lose. The track must not be empty, as its size is the divisor.
  size_t agree = 0;
  for (size_t i = 0; i < speech.size(); i++) agree += (speech[i] >= 0.5f) == spoken[i];
  return double(agree) / double(speech.size());
}

// The speech track rises within 100 ms of the phrase's true start.
bool onsetNear(const std::vector<float>& speech, int64_t startMs) {
  // Looks for a crossing from below 0.5, not just for a high value, so speech already running does
  // not count as an onset. For a start of 1500 ms the frames are 140 to 160. The loop begins at 1
  // at the earliest because it reads the frame before.
  for (int64_t f = std::max<int64_t>(1, startMs / 10 - 10); f <= startMs / 10 + 10; f++)
    if (f < int64_t(speech.size()) && speech[f] >= 0.5f && speech[f - 1] < 0.5f) return true;
  return false;
}

// A failed ASSERT leaves only this helper; the calling test goes on.
void checkPeaks(const Analysis& a) {
  ASSERT_EQ(a.Peaks.size(), std::size(kPeakBucketsMs));
  size_t frames = a.Speech.size();
  for (size_t l = 0; l < a.Peaks.size(); l++) {
    const PeakLevel& p = a.Peaks[l];
    SCOPED_TRACE(p.BucketMs);
    EXPECT_EQ(p.BucketMs, kPeakBucketsMs[l]);
    // Frames per bucket. The expected count rounds up, so a last, partly filled bucket is kept: 10
    // frames at 4 per bucket make 3.
    size_t per = size_t(p.BucketMs / kFrameMs);
    ASSERT_EQ(p.Min.size(), (frames + per - 1) / per);
    ASSERT_EQ(p.Max.size(), p.Min.size());
    for (size_t j = 0; j < p.Min.size(); j++) {
      ASSERT_LE(p.Min[j], p.Max[j]) << j;
      ASSERT_GE(p.Min[j], -1.01f) << j;
      ASSERT_LE(p.Max[j], 1.01f) << j;
    }
  }
  // The coarsest level is the envelope of the finest.
  const PeakLevel &fine = a.Peaks.front(), &coarse = a.Peaks.back();
  // Exact comparison of floats works here, since the largest of the bucket maxima is the same
  // sample value at both levels.
  EXPECT_EQ(*std::max_element(fine.Max.begin(), fine.Max.end()),
            *std::max_element(coarse.Max.begin(), coarse.Max.end()));
  EXPECT_GT(*std::max_element(fine.Max.begin(), fine.Max.end()), 0.1f);  // speech is loud
}

TEST_F(MediaReader, ReadsEveryContainer) {
  struct Case {
    std::string name, codec;
    bool video;
  } cases[] = {
      {"speech-mkv.mkv", "aac", true},    {"speech-mp4.mp4", "aac", true},
      {"speech-mp3.mp3", "mp3", false},   {"speech-opus.opus", "opus", false},
      {"speech-webm.webm", "opus", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> progress;
    auto a = Analyze(file(c.name), {.Progress = [&](double f) { progress.push_back(f); }});
    ASSERT_TRUE(a) << a.error().message;
    EXPECT_EQ(a->Path, file(c.name));
    EXPECT_EQ(a->Audio.Codec, c.codec);
    EXPECT_EQ(a->Audio.Channels, 2);
    EXPECT_EQ(a->AudioStreams, std::vector<StreamInfo>{a->Audio});
    EXPECT_EQ(a->HasVideo, c.video);
    // The length may be off by 100 ms because codecs pad the audio, but the next check is exact:
    // the reported duration is a whole number of frames.
    EXPECT_NEAR(double(a->DurationMs), kSeconds * 1000.0, 100.0);
    EXPECT_EQ(int64_t(a->Speech.size()) * kFrameMs, a->DurationMs);
    EXPECT_EQ(SpeechFrames(*a), a->Speech);

    // Each media file has its own truth file: "speech-mkv.mkv" goes with "speech-mkv.srt".
    std::string srt = c.name.substr(0, c.name.rfind('.')) + ".srt";
    auto cues = truth(srt);
    ASSERT_GE(cues.size(), 2u);
    EXPECT_GE(frameAgreement(a->Speech, cues), 0.9);
    for (const Cue& cue : cues) EXPECT_TRUE(onsetNear(a->Speech, cue.start)) << cue.start;
    checkPeaks(*a);

    ASSERT_FALSE(progress.empty());
    // Progress may repeat a value but not fall, and must finish on exactly 1.0.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 1.0);
  }
}

TEST_F(MediaReader, RefusesWhatItCannotRead) {
  std::string notMedia = (testing::SourceTree() / "README.md").string();
  // An MKV whose header is cut short by garbage.
  std::string corrupt = (fs::path(scratch()) / "corrupt.mkv").string();
  {
    std::ifstream in(file("speech-mkv.mkv"), std::ios::binary);
    std::string head(40, '\0');
    in.read(head.data(), 40);
    std::string garbage(20000, '\0');
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 2654435761u) >> 13);
    std::ofstream(corrupt, std::ios::binary) << head << garbage;
  }
  struct Case {
    std::string name, path;
    int stream;
    std::string want;  // the message, or its start when it ends in "..."
  } cases[] = {
      {"no audio stream", file("video-only.mkv"), -1, file("video-only.mkv") + ": no audio stream"},
      {"stream is not audio", file("speech-mkv.mkv"), 0,
       file("speech-mkv.mkv") + ": no audio stream with index 0"},
      {"no such stream", file("speech-mkv.mkv"), 7,
       file("speech-mkv.mkv") + ": no audio stream with index 7"},
      {"truncated", file("truncated.mkv"), -1, file("truncated.mkv") + ": truncated: the audio ends at ..."},
      {"missing", file("nothing.mkv"), -1, "open " + file("nothing.mkv") + ": No such file or directory"},
      {"not media", notMedia, -1, notMedia + ": cannot be read as media: Invalid data found when processing input"},
      {"a corrupt MKV", corrupt, -1, corrupt + ": cannot be read as media: ..."},
      {"a folder", scratch_, -1, "open " + scratch_ + ": a folder, not a media file"},
      {"a device", "/dev/null", -1, "open /dev/null: a character device, not a media file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = Analyze(c.path, {.StreamIndex = c.stream});
    ASSERT_FALSE(a);
    if (c.want.ends_with("..."))
      EXPECT_TRUE(a.error().message.starts_with(c.want.substr(0, c.want.size() - 3))) << a.error().message;
    else
      EXPECT_EQ(a.error().message, c.want);
  }
}

// A video that runs on after its audio is not truncated audio: the audio is read to its own
// end, in one part or two. Its speech is the film's own.
TEST_F(MediaReader, VideoLongerThanItsAudioIsRead) {
  std::string film = (fs::path(scratch()) / "long-video.mkv").string();
  std::string make = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=64x36:rate=5:duration=" +
                     std::to_string(kSeconds + 8) + " -i '" + file("speech-mkv.mkv") +
                     "' -map 0:v -map 1:a -c:v libx264 -preset ultrafast -c:a copy '" + film + "'";
  ASSERT_EQ(std::system(make.c_str()), 0);
  auto whole = Analyze(file("speech-mkv.mkv"), {.Parts = 1});
  ASSERT_TRUE(whole) << whole.error().message;
  for (int parts : {1, 2}) {
    SCOPED_TRACE(parts);
    auto a = Analyze(film, {.Parts = parts, .SplitFromMs = 1000});
    ASSERT_TRUE(a) << a.error().message;
    EXPECT_TRUE(a->HasVideo);
    EXPECT_NEAR(double(a->DurationMs), double(whole->DurationMs), 50.0);
  }
}

TEST_F(MediaReader, SilenceHasNoSpeech) {
  auto a = Analyze(file("silence.mka"));
  ASSERT_TRUE(a) << a.error().message;
  EXPECT_FALSE(a->HasVideo);
  // This file has its own length of ten seconds, apart from kSeconds.
  EXPECT_NEAR(double(a->DurationMs), 10000.0, 100.0);
  EXPECT_LT(*std::max_element(a->Speech.begin(), a->Speech.end()), 0.5f);
}

// The stop is requested from inside the first progress call, so the analysis is already under way,
// with one part and with two. The last case hands over a token that is stopped before the start
// and expects the same error.
TEST_F(MediaReader, StopsWhenCancelled) {
  for (int parts : {1, 2}) {
    SCOPED_TRACE(parts);
    std::stop_source stop;
    int calls = 0;
    auto a = Analyze(file("speech-mkv.mkv"), {.Parts = parts,
                                             .SplitFromMs = 1000,
                                             .Progress = [&](double) { calls++, stop.request_stop(); },
                                             .Stop = stop.get_token()});
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error().message, file("speech-mkv.mkv") + ": analysis cancelled");
    EXPECT_EQ(calls, 1);  // nothing more is reported once stopped
  }
  std::stop_source before;
  before.request_stop();
  auto a = Analyze(file("speech-mp4.mp4"), {.Stop = before.get_token()});
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error().message, file("speech-mp4.mp4") + ": analysis cancelled");
}

// A named pipe named directly is read as it comes, once; waiting for its writer or its data
// ends at once when the analysis is stopped.
TEST_F(MediaReader, ReadsANamedPipeAndStopsWaitingOnIt) {
  std::string pipe = (fs::path(scratch()) / "film.mkv").string();
  std::ifstream in(file("speech-mkv.mkv"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  {
    testing::PipeWriter writer(pipe);
    std::thread feed([&] {
      if (writer.Attach()) writer.Write(bytes);
      writer.Close();
    });
    auto a = Analyze(pipe);
    feed.join();
    auto whole = Analyze(file("speech-mkv.mkv"), {.Parts = 1});
    ASSERT_TRUE(a && whole) << (a ? whole.error().message : a.error().message);
    EXPECT_EQ(a->Speech, whole->Speech);
  }
  fs::remove(pipe);
  testing::PipeWriter silent(pipe);  // a writer that never writes
  std::stop_source stop;
  std::thread cancel([&] {
    ASSERT_TRUE(silent.Attach());
    stop.request_stop();  // the analysis is at the pipe, waiting for data
  });
  auto a = Analyze(pipe, {.Stop = stop.get_token()});
  cancel.join();
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error().message, pipe + ": analysis cancelled");
}

// Decoding in two halves gives the same frames as one pass: the second half starts early
// enough for its detector to settle, and the halves meet at one frame.
TEST_F(MediaReader, HalvesJoinSeamlessly) {
  for (std::string name : {"speech-mkv.mkv", "speech-mp4.mp4", "speech-webm.webm", "speech-opus.opus"}) {
    SCOPED_TRACE(name);
    auto one = Analyze(file(name), {.Parts = 1});
    auto two = Analyze(file(name), {.Parts = 2, .SplitFromMs = 1000});
    ASSERT_TRUE(one && two);
    // Equal sizes are required before the loop below indexes both tracks.
    ASSERT_EQ(one->Speech.size(), two->Speech.size());
    size_t differ = 0;
    for (size_t i = 0; i < one->Speech.size(); i++)
      differ += (one->Speech[i] >= 0.5f) != (two->Speech[i] >= 0.5f);
    // Compares decisions at 0.5 rather than raw values, and lets three frames flip.
    EXPECT_LE(differ, 3u);
    // WebM stamps packets in whole milliseconds, so a peak near a frame's edge may fall
    // into the neighbouring frame; each peak must be found within one frame of itself.
    const auto &a = one->Peaks[0].Max, &b = two->Peaks[0].Max;
    // Checks one direction only: x[i] may not exceed the largest of y[i] and its neighbours by
    // more than 0.05. The loop below calls it both ways, so a peak missing from either result is
    // counted.
    auto near = [](const std::vector<float>& x, const std::vector<float>& y, size_t i) {
      float m = y[i];
      if (i > 0) m = std::max(m, y[i - 1]);
      if (i + 1 < y.size()) m = std::max(m, y[i + 1]);
      return x[i] <= m + 0.05f;
    };
    size_t far = 0;
    for (size_t i = 0; i < a.size(); i++) far += !near(a, b, i) || !near(b, a, i);
    EXPECT_LE(far, 2u);  // the decoder's first frame after the seek
  }
}

}  // namespace
}  // namespace lumora::media
