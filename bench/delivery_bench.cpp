// Speed of each delivery repair on a generated document of many cues with the faults the
// repairs look for, under the netflix-adult profile.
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
using lumora::repair::Options;

// Cues with overlaps, one-frame and chainable gaps, short, fast and long cues, long and
// unbalanced lines, short two-line cues, sound descriptions, speaker labels, music lines,
// mojibake, markup and right-to-left text. tagged: every cue carries markup instead (the
// markup-safe passes of lineBreaks and hearingImpaired at their slowest).
Document generate(int64_t n, bool tagged = false) {
  static const char* const kTagged[] = {
      "<i>Line number of the test</i>\n<b>second line</b>",
      "<i>Where are you going, my friend? I have been looking for you all day long</i>",
      "<i>[door slams]</i> JOHN: <b>Caf\xC3\x83\xC2\xA9 again?</b>",
      "<i>- Who said that?</i>\n<i>- (laughs) Not me.</i>",
      "<i>\xE2\x99\xAA la la la \xE2\x99\xAA</i>",
      "<b>Short</b>\n<b>lines</b>",
      "{\\an8}A line that is far {\\i1}too long{\\i0} for any delivery profile\\Nok",
      "<u>\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D</u> \xD7\x92\xD7\x93\xD7\x95\xD7\x9C",
  };
  static const char* const kTexts[] = {
      "Line number of the test\nsecond line",
      "<i>Where are you going, my friend? I have been looking for you all day long</i>",
      "[door slams] JOHN: Caf\xC3\x83\xC2\xA9 again?",
      "- Who said that?\n- (laughs) Not me.",
      "\xE2\x99\xAA la la la \xE2\x99\xAA",
      "Short\nlines",
      "{\\an8}A line that is far too long for any delivery profile\\Nok",
      "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D \xD7\x92\xD7\x93\xD7\x95\xD7\x9C",
  };
  static const int64_t kGaps[] = {-300, 0, 42, 125, 459, 800};
  Document d;
  d.Path = "/tmp/bench.srt";
  d.Format = "srt";
  d.Encoding = "UTF-8";
  d.LineEnding = "LF";
  int64_t t = 1000;
  for (int64_t i = 0; i < n; ++i) {
    Entry e;
    e.Index = i + 1;
    e.Start = t;
    e.End = t + (i % 7 == 0 ? 400 : i % 11 == 0 ? 8000 : 1500);
    e.Text = (tagged ? kTagged : kTexts)[i % 8];
    t = e.End + kGaps[i % 6];
    d.Entries.push_back(std::move(e));
  }
  return d;
}

void run(benchmark::State& state, bool Options::*field, bool tagged = false) {
  const Document source = generate(state.range(0), tagged);
  Operation op;
  op.Kind = "repair";
  op.Profile = "netflix-adult";
  op.Repair.*field = true;
  RunApply(state, source, op);
}

void minGap(benchmark::State& s) { run(s, &Options::MinGap); }
void chaining(benchmark::State& s) { run(s, &Options::Chaining); }
void cueDurations(benchmark::State& s) { run(s, &Options::CueDurations); }
void lineBreaks(benchmark::State& s) { run(s, &Options::LineBreaks); }
void hearingImpaired(benchmark::State& s) { run(s, &Options::HearingImpaired); }
void mojibake(benchmark::State& s) { run(s, &Options::Mojibake); }
void lineBreaksTagged(benchmark::State& s) { run(s, &Options::LineBreaks, true); }
void hearingImpairedTagged(benchmark::State& s) { run(s, &Options::HearingImpaired, true); }

BENCHMARK(minGap)->Name("Delivery/minGap")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(chaining)->Name("Delivery/chaining")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(cueDurations)->Name("Delivery/cueDurations")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(lineBreaks)->Name("Delivery/lineBreaks")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(hearingImpaired)
    ->Name("Delivery/hearingImpaired")
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(mojibake)->Name("Delivery/mojibake")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(lineBreaksTagged)
    ->Name("Delivery/lineBreaks/tagged")
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(hearingImpairedTagged)
    ->Name("Delivery/hearingImpaired/tagged")
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
