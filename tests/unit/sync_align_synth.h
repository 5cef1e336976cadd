// Synthetic episodes for the alignment's tests and benchmark: cues at random (seeded) times
// in media time, the speech track they make (with optional noise), and the same cues in
// subtitle time after a known distortion (offset, frame-rate scale, breaks).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "sync/align.h"

namespace lumora::sync::synth {

struct Break {
  double at = 0.5;  // share of the cues before it
  double jump = 0;  // ms the offset changes by: > 0 a break inserted in the media
};

struct Distortion {
  double offset = 0;  // media = subtitle * scale + offset, before any break
  double scale = 1;
  std::vector<Break> breaks;
};

struct Noise {
  double missed = 0;   // share of cues with no speech at all
  double extra = 0;    // chance of a burst of speech in each gap between cues
  int64_t jitter = 0;  // ms either way on each edge of speech
  bool soft = false;   // probabilities with pauses between words instead of hard 0/1
};

struct Episode {
  std::vector<Interval> media;     // each cue's true span in media time
  std::vector<Interval> subtitle;  // the same cues in subtitle time
  std::vector<float> speech;
};

inline int64_t uniform(std::mt19937_64& rng, int64_t lo, int64_t hi) {
  return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
}

inline bool chance(std::mt19937_64& rng, double p) {
  return std::uniform_real_distribution<double>(0, 1)(rng) < p;
}

// Cues of 0.8–4.5 s after gaps of 0.15–2.5 s (one in ten 3–15 s), from 70–90 s to the end.
inline std::vector<Interval> cues(std::mt19937_64& rng, int64_t lengthMs) {
  std::vector<Interval> out;
  for (int64_t t = uniform(rng, 70'000, 90'000); t < lengthMs - 10'000;) {
    int64_t end = t + uniform(rng, 800, 4500);
    out.push_back({t, end});
    t = end + (chance(rng, 0.1) ? uniform(rng, 3000, 15'000) : uniform(rng, 150, 2500));
  }
  return out;
}

// Inserted breaks push the later cues on in media time; removed ones leave the media alone.
// Subtitle times then follow from each cue's offset.
inline void distort(Episode& e, const Distortion& d) {
  std::vector<double> offsets(e.media.size(), d.offset);
  for (const Break& b : d.breaks) {
    auto from = static_cast<size_t>(b.at * static_cast<double>(e.media.size()));
    for (size_t i = from; i < e.media.size(); ++i) {
      offsets[i] += b.jump;
      if (b.jump > 0) e.media[i].start += std::llround(b.jump), e.media[i].end += std::llround(b.jump);
    }
  }
  for (size_t i = 0; i < e.media.size(); ++i) {
    auto sub = [&](int64_t t) {
      return std::llround((static_cast<double>(t) - offsets[i]) / d.scale);
    };
    e.subtitle.push_back({sub(e.media[i].start), sub(e.media[i].end)});
  }
}

inline int64_t jittered(std::mt19937_64& rng, int64_t t, int64_t jitter) {
  return jitter > 0 ? t + uniform(rng, -jitter, jitter) : t;
}

// Speech where the cues are, with the noise asked for.
inline std::vector<float> speechOf(std::mt19937_64& rng, const std::vector<Interval>& media,
                                   int64_t lengthMs, const Noise& n) {
  std::vector<Interval> spoken;
  for (size_t i = 0; i < media.size(); ++i) {
    if (!chance(rng, n.missed)) {
      int64_t a = jittered(rng, media[i].start, n.jitter);
      spoken.push_back({a, std::max(a + 100, jittered(rng, media[i].end, n.jitter))});
    }
    int64_t gap = i + 1 < media.size() ? media[i + 1].start - media[i].end : 0;
    if (gap > 1000 && chance(rng, n.extra)) {
      int64_t a = media[i].end + uniform(rng, 200, gap / 2);
      spoken.push_back({a, std::min(a + uniform(rng, 200, 1500), media[i + 1].start - 200)});
    }
  }
  std::vector<float> track = Rasterise(spoken);
  track.resize(static_cast<size_t>(lengthMs / kFrameMs), 0.0f);  // silence to the media's end
  if (n.soft) {
    std::uniform_real_distribution<float> u(0, 1);
    for (size_t i = 0; i < track.size(); ++i) {
      if (track[i] > 0 && chance(rng, 0.01)) {  // a pause between words of 50–300 ms
        size_t to = std::min(track.size(), i + static_cast<size_t>(uniform(rng, 5, 30)));
        for (; i < to; ++i) track[i] = 0.3f * u(rng);
      } else {
        track[i] = track[i] > 0 ? 0.6f + 0.4f * u(rng) : 0.3f * u(rng);
      }
    }
  }
  return track;
}

inline Episode Make(uint64_t seed, int64_t lengthMs, const Distortion& d, const Noise& n) {
  std::mt19937_64 rng(seed);
  Episode e;
  e.media = cues(rng, lengthMs);
  distort(e, d);
  int64_t end = std::max(lengthMs, e.media.back().end + 10'000);
  e.speech = speechOf(rng, e.media, end, n);
  return e;
}

struct Case {
  std::string name;
  Distortion distortion;  // offset, scale, breaks (share of cues before, jump)
  Noise noise;
  Mode mode;
};

// The distortions every alignment must undo, each on a 45-minute episode.
inline std::vector<Case> Cases() {
  constexpr double kPal = 25.0, kNtscFilm = 24000.0 / 1001, kNtsc = 30000.0 / 1001;
  //                 missed extra jitter soft
  const Noise clean{0, 0, 0, false};
  const Noise noisy{0.05, 0.1, 200, false};
  const Noise soft{0.05, 0.1, 200, true};
  const Mode kAuto = Mode::Auto;
  return {
      {"clean", {0, 1, {}}, clean, kAuto},
      {"clean noisy", {0, 1, {}}, noisy, kAuto},
      {"clean soft", {0, 1, {}}, soft, kAuto},
      {"offset +2 s", {2000, 1, {}}, noisy, kAuto},
      {"offset -2 s", {-2000, 1, {}}, noisy, kAuto},
      {"offset +60 s", {60'000, 1, {}}, noisy, kAuto},
      {"offset -60 s", {-60'000, 1, {}}, soft, kAuto},
      {"offset -37.21 s, offset mode", {-37'210, 1, {}}, noisy, Mode::Offset},
      {"offset +12.345 s, linear mode", {12'345, 1, {}}, noisy, Mode::Linear},
      {"25 to 23.976", {0, kPal / kNtscFilm, {}}, noisy, kAuto},
      {"23.976 to 25", {0, kNtscFilm / kPal, {}}, noisy, kAuto},
      {"29.97 to 24 and +8 s", {8000, kNtsc / 24, {}}, noisy, kAuto},
      {"24 to 25 and -45 s, linear mode", {-45'000, 24 / kPal, {}}, soft, Mode::Linear},
      {"one break inserted", {0, 1, {{0.4, 20'000}}}, noisy, kAuto},
      {"one break removed", {3000, 1, {{0.6, -15'000}}}, noisy, kAuto},
      {"two breaks", {-5000, 1, {{0.3, 30'000}, {0.7, -12'000}}}, noisy, kAuto},
      // Small jumps of either sign drift like 23.976 to 24 when fitted as a line.
      {"two small breaks, back and forth", {0, 1, {{1.0 / 3, -3000}, {2.0 / 3, 2000}}}, noisy,
       kAuto},
      {"23.976 to 25, offset and a break", {4000, kNtscFilm / kPal, {{0.5, 9000}}}, noisy, kAuto},
      {"25 to 29.97 with two breaks, soft track",
       {-20'000, kPal / kNtsc, {{0.35, 6000}, {0.65, 40'000}}}, soft, kAuto},
  };
}

struct Accuracy {
  double within100 = 0;  // share of cue starts within 100 ms of the truth
  double median = 0;     // ms
  double p95 = 0;        // ms
};

inline Accuracy Measure(const Episode& e, const Map& map) {
  std::vector<double> errors;
  for (size_t i = 0; i < e.subtitle.size(); ++i) {
    double at = MapTime(map, static_cast<double>(e.subtitle[i].start));
    errors.push_back(std::abs(at - static_cast<double>(e.media[i].start)));
  }
  std::ranges::sort(errors);
  Accuracy a;
  auto within = std::ranges::count_if(errors, [](double x) { return x <= 100; });
  a.within100 = static_cast<double>(within) / static_cast<double>(errors.size());
  a.median = errors[errors.size() / 2];
  a.p95 = errors[errors.size() * 95 / 100];
  return a;
}

}  // namespace lumora::sync::synth
