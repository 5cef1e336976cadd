#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "format/format.h"
#include "parser/parser.h"
#include "text/charsets.h"
#include "hosts/cli/args.h"
#include "hosts/cli/commands.h"
#include "app/tracks.h"
#include "output/files.h"
#include "text/format.h"

namespace lumora::cli {
namespace {

// The end of an import that started (done).
bool endImport(Session& s, const Result<app::Progress>& done) {
  if (!done) {
    Complain(s.Errors(), done.error().message);
    return false;
  }
  auto failures = s.TakeFailures();
  ComplainAll(s, failures);
  if (done->Cancelled) {
    // A signal during the import (it may have been waiting on a pipe) ends the command
    // before anything is changed or printed.
    Complain(s.Errors(), "cancelled");
    EndNow(kTrouble);
  }
  // A folder with no subtitle file in it is one of the failures the job reported.
  return failures.empty();
}

}  // namespace

bool ImportAll(Session& s, const std::vector<std::string>& paths) {
  return endImport(s, s.Job(s.App().ImportPaths(paths)));
}

bool ReadAll(Session& s, const std::vector<std::string>& paths, const app::App::ReadOne& read) {
  return endImport(s, s.Job(s.App().ReadPaths(paths, read)));
}

void EndNow(int status) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}

Result<std::vector<std::string>> WithTracks(const Args& args, const std::vector<std::string>& paths) {
  std::vector<int> indexes;
  for (const Given& g : args.options) {
    if (g.name != "track") continue;
    auto n = ParseInteger(g.value);
    if (!n || *n < 0 || *n > 65535) return Fail("--track needs a stream index, not " + text::Quote(g.value));
    indexes.push_back(static_cast<int>(*n));
  }
  if (indexes.empty()) return paths;
  std::vector<std::string> out;
  for (const std::string& path : paths) {
    if (!app::IsContainerName(path)) {
      out.push_back(path);
      continue;
    }
    for (int n : indexes) out.push_back(app::TrackKey(output::AbsPath(path), n));
  }
  return out;
}

void AddTrackKeys(text::Json& result, const std::string& queuePath) {
  if (auto ref = app::TrackOfKey(queuePath)) {
    result["container"] = ref->container;
    result["track"] = ref->index;
  }
}

void ComplainAll(Session& s, const std::vector<Failure>& failures) {
  for (const auto& f : failures) {
    // A file that needs a frame rate is told the flag that gives one.
    std::string error = f.error == parser::kNoFrameRate ? f.error + "; pass --input-frame-rate FPS (23.976, 25, ...)" : f.error;
    Complain(s.Errors(), f.path.empty() ? error : f.path + ": " + error);
    s.Remember(f);
  }
}

void PrintJSONLines(Session& s, const std::vector<text::Json>& results) {
  std::string out;
  auto line = [&](const text::Json& j) {
    out += text::Dump(j, -1);
    out += '\n';
    if (out.size() >= (1 << 16)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  };
  for (const text::Json& j : results) line(j);
  for (const Failure& f : s.Told()) {
    text::Json j = text::Json::object();
    j["path"] = f.path.empty() ? text::Json(nullptr) : text::Json(f.path);
    j["error"] = f.error;
    line(j);
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
}

std::optional<double> ParseNumber(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) {
    return std::nullopt;
  }
  return v;
}

std::optional<int64_t> ParseInteger(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

Result<void> ReadLimits(const Args& args, settings::Settings& into) {
  using S = settings::Settings;
  struct Limit {
    std::string_view option;
    int64_t S::*whole;  // or
    double S::*number;
  };
  static constexpr Limit kLimits[] = {{"max-chars", &S::MaxChars, nullptr},
                                      {"max-lines", &S::MaxLines, nullptr},
                                      {"cps", nullptr, &S::CPS}};
  for (const auto& l : kLimits) {
    if (!args.Has(l.option)) continue;
    std::string v = args.Last(l.option);
    std::string option = "--" + std::string(l.option);
    if (l.whole != nullptr) {
      auto n = ParseInteger(v);
      if (!n) return Fail(option + " needs a whole number, not \"" + v + "\"");
      into.*l.whole = *n;
    } else {
      auto n = ParseNumber(v);
      if (!n) return Fail(option + " needs a number, not \"" + v + "\"");
      into.*l.number = *n;
    }
  }
  return {};
}

}  // namespace lumora::cli

namespace lumora::cli {

Result<parser::Hints> ReadHints(const Args& args) {
  parser::Hints hints;
  if (args.Has("input-encoding")) {
    std::string name = args.Last("input-encoding");
    const text::Charset* cp = text::FindCodePage(name);
    if (cp == nullptr) {
      std::string list;
      for (const text::Charset& c : text::CodePages()) list += (list.empty() ? "" : ", ") + std::string(c.name);
      return Fail("unknown --input-encoding \"" + name + "\"; the code pages are " + list);
    }
    hints.encoding = std::string(cp->name);
  }
  if (args.Has("input-frame-rate")) {
    std::string v = args.Last("input-frame-rate");
    auto n = ParseNumber(v);
    if (!n || *n <= 0 || *n > 1000) return Fail("--input-frame-rate needs a frame rate such as 25, not \"" + v + "\"");
    hints.frameRate = *n;
  }
  return hints;
}

}  // namespace lumora::cli
