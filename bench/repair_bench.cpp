// Speed of whole-document operations on generated files of many cues.
// Goal: each under 100 ms for 100,000 entries.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "apply_loop.h"
#include "model/model.h"
#include "repair/apply.h"
#include "repair/operation.h"

namespace {

using lumora::model::Document;
using lumora::model::Entry;
using lumora::repair::Operation;

// An SRT document with the faults the repairs look for: doubled spaces, unclosed tags,
// empty cues, repeats, cues out of order and cues without an end.
Document generate(int64_t n) {
  Document d;
  d.Path = "/tmp/bench.srt";
  d.Format = "srt";
  d.Encoding = "Windows-1252 (assumed)";
  d.LineEnding = "LF";
  d.BOM = true;
  for (int64_t i = 0; i < n; ++i) {
    Entry e;
    e.Index = i + 1;
    e.Start = (i % 97 == 0 ? i - 1 : i) * 2000 + 1000;
    e.End = i % 53 == 0 ? e.Start : e.Start + 1500;
    switch (i % 5) {
      case 0:
        e.Text = "Line number " + std::to_string(i) + " of the  test\nsecond line";
        break;
      case 1:
        e.Text = "<i>Where are you going,  my friend?</i>";
        break;
      case 2:
        e.Text = "<b>unclosed bold and   wide spacing";
        break;
      case 3:
        e.Text = i % 3 == 0 ? "<i></i>" : "- Who said that?\n- Not me.";
        break;
      default:
        e.Text = "Line number " + std::to_string(i - 4) + " of the  test\nsecond line";
    }
    d.Entries.push_back(std::move(e));
  }
  return d;
}

void run(benchmark::State& state, const Operation& op) {
  RunApply(state, generate(state.range(0)), op);
}

void offset(benchmark::State& state) {
  Operation op;
  op.Kind = "offset";
  op.Offset = 1500.5;
  run(state, op);
}

void repairAll(benchmark::State& state) {
  Operation op;
  op.Kind = "repair";
  op.Repair = {true, true, true, true, true, true, true, true, true, true};
  run(state, op);
}

void replaceRegex(benchmark::State& state) {
  Operation op;
  op.Kind = "replace";
  op.Find = "(\\w+) (\\w+)";
  op.Replace = "$2 $1";
  op.Regex = true;
  run(state, op);
}

BENCHMARK(offset)->Name("Apply/offset")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(repairAll)->Name("Apply/repair")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(replaceRegex)->Name("Apply/replace-regex")->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
