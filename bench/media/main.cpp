// bench_media FILE [--truth SRT] [--parts N] [--detector spectral|webrtcN] [--threshold T]
//             [--dump FILE (the speech track, one value a line)]
// Analyses FILE once and prints one line: wall and CPU time, peak memory (getrusage
// maxrss of this process, so run one file per process), the time per step, and, given the
// true speech times as an SRT, the speech track's frame accuracy (threshold T, default 0.5),
// missed and false speech frames, and the median and worst error of each phrase's onset.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "media/media.h"
#ifdef LUMORA_WEBRTC_VAD
#include "webrtc_vad.h"
#endif

namespace {

using namespace lumora;

struct Cue {
  int64_t start, end;  // ms
};

int64_t parseTime(const std::string& s) {
  int h, m, sec, ms;
  if (std::sscanf(s.c_str(), "%d:%d:%d,%d", &h, &m, &sec, &ms) != 4) return -1;
  return ((h * 60LL + m) * 60 + sec) * 1000 + ms;
}

std::vector<Cue> readSrt(const std::string& path) {
  std::ifstream in(path);
  std::vector<Cue> cues;
  for (std::string line; std::getline(in, line);) {
    auto arrow = line.find(" --> ");
    if (arrow == std::string::npos) continue;
    cues.push_back({parseTime(line.substr(0, arrow)), parseTime(line.substr(arrow + 5))});
  }
  return cues;
}

double cpuSeconds(const rusage& u) {
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Frame accuracy, missed and false frames, and onset errors against the truth.
void score(const std::vector<float>& speech, const std::vector<Cue>& cues, float threshold) {
  std::vector<char> truth(speech.size(), 0);
  for (const Cue& c : cues)
    for (int64_t f = c.start / 10; f < c.end / 10 && f < int64_t(truth.size()); f++) truth[f] = 1;
  size_t right = 0, missed = 0, wrong = 0, spoken = 0;
  for (size_t i = 0; i < speech.size(); i++) {
    bool said = speech[i] >= threshold;
    spoken += truth[i];
    if (said == bool(truth[i])) right++;
    else if (truth[i]) missed++;
    else wrong++;
  }
  std::vector<int64_t> onset;
  for (const Cue& c : cues) {
    int64_t best = 1000;  // the nearest rising edge within 1 s
    for (int64_t f = std::max<int64_t>(1, c.start / 10 - 100);
         f < std::min<int64_t>(int64_t(speech.size()), c.start / 10 + 100); f++)
      if (speech[f] >= threshold && speech[f - 1] < threshold)
        best = std::min(best, std::abs(f * 10 - c.start));
    onset.push_back(best);
  }
  std::sort(onset.begin(), onset.end());
  double n = double(speech.size());
  std::printf(" accuracy %.2f%% missed %.2f%% of speech false %.2f%% of frames onset median %lld ms p95 %lld ms",
              100.0 * double(right) / n, spoken ? 100.0 * double(missed) / double(spoken) : 0.0,
              100.0 * double(wrong) / n, onset.empty() ? 0LL : (long long)onset[onset.size() / 2],
              onset.empty() ? 0LL : (long long)onset[onset.size() * 95 / 100]);
}

}  // namespace

int main(int argc, char** argv) {
  std::string file, truth, dump, detector = "spectral";
  media::Options o;
  float threshold = 0.5f;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--truth" && i + 1 < argc) truth = argv[++i];
    else if (a == "--parts" && i + 1 < argc) o.Parts = std::atoi(argv[++i]);
    else if (a == "--detector" && i + 1 < argc) detector = argv[++i];
    else if (a == "--threshold" && i + 1 < argc) threshold = std::strtof(argv[++i], nullptr);
    else if (a == "--dump" && i + 1 < argc) dump = argv[++i];
    else file = a;
  }
  if (file.empty()) {
    std::fprintf(stderr, "usage: bench_media FILE [--truth SRT] [--parts N] [--detector spectral|webrtc0..3]\n");
    return 2;
  }
#ifdef LUMORA_WEBRTC_VAD
  if (detector.starts_with("webrtc")) {
    int likelihood = detector.size() > 6 ? detector[6] - '0' : 2;
    o.Detector = [likelihood] { return bench::MakeWebRtcDetector(likelihood); };
  }
#endif
  if (detector != "spectral" && !o.Detector) {
    std::fprintf(stderr, "bench_media: detector %s is not built in\n", detector.c_str());
    return 2;
  }
  media::Timing t;
  auto start = std::chrono::steady_clock::now();
  auto a = media::Analyze(file, o, &t);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!a) {
    std::printf("%s: %s\n", file.c_str(), a.error().message.c_str());
    return 1;
  }
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  std::printf("%s: %s %.1f s of %s, detector %s, parts %d: wall %.3f s cpu %.3f s peak %.1f MiB"
              " | demux %.3f decode %.3f resample %.3f detect %.3f s",
              file.c_str(), a->HasVideo ? "video with" : "audio", double(a->DurationMs) / 1000,
              a->Audio.Codec.c_str(), detector.c_str(), o.Parts, wall, cpuSeconds(u),
              double(u.ru_maxrss) / 1024, t.DemuxSeconds, t.DecodeSeconds, t.ResampleSeconds,
              t.DetectSeconds);
  if (!dump.empty()) {
    std::ofstream out(dump);
    for (float v : a->Speech) out << v << '\n';
  }
  if (!truth.empty()) score(media::SpeechFrames(*a), readSrt(truth), threshold);
  std::printf("\n");
  return 0;
}
