// The generated films with known shot changes the tests read: made once per build tree by
// scripts/shots-corpus --cases into shots-corpus in the build tree (a scratch folder renamed
// into place, so test processes running side by side never see half of it).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tree_paths.h"

namespace lumora::testing {

inline bool HaveFFmpeg() { return std::system("command -v ffmpeg >/dev/null") == 0; }

inline std::string ShotsCorpusFile(const std::string& name) {
  return (BuildTree() / "shots-corpus" / name).string();
}

inline bool ShotsCorpusReady() { return std::filesystem::exists(ShotsCorpusFile("done")); }

// Makes the corpus unless it is there or ffmpeg is missing.
inline void MakeShotsCorpus() {
  namespace fs = std::filesystem;
  if (!HaveFFmpeg() || ShotsCorpusReady()) return;
  std::string scratch = (BuildTree() / "shots-corpus.XXXXXX").string();
  if (!mkdtemp(scratch.data())) return;
  std::string cmd = (SourceTree() / "scripts" / "shots-corpus").string() + " " + scratch +
                    " --cases >/dev/null";
  if (std::system(cmd.c_str()) == 0) {
    std::ofstream(fs::path(scratch) / "done") << "ok\n";
    std::error_code ec;
    fs::rename(scratch, BuildTree() / "shots-corpus", ec);  // lost a race: the other is as good
  }
  std::error_code ec;
  fs::remove_all(scratch, ec);
}

}  // namespace lumora::testing
