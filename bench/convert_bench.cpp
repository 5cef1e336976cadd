// Writing speed: Encode of generated documents of 100,000 cues, each written in its own
// format (the usual save) as UTF-8 with LF; bytes processed are the output bytes.
// Also SRT converted to ASS, the heaviest markup conversion.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "convert/convert.h"
#include "encode_loop.h"
#include "model/model.h"

namespace {

using lumora::model::Document;
using lumora::model::Entry;
using lumora::model::FormatTime;

std::string cueText(std::mt19937& rng, bool ass) {
  static const char* kWords[] = {"the",   "night", "señor", "we",     "could", "über",
                                 "never", "said",  "café",  "window", "again", "train"};
  std::string text;
  int lines = 1 + static_cast<int>(rng() % 2);
  for (int l = 0; l < lines; ++l) {
    if (l > 0) text += '\n';
    size_t target = 20 + rng() % 26, start = text.size();
    while (text.size() - start < target) {
      if (text.size() > start) text += ' ';
      text += kWords[rng() % std::size(kWords)];
    }
  }
  if (rng() % 5 == 0) text = ass ? "{\\i1}" + text + "{\\i0}" : "<i>" + text + "</i>";
  return text;
}

// A document as the reader would leave it for a file of the given format.
Document generate(const std::string& format, int cues) {
  std::mt19937 rng(7);
  bool ass = format == "ass" || format == "ssa";
  Document d;
  d.Path = "/bench/doc." + format;
  d.Format = format;
  d.LineEnding = "LF";
  if (format == "vtt") d.Header = {"WEBVTT"};
  if (ass) {
    d.Header = {"[Script Info]", "ScriptType: v4.00+", "", "[Events]", ""};
    d.EventFormat = {ass && format == "ssa" ? "Marked" : "Layer", "Start", "End", "Style",
                     "Name", "MarginL", "MarginR", "MarginV", "Effect", "Text"};
  }
  int64_t t = 1000;
  for (int i = 1; i <= cues; ++i) {
    Entry e;
    e.Index = i;
    e.Start = t;
    e.End = t + 800 + static_cast<int64_t>(rng() % 3000) / 10 * 10;
    t = e.End + 200;
    e.Text = cueText(rng, ass);
    if (format == "vtt") e.Fields = {"", ""};
    if (ass) {
      e.Fields = {format == "ssa" ? "Marked=0" : "0", FormatTime(e.Start, format),
                  FormatTime(e.End, format), "Default", "", "0", "0", "0", "", e.Text};
    }
    d.Entries.push_back(std::move(e));
  }
  return d;
}

void run(benchmark::State& state, const std::string& from, const std::string& to) {
  RunEncode(state, to, generate(from, static_cast<int>(state.range(0))));
}

void BM_EncodeSRT(benchmark::State& s) { run(s, "srt", "srt"); }
void BM_EncodeVTT(benchmark::State& s) { run(s, "vtt", "vtt"); }
void BM_EncodeASS(benchmark::State& s) { run(s, "ass", "ass"); }
void BM_EncodeSSA(benchmark::State& s) { run(s, "ssa", "ssa"); }
void BM_ConvertSRTToASS(benchmark::State& s) { run(s, "srt", "ass"); }

}  // namespace

BENCHMARK(BM_EncodeSRT)->Name("Encode/srt")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeVTT)->Name("Encode/vtt")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeASS)->Name("Encode/ass")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeSSA)->Name("Encode/ssa")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertSRTToASS)->Name("Encode/srt_to_ass")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
