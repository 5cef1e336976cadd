// The timing loop of the writer's benchmarks: each iteration encodes doc to target (UTF-8,
// LF, no mark); the bytes written per second are reported. A refusal skips the benchmark.
#pragma once

#include <benchmark/benchmark.h>

#include <string_view>

#include "convert/convert.h"
#include "model/model.h"

inline void RunEncode(benchmark::State& state, std::string_view target,
                      const lumora::model::Document& doc) {
  size_t bytes = 0;
  for (auto _ : state) {
    auto out = lumora::convert::Encode(target, "UTF-8", "LF", false, doc);
    if (!out) {
      state.SkipWithError(out.error().message.c_str());
      return;
    }
    bytes = out->size();
    benchmark::DoNotOptimize(out->data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
