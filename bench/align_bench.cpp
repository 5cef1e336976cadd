// Alignment of subtitle cues to a speech track, on synthetic episodes (tests/unit's
// generator): per distortion, the share of cue starts within 100 ms of the truth, the median
// and 95th-percentile error and the time of one alignment; a mismatched pair (must come out
// unreliable); and the time for a 45-minute and a 2-hour track.
// Goals: >= 98% within 100 ms on every distortion, median error <= 30 ms, a 2-hour film
// (720,000 frames, ~1,500 cues) well under 2 s on one core.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "../tests/unit/sync_align_synth.h"
#include "sync/align.h"

namespace {

using lumora::sync::Align;
using lumora::sync::Options;
namespace synth = lumora::sync::synth;

constexpr int64_t kMinute = 60'000;

void report(benchmark::State& state, const synth::Episode& e,
            const lumora::sync::Alignment& a) {
  synth::Accuracy acc = synth::Measure(e, a.map);
  state.counters["cues"] = static_cast<double>(e.subtitle.size());
  state.counters["within100_pct"] = 100 * acc.within100;
  state.counters["median_ms"] = acc.median;
  state.counters["p95_ms"] = acc.p95;
  state.counters["confidence"] = a.confidence;
  state.counters["splits"] = static_cast<double>(a.map.splits.size());
  state.counters["reliable"] = a.reliable ? 1 : 0;
}

void run(benchmark::State& state, const synth::Episode& e, std::span<const float> speech,
         lumora::sync::Mode mode) {
  Options o;
  o.mode = mode;
  lumora::sync::Alignment last;
  for (auto _ : state) {
    auto found = Align(e.subtitle, speech, o);
    if (!found) {
      state.SkipWithError(found.error().message.c_str());
      return;
    }
    last = *found;
    benchmark::DoNotOptimize(last);
  }
  report(state, e, last);
}

void distortion(benchmark::State& state, const synth::Case& c) {
  synth::Episode e = synth::Make(7, 45 * kMinute, c.distortion, c.noise);
  run(state, e, e.speech, c.mode);
}

// Subtitles of one episode against the speech of another.
void mismatched(benchmark::State& state) {
  synth::Episode ours = synth::Make(21, 45 * kMinute, {0, 1, {}}, {0.05, 0.1, 200, false});
  synth::Episode other = synth::Make(121, 45 * kMinute, {0, 1, {}}, {0.05, 0.1, 200, false});
  run(state, ours, other.speech, lumora::sync::Mode::Auto);
}

// A whole film: 23.976 to 25 with an offset and two breaks, soft noisy speech.
void length(benchmark::State& state) {
  synth::Distortion d{-20'000, 24000.0 / 1001 / 25, {{0.3, 25'000}, {0.7, -10'000}}};
  synth::Episode e = synth::Make(9, state.range(0) * kMinute, d, {0.05, 0.1, 200, true});
  run(state, e, e.speech, lumora::sync::Mode::Auto);
}

}  // namespace

int main(int argc, char** argv) {
  for (const synth::Case& c : synth::Cases()) {
    benchmark::RegisterBenchmark(("BM_Align/" + c.name).c_str(), distortion, c)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("BM_AlignMismatched", mismatched)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_AlignMinutes", length)
      ->Arg(45)
      ->Arg(120)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
