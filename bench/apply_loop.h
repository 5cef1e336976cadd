// The timing loop of the benchmarks of repair::Apply: each iteration applies op to a fresh
// copy of source, made (and the previous result freed) outside the timing.
#pragma once

#include <benchmark/benchmark.h>

#include "model/model.h"
#include "repair/apply.h"
#include "repair/operation.h"

inline void RunApply(benchmark::State& state, const lumora::model::Document& source,
                     const lumora::repair::Operation& op) {
  lumora::model::Document doc;
  for (auto _ : state) {
    state.PauseTiming();
    doc = source;
    state.ResumeTiming();
    auto lines = lumora::repair::Apply(doc, op);
    if (!lines) state.SkipWithError(lines.error().message.c_str());
    benchmark::DoNotOptimize(lines);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
