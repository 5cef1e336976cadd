// A test fixture around ffmpeg, for tests that hand it the files Lumora writes (or read the
// files it writes): a fresh folder per test, and ffmpeg's output of a file in another
// format. Skips the test when ffmpeg is not installed.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace lumora::convert {

// ffmpeg, when installed, reads the written file and writes it out as SRT.
class MediaToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "ffmpeg is not installed";
    }
    std::string tmpl = (std::filesystem::temp_directory_path() / "lumora-ffmpeg-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  // The SRT that ffmpeg makes of file, or "" with the failure recorded.
  std::string ffmpegSRT(const std::filesystem::path& file) { return ffmpegAs(file, "srt"); }

  // What ffmpeg makes of file in the output format `format` (written to standard output).
  std::string ffmpegAs(const std::filesystem::path& file, const std::string& format) {
    std::string cmd = "ffmpeg -nostdin -v error -i '" + file.string() + "' -f " + format + " - 2>'" +
                      (dir_ / "stderr").string() + "'";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (p == nullptr) return "";
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int status = ::pclose(p);
    std::ifstream err(dir_ / "stderr");
    std::string errText((std::istreambuf_iterator<char>(err)), {});
    EXPECT_EQ(status, 0) << errText;
    return out;
  }

  std::filesystem::path dir_;
};

}  // namespace lumora::convert
