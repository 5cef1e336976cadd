// Encoder delay: a tone that starts exactly 1 s into the sound must start 1 s into the
// decoded media in every container, whatever priming the encoder added (AAC's 1024 samples
// and its edit list in MP4, MP3's encoder delay in its LAME header, Opus's pre-skip).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "media/decode.h"
#include "media/media.h"
#include "media_corpus.h"

namespace lumora::media {
namespace {

namespace fs = std::filesystem;

class EncoderDelay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new std::string(fs::temp_directory_path() / ("lumora-delay-" + std::to_string(getpid())));
    fs::create_directories(*dir_);
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(*dir_, ec);
    delete dir_;
  }
  void SetUp() override {
    if (std::system("command -v ffmpeg >/dev/null") != 0) GTEST_SKIP() << "ffmpeg is not installed";
  }
  // 1 s of silence, then 1 s of a 1 kHz tone, then 0.5 s of silence, encoded with `codec`.
  static std::string make(const std::string& name, const std::string& codec) {
    std::string path = *dir_ + "/" + name;
    std::string cmd =
        "ffmpeg -nostdin -v error -y -f lavfi -i "
        "\"aevalsrc='if(between(t,1,2),0.5*sin(2*PI*1000*t),0)':s=48000:d=2.5\" " +
        codec + " " + path;
    return std::system(cmd.c_str()) == 0 ? path : "";
  }
  static std::string* dir_;
};
std::string* EncoderDelay::dir_ = nullptr;

// The media time, in ms, of the first decoded sample above half the tone's level.
double toneStart(const std::string& path) {
  auto source = detail::Source::Open(path, -1);
  if (!source) return NAN;
  double found = NAN;
  auto ok = (*source)->Run(
      [&](int64_t position, std::span<const float> samples) {
        for (size_t i = 0; i < samples.size(); ++i) {
          if (std::abs(samples[i]) > 0.25f) {
            found = 1000.0 * static_cast<double>(position + static_cast<int64_t>(i)) / kRate;
            return false;
          }
        }
        return true;
      },
      nullptr);
  return ok ? found : NAN;
}

TEST_F(EncoderDelay, TheToneStartsWhereItWasPutInEveryContainer) {
  struct Case {
    std::string name, codec;
  };
  const Case cases[] = {
      {"aac.mkv", "-c:a aac -b:a 96k"},
      {"aac.mp4", "-c:a aac -b:a 96k"},
      {"aac.m4a", "-c:a aac -b:a 96k -movflags +faststart"},
      {"adts.aac", "-c:a aac -b:a 96k"},
      {"lame.mp3", "-c:a libmp3lame -b:a 96k -ar 44100"},
      {"opus.opus", "-c:a libopus -b:a 64k"},
      {"opus.webm", "-c:a libopus -b:a 64k"},
      {"opus.mkv", "-c:a libopus -b:a 64k"},
      {"vorbis.ogg", "-c:a libvorbis"},
      {"flac.flac", "-c:a flac"},
      {"ac3.mka", "-c:a ac3"},
      {"ac3.mp4", "-c:a ac3"},
      {"aac.ts", "-c:a aac -b:a 96k"},  // MPEG-TS starts at 1.4 s: media time 0 is there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = make(c.name, c.codec);
    ASSERT_FALSE(path.empty()) << "ffmpeg could not make " << c.name;
    double at = toneStart(path);
    EXPECT_NEAR(at, 1000, 3);
  }
}

}  // namespace
}  // namespace lumora::media
