// bench_shots [--threads=N] FILE...: each file's detected changes as one JSON object a line
// ({"file", "rate", "variable", "frames", "seconds", "changes": [frames]}); the benchmark's
// scripts compare them with the truth and with ffmpeg's scene score.
#include <chrono>
#include <cstdio>
#include <string>

#include "media/shots.h"
#include "text/json.h"

int main(int argc, char** argv) {
  int threads = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--threads=", 0) == 0) {
      threads = std::stoi(a.substr(10));
      continue;
    }
    auto t0 = std::chrono::steady_clock::now();
    auto cuts = lumora::media::DetectShots(a, {.Threads = threads});
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    lumora::text::Json j = lumora::text::Json::object();
    j["file"] = a;
    if (!cuts) {
      j["error"] = cuts.error().message;
    } else {
      j["rate"] = cuts->Rate;
      j["variable"] = cuts->Variable;
      j["frames"] = cuts->Frames;
      j["seconds"] = s;
      lumora::text::Json ch = lumora::text::Json::array();
      for (const auto& c : cuts->Changes) ch.push_back(c.Frame);
      j["changes"] = ch;
    }
    std::printf("%s\n", j.dump().c_str());
  }
  return 0;
}
