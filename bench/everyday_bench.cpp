// The everyday formats and the code pages: each writer and reader over 100,000 cues against
// the SRT writer and reader of the same cues (bytes per second is the comparison), and
// reading a file in a legacy code page with the detection against the same file whose name's
// tag settles the code page (Western: no detection at all) and against its UTF-8 twin.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "convert/convert.h"
#include "encode_loop.h"
#include "parser/parser.h"
#include "text/charsets.h"
#include "text/format.h"

namespace {

using lumora::model::Document;

// One or two lines of 20-45 characters from words of the language, some italic.
Document document(int cues, const std::vector<std::string>& words) {
  std::mt19937 rng(7);
  Document d;
  d.Format = "srt";
  int64_t t = 1000;
  for (int i = 1; i <= cues; ++i) {
    std::string text;
    int lines = 1 + static_cast<int>(rng() % 2);
    for (int l = 0; l < lines; ++l) {
      if (l > 0) text += "\n";
      size_t target = 20 + rng() % 26, start = text.size();
      while (text.size() - start < target) {
        if (text.size() > start) text += ' ';
        text += words[rng() % words.size()];
      }
    }
    if (rng() % 5 == 0) text = "<i>" + text + "</i>";
    int64_t end = t + 1200 + static_cast<int64_t>(rng() % 3000);
    // Times on whole frames at 25 fps and whole tenths where a format keeps no more.
    lumora::model::Entry e;
    e.Index = i;
    e.Start = t / 100 * 100;
    e.End = end / 100 * 100;
    e.Text = text;
    d.Entries.push_back(std::move(e));
    t = end + 200;
  }
  return d;
}

const std::vector<std::string> kWestern = {"the", "night", "señor", "we", "could", "über", "never", "said",
                                           "café", "window", "again", "train", "¿listo?", "morning",
                                           "naïve", "hold", "it", "déjà", "vu", "straße"};
const std::vector<std::string> kRussian = {"ночь", "мы", "могли", "никогда", "сказал", "окно", "снова",
                                           "поезд", "утро", "держи", "это", "кафе", "да", "нет"};

struct Corpus {
  Document doc = document(100000, kWestern);
};
const Corpus& corpus() {
  static Corpus c;
  return c;
}

const char* extensionOf(const std::string& f) {
  if (f == "microdvd") return "sub";
  if (f == "subviewer") return "sub";
  if (f == "mpl2") return "txt";
  if (f == "sami") return "smi";
  return f.c_str();
}

void writeFormat(benchmark::State& state, const std::string& format) {
  RunEncode(state, format, corpus().doc);
}

void readFormat(benchmark::State& state, const std::string& format) {
  auto out = lumora::convert::Encode(format, "UTF-8", "LF", false, corpus().doc);
  std::string path = std::string("bench.") + extensionOf(format);
  for (auto _ : state) {
    auto p = lumora::parser::Parse(path, *out);
    if (!p.ok() || p.doc.Entries.size() != 100000) state.SkipWithError("did not read back");
    benchmark::DoNotOptimize(p);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out->size()));
}

// A transcript of 100,000 timed words cut into cues.
void readTranscript(benchmark::State& state) {
  std::string json = "{\"segments\": [";
  int64_t t = 0;
  std::mt19937 rng(7);
  for (int s = 0; s < 10000; ++s) {
    json += s ? ", " : "";
    json += "{\"start\": " + lumora::text::FormatFloat(t / 1000.0) + ", \"text\": \"x\", \"words\": [";
    for (int w = 0; w < 10; ++w) {
      const std::string& word = kWestern[rng() % kWestern.size()];
      int64_t end = t + 60 * static_cast<int64_t>(word.size()) + 40;
      json += std::string(w ? ", " : "") + "{\"word\": \" " + word + (w == 9 ? "." : "") + "\", \"start\": " +
              lumora::text::FormatFloat(t / 1000.0) + ", \"end\": " + lumora::text::FormatFloat(end / 1000.0) + "}";
      t = end + 90;
    }
    json += "]}";
  }
  json += "]}";
  for (auto _ : state) {
    auto p = lumora::parser::Parse("bench.json", json);
    if (!p.ok()) state.SkipWithError("did not read");
    benchmark::DoNotOptimize(p);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}

// An SRT of 100,000 cues in a code page, read under path.
void readCodePage(benchmark::State& state, const std::string& codePage, const std::string& path) {
  bool russian = codePage == "Windows-1251" || path.find(".ru.") != std::string::npos;
  static const Document western = document(100000, kWestern), cyrillic = document(100000, kRussian);
  auto utf8 = lumora::convert::Encode("srt", "UTF-8", "LF", false, russian ? cyrillic : western);
  std::string bytes = codePage == "UTF-8" ? *utf8 : *lumora::text::EncodeCodePage(*utf8, *lumora::text::FindCodePage(codePage));
  for (auto _ : state) {
    auto p = lumora::parser::Parse(path, bytes);
    if (!p.ok() || p.doc.Entries.size() != 100000) state.SkipWithError("did not read back");
    benchmark::DoNotOptimize(p);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  for (const char* f : {"srt", "sbv", "microdvd", "mpl2", "subviewer", "lrc", "sami"}) {
    benchmark::RegisterBenchmark((std::string("Write/") + f).c_str(), writeFormat, std::string(f))->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("Read/") + f).c_str(), readFormat, std::string(f))->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("Read/transcript", readTranscript)->Unit(benchmark::kMillisecond);
  struct CP {
    const char* name;
    const char* codePage;
    const char* path;
  } cps[] = {
      {"CodePage/western-utf8", "UTF-8", "bench.srt"},
      {"CodePage/western-1252-tagged", "Windows-1252", "bench.en.srt"},
      {"CodePage/western-1252-detected", "Windows-1252", "bench.srt"},
      {"CodePage/russian-utf8", "UTF-8", "bench.ru.srt"},
      {"CodePage/russian-1251-tagged", "Windows-1251", "bench.ru.srt"},
      {"CodePage/russian-1251-detected", "Windows-1251", "bench.srt"},
  };
  for (const CP& c : cps) {
    benchmark::RegisterBenchmark(c.name, readCodePage, std::string(c.codePage), std::string(c.path))
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
