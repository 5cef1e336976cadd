// The generated media corpus the tests read: made once per build tree by scripts/media-corpus
// into media-corpus in the build tree (a scratch folder renamed into place, so test processes
// running side by side never see half of it); the corpus is kCorpusSeconds long with the extras.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tree_paths.h"

namespace lumora::testing {

inline constexpr int kCorpusSeconds = 12;

inline bool HaveMediaTools() {
  return std::system("command -v ffmpeg >/dev/null && command -v sox >/dev/null && "
                     "command -v espeak-ng >/dev/null") == 0;
}

inline std::string CorpusDir() { return (BuildTree() / "media-corpus").string(); }

inline std::string CorpusFile(const std::string& name) {
  return (std::filesystem::path(CorpusDir()) / name).string();
}

// The (start, end) in ms of every cue of an SRT file the corpus wrote.
inline std::vector<std::pair<int64_t, int64_t>> SrtTimes(const std::string& path) {
  std::ifstream in(path);
  std::regex line(R"((\d+):(\d+):(\d+),(\d+) --> (\d+):(\d+):(\d+),(\d+))");
  std::vector<std::pair<int64_t, int64_t>> out;
  for (std::string s; std::getline(in, s);) {
    std::smatch m;
    if (!std::regex_search(s, m, line)) continue;
    auto ms = [&](int i) {
      return ((std::stoll(m[i]) * 60 + std::stoll(m[i + 1])) * 60 + std::stoll(m[i + 2])) * 1000 +
             std::stoll(m[i + 3]);
    };
    out.emplace_back(ms(1), ms(5));
  }
  return out;
}

inline bool MediaCorpusReady() { return std::filesystem::exists(CorpusFile("done")); }

// Makes the corpus unless it is there or the tools are missing.
inline void MakeMediaCorpus() {
  namespace fs = std::filesystem;
  if (!HaveMediaTools() || MediaCorpusReady()) return;
  std::string scratch = CorpusDir() + ".XXXXXX";
  if (!mkdtemp(scratch.data())) return;
  std::string cmd = (SourceTree() / "scripts" / "media-corpus").string() + " " + scratch +
                    " --seconds " + std::to_string(kCorpusSeconds) + " --extras >/dev/null";
  if (std::system(cmd.c_str()) == 0) {
    std::ofstream(fs::path(scratch) / "done") << "ok\n";
    std::error_code ec;
    fs::rename(scratch, CorpusDir(), ec);  // lost a race: the other corpus is as good
  }
  std::error_code ec;
  fs::remove_all(scratch, ec);
}

}  // namespace lumora::testing
