// The delivery formats' speed: writing a generated document of 100,000 cues as TTML (three
// profiles), SCC and EBU-STL (65,535, the most it holds), and reading each written file back; SubRip beside them as
// the measure. Bytes are those of the file written or read; items are cues, so the cue
// rates compare formats whose files differ in size.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "convert/convert.h"
#include "encode_loop.h"
#include "format/format.h"
#include "model/model.h"
#include "parser/parser.h"

namespace {

// Lines of Latin text that every one of the formats can hold (SCC's 32 columns, CEA-608's
// and ISO 6937's characters), a fifth in italics and a tenth at the top.
lumora::model::Document generate(int cues) {
  static const char* kWords[] = {"the", "night", "señor", "we", "could", "über", "never",
                                 "said", "café", "window", "again", "train", "l'eau"};
  std::mt19937 rng(11);
  lumora::model::Document d;
  d.Path = "/bench/doc.srt";
  d.Format = "srt";
  d.LineEnding = "LF";
  int64_t t = 1000;
  for (int i = 1; i <= cues; ++i) {
    std::string text;
    for (int l = 0, lines = 1 + static_cast<int>(rng() % 2); l < lines; ++l) {
      if (l > 0) text += '\n';
      size_t start = text.size(), target = 14 + rng() % 16;
      while (text.size() - start < target) {
        if (text.size() > start) text += ' ';
        text += kWords[rng() % std::size(kWords)];
      }
    }
    if (rng() % 5 == 0) text = "<i>" + text + "</i>";
    if (rng() % 10 == 0) text = "{\\an8}" + text;
    lumora::model::Entry e;
    e.Index = i;
    e.Start = t;
    e.End = t + 1500 + static_cast<int64_t>(rng() % 2500);
    t = e.End + 40 + static_cast<int64_t>(rng() % 800);
    e.Text = std::move(text);
    d.Entries.push_back(std::move(e));
  }
  return d;
}

// 100,000 cues; for EBU-STL, whose subtitle numbers are 16 bits and whose time codes end at
// 24 hours, the 65,535 it can hold, one every 1.3 s.
const lumora::model::Document& document(std::string_view target) {
  static const lumora::model::Document all = generate(100000);
  static const lumora::model::Document stl = [] {
    lumora::model::Document d = all;
    d.Entries.resize(65535);
    for (size_t i = 0; i < d.Entries.size(); ++i) {
      d.Entries[i].Start = static_cast<int64_t>(i) * 1300;
      d.Entries[i].End = d.Entries[i].Start + 1000;
    }
    return d;
  }();
  return target == "stl" ? stl : all;
}

void write(benchmark::State& state, const char* target) {
  const auto& d = document(target);
  RunEncode(state, target, d);
  state.SetItemsProcessed(static_cast<int64_t>(d.Entries.size()) * state.iterations());
}

void read(benchmark::State& state, const char* target) {
  const auto& d = document(target);
  auto bytes = lumora::convert::Encode(target, "UTF-8", "LF", false, d);
  if (!bytes) {
    state.SkipWithError(bytes.error().message.c_str());
    return;
  }
  std::string path = "bench." + std::string(lumora::format::Find(target)->Extensions.front());
  for (auto _ : state) {
    lumora::parser::Parsed p = lumora::parser::Parse(path, *bytes);
    if (!p.ok() || p.doc.Entries.size() != d.Entries.size()) {
      state.SkipWithError("the written file did not read back");
      return;
    }
    benchmark::DoNotOptimize(p);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes->size()) * state.iterations());
  state.SetItemsProcessed(static_cast<int64_t>(d.Entries.size()) * state.iterations());
}

}  // namespace

#define DELIVERY(name, target)                                                                   \
  BENCHMARK_CAPTURE(write, name, target)->Name("Write/" #name)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(read, name, target)->Name("Read/" #name)->Unit(benchmark::kMillisecond)

DELIVERY(srt, "srt");
DELIVERY(ttml, "ttml");
DELIVERY(ebu_tt_d, "ebu-tt-d");
DELIVERY(dfxp, "dfxp");
DELIVERY(scc, "scc");
DELIVERY(stl, "stl");

BENCHMARK_MAIN();
