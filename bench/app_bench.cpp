// The service's hot paths: importing many files, and reading a page or the queue while a
// very large file is queued; plus the undo memory such a file costs.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "app/app.h"
#include "app/dispatch.h"
#include "model/model.h"
#include "parser/parser.h"
#include "session/session.h"

namespace {

namespace fs = std::filesystem;
using lumora::app::App;
using lumora::app::Context;

std::string srt(int n) {
  std::string out;
  out.reserve(static_cast<size_t>(n) * 48);
  for (int i = 1; i <= n; ++i) {
    int64_t start = int64_t{i} * 2000;
    out += std::to_string(i) + "\n" + lumora::model::FormatTime(start, "srt") + " --> " +
           lumora::model::FormatTime(start + 1500, "srt") + "\nline " + std::to_string(i) + "\n\n";
  }
  return out;
}

// A temporary folder for the whole run; the settings come from there too.
const fs::path& scratch() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "lumora-bench-XXXXXX").string();
    fs::path d = ::mkdtemp(pattern.data());
    ::setenv("XDG_CONFIG_HOME", (d / "config").c_str(), 1);
    std::atexit([] { fs::remove_all(scratch()); });
    return d;
  }();
  return dir;
}

const fs::path& thousandFiles() {
  static const fs::path dir = [] {
    fs::path d = scratch() / "many";
    fs::create_directories(d);
    std::string body = srt(1000);
    for (int i = 0; i < 1000; ++i) {
      std::ofstream(d / ("f" + std::to_string(i) + ".srt"), std::ios::binary) << body;
    }
    return d;
  }();
  return dir;
}

void BM_Import1000FilesOf1000Cues(benchmark::State& state) {
  const fs::path& dir = thousandFiles();
  for (auto _ : state) {
    App app;
    app.Startup(Context{nullptr, {}});
    (void)app.ImportPaths({dir.string()});
    benchmark::DoNotOptimize(app.Wait());
  }
  state.counters["cues/s"] =
      benchmark::Counter(1e6, benchmark::Counter::kIsIterationInvariantRate);
}
// The job runs on its own thread, so wall-clock time is what counts.
BENCHMARK(BM_Import1000FilesOf1000Cues)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// One App whose queue holds a file of a million cues.
struct Big {
  App app;
  std::string path;
  Big() {
    fs::path file = scratch() / "big.srt";
    std::ofstream(file, std::ios::binary) << srt(1'000'000);
    path = file.string();
    app.Startup(Context{nullptr, {}});
    (void)app.ImportPaths({path});
    app.Wait();
  }
};

Big& big() {
  static Big b;
  return b;
}

void BM_GetFilePageOfMillionCueFile(benchmark::State& state) {
  Big& b = big();
  for (auto _ : state) benchmark::DoNotOptimize(b.app.GetFile(b.path, 2500));
}
BENCHMARK(BM_GetFilePageOfMillionCueFile)->Unit(benchmark::kMillisecond);

void BM_GetFileCallAsJSON(benchmark::State& state) {
  Big& b = big();
  lumora::text::Json params = lumora::text::Json::array({b.path, 2500});
  for (auto _ : state) benchmark::DoNotOptimize(lumora::app::Call(b.app, "GetFile", params));
}
BENCHMARK(BM_GetFileCallAsJSON)->Unit(benchmark::kMillisecond);

void BM_QueueWithMillionCueFile(benchmark::State& state) {
  Big& b = big();
  for (auto _ : state) benchmark::DoNotOptimize(b.app.Queue());
}
BENCHMARK(BM_QueueWithMillionCueFile)->Unit(benchmark::kMillisecond);

// Bytes a string owns on the heap (short strings live inside the object).
size_t heapOf(const std::string& s) { return s.capacity() > 15 ? s.capacity() + 1 : 0; }

// Bytes one undo snapshot holds: the entry array, the texts and fields, the log.
size_t snapshotBytes(const lumora::session::Snapshot& s) {
  size_t n = sizeof(s) + s.Doc->Entries.capacity() * sizeof(lumora::model::Entry);
  for (const lumora::model::Entry& e : s.Doc->Entries) {
    n += heapOf(e.Text) + e.Fields.heapBytes();
  }
  for (const std::string& line : s.Repairs) n += sizeof(line) + heapOf(line);
  return n;
}

// Heap held by undo snapshots of the million-cue file after several changes, against the
// 64 MiB budget the depth bound aims at (a single snapshot may exceed it: one is always kept).
void BM_UndoMemoryOfMillionCueFile(benchmark::State& state) {
  lumora::parser::Parsed parsed = lumora::parser::Open(big().path);
  lumora::session::File file = lumora::session::NewFile(std::move(parsed.doc), {});
  lumora::repair::Operation op;
  op.Kind = "offset";
  op.Offset = 1;
  for (auto _ : state) {
    for (int i = 0; i < 5; ++i) (void)file.Apply(op);
  }
  size_t held = 0;
  for (const lumora::session::Snapshot& snap : file.Undo) held += snapshotBytes(snap);
  state.counters["undo_steps"] = static_cast<double>(file.Undo.size());
  state.counters["estimate_MiB"] =
      static_cast<double>(lumora::session::SnapshotSize(*file.Doc)) / (1 << 20);
  state.counters["undo_held_MiB"] = static_cast<double>(held) / (1 << 20);
  state.counters["budget_MiB"] = static_cast<double>(lumora::session::kUndoBudget) / (1 << 20);
}
BENCHMARK(BM_UndoMemoryOfMillionCueFile)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
