// Reading speed: Parse on generated files of 10,000 and 100,000 cues in each format, and
// Open (reading from disk, then parsing) on the SRT file of 100,000 cues.
// Also a driver for measuring peak memory of Open (by itself or with /usr/bin/time -v):
//   bench_parser --generate FORMAT CUES FILE   writes a generated file
//   bench_parser --open FILE                   reads it once and prints the cue count and the
//                                              peak of live heap bytes against the file's size
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>

// Live heap bytes through operator new and delete, and their peak; counted only by the
// --open driver, so the timed benchmarks pay one untaken branch per allocation.
namespace heap {
bool counting = false;
int64_t live = 0, peak = 0;

void* allocate(size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  if (counting) {
    live += static_cast<int64_t>(malloc_usable_size(p));
    peak = std::max(peak, live);
  }
  return p;
}

void release(void* p) {
  if (p == nullptr) return;
  if (counting) live -= static_cast<int64_t>(malloc_usable_size(p));
  std::free(p);
}
}  // namespace heap

void* operator new(size_t n) { return heap::allocate(n); }
void* operator new[](size_t n) { return heap::allocate(n); }
void operator delete(void* p) noexcept { heap::release(p); }
void operator delete[](void* p) noexcept { heap::release(p); }
void operator delete(void* p, size_t) noexcept { heap::release(p); }
void operator delete[](void* p, size_t) noexcept { heap::release(p); }

#include "model/model.h"
#include "parser/parser.h"

namespace {

using lumora::model::FormatTime;

// One or two lines of 20-45 characters, some with tags, some with non-ASCII letters.
std::string cueText(std::mt19937& rng, bool ass) {
  static const char* kWords[] = {"the",   "night",  "señor",  "we",     "could", "über",
                                 "never", "said",   "café",   "window", "—",     "again",
                                 "train", "¿listo?", "morning", "naïve",  "hold",  "it"};
  std::string text;
  int lines = 1 + static_cast<int>(rng() % 2);
  for (int l = 0; l < lines; ++l) {
    if (l > 0) text += ass ? "\\N" : "\n";
    size_t target = 20 + rng() % 26, start = text.size();
    while (text.size() - start < target) {
      if (text.size() > start) text += ' ';
      text += kWords[rng() % std::size(kWords)];
    }
  }
  if (rng() % 5 == 0) text = ass ? "{\\i1}" + text + "{\\i0}" : "<i>" + text + "</i>";
  return text;
}

std::string generate(const std::string& format, int cues) {
  std::mt19937 rng(7);
  bool ass = format == "ass" || format == "ssa";
  std::string out;
  if (format == "vtt") out = "WEBVTT\n\n";
  if (ass) {
    out = "[Script Info]\nScriptType: v4.00+\n\n[Events]\nFormat: " +
          std::string(format == "ssa" ? "Marked" : "Layer") +
          ", Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
  }
  int64_t t = 1000;
  for (int i = 1; i <= cues; ++i) {
    int64_t end = t + 1200 + static_cast<int64_t>(rng() % 3000);
    std::string text = cueText(rng, ass);
    if (ass) {
      out += "Dialogue: 0," + FormatTime(t, format) + "," + FormatTime(end, format) +
             ",Default,,0,0,0,," + text + "\n";
    } else {
      out += std::to_string(i) + "\n" + FormatTime(t, format) + " --> " +
             FormatTime(end, format) + "\n" + text + "\n\n";
    }
    t = end + 200;
  }
  return out;
}

void parse(benchmark::State& state, const std::string& format, int cues) {
  std::string bytes = generate(format, cues);
  std::string path = "bench." + format;
  for (auto _ : state) {
    lumora::parser::Parsed p = lumora::parser::Parse(path, bytes);
    benchmark::DoNotOptimize(p);
    if (!p.ok() || p.doc.Entries.size() != static_cast<size_t>(cues)) {
      state.SkipWithError("generated file did not read back");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes.size()));
}

// Open on a generated file in the temporary folder: the disk read (from the page cache)
// and the parse together.
void openFile(benchmark::State& state, const std::string& format, int cues) {
  std::string bytes = generate(format, cues);
  std::string path = (std::filesystem::temp_directory_path() /
                      ("lumora-bench-open-" + std::to_string(cues) + "." + format)).string();
  std::ofstream(path, std::ios::binary) << bytes;
  for (auto _ : state) {
    lumora::parser::Parsed p = lumora::parser::Open(path);
    benchmark::DoNotOptimize(p);
    if (!p.ok() || p.doc.Entries.size() != static_cast<size_t>(cues)) {
      state.SkipWithError("generated file did not read back");
    }
  }
  std::filesystem::remove(path);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes.size()));
}

int driver(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--generate") == 0) {
    std::ofstream(argv[4], std::ios::binary) << generate(argv[2], std::atoi(argv[3]));
    return 0;
  }
  heap::counting = true;
  int64_t before = heap::live;
  heap::peak = before;
  lumora::parser::Parsed p = lumora::parser::Open(argv[2]);
  if (!p.ok()) {
    std::fprintf(stderr, "%s\n", p.error->message.c_str());
    return 1;
  }
  int64_t peak = heap::peak - before;
  auto size = static_cast<double>(std::filesystem::file_size(argv[2]));
  std::printf("%zu cues; peak heap %lld bytes, %.2f times the file's %.0f bytes\n",
              p.doc.Entries.size(), static_cast<long long>(peak), static_cast<double>(peak) / size,
              size);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--generate") == 0 || std::strcmp(argv[1], "--open") == 0)) {
    return driver(argc, argv);
  }
  for (const char* format : {"srt", "vtt", "ass", "ssa"}) {
    for (int cues : {10000, 100000}) {
      std::string name = std::string("Parse/") + format + "/" + std::to_string(cues);
      benchmark::RegisterBenchmark(name.c_str(), parse, std::string(format), cues)
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RegisterBenchmark("Open/srt/100000", openFile, std::string("srt"), 100000)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
