// lumora-cli check: imports files and folders and reports what the scanner finds.
#include <cstdio>
#include <iostream>

#include "hosts/cli/commands.h"
#include "hosts/cli/profiles.h"
#include "hosts/cli/scratch.h"

namespace lumora::cli {
namespace {

using text::Json;

constexpr OptionSpec kOptions[] = {
    {"json", "", "print the JSON report of every file instead of the summary"},
    {"max-chars", "N", "characters-per-line limit for this run (default: your settings)"},
    {"cps", "X", "reading-speed threshold for this run (default: your settings)"},
    kProfileOption,
};

constexpr std::string_view kUsage = "lumora-cli check [OPTIONS] PATH...";
constexpr std::string_view kAbout =
    "Reads each subtitle file (folders are searched recursively for .srt, .vtt, .ass and .ssa\n"
    "files) and prints its format, encoding, entry count and issues. Nothing is written.\n"
    "\n"
    "Exit status: 0 no issues, 1 issues found, 2 bad usage or a file that cannot be read.";

std::string str(const Json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int64_t num(const Json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_number_integer() ? it->get<int64_t>() : 0;
}

std::string count(int64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// "PATH:ENTRY: severity: message [code]"; file-level issues have no entry number.
void printIssues(const std::string& path, const Json& issues) {
  if (!issues.is_array()) return;
  for (const auto& i : issues) {
    int64_t entry = num(i, "entry");
    std::string where = entry > 0 ? path + ":" + std::to_string(entry) : path;
    std::cout << where << ": " << str(i, "severity") << ": " << str(i, "message") << " ["
              << str(i, "code") << "]\n";
  }
}

bool printSummaries(Session& s, const Json& summaries) {
  bool issues = false;
  for (const auto& f : summaries) {
    std::string path = str(f, "path");
    std::cout << path << ": " << str(f, "format") << ", " << str(f, "encoding") << ", "
              << count(num(f, "count"), "entry", "entries") << ", "
              << count(num(f, "issues"), "issue", "issues") << "\n";
    issues = issues || num(f, "issues") > 0;
    auto view = s.Do("GetFile", Json::array({path, 0}));
    if (!view) {
      Complain(s.Errors(), path + ": " + view.error().message);
      continue;
    }
    auto report = view->find("report");
    if (report != view->end()) printIssues(path, report->value("issues", Json::array()));
  }
  std::cout.flush();
  return issues;
}

// The service's JSON report, written to a private folder and copied to standard output.
bool printJSON(Session& s) {
  auto dir = Scratch::Make();
  if (!dir) {
    Complain(s.Errors(), dir.error().message);
    return false;
  }
  std::string file = dir->Path() + "/report.json";
  s.Answer(file);
  auto written = s.Do("ExportReport", Json::array({"json"}));
  auto bytes = written ? ReadFile(file) : Result<std::string>(std::unexpected(written.error()));
  if (!bytes) {
    Complain(s.Errors(), bytes.error().message);
    return false;
  }
  std::cout << *bytes << "\n";
  std::cout.flush();
  return true;
}

}  // namespace

int Check(std::span<char* const> argv) {
  auto args = ParseArgs(kOptions, argv);
  if (args && args->help) {
    std::cout << Help(kUsage, kAbout, kOptions);
    return kClean;
  }
  LineWriter errors(stderr);
  if (!args || args->paths.empty()) {
    Complain(errors, args ? "check needs at least one PATH" : args.error().message);
    errors.Write("Try 'lumora-cli check --help' for more information.");
    return kTrouble;
  }
  Session s(true);
  for (auto ok : {OverrideLimits(s, *args), ChooseProfile(s, *args)}) {
    if (!ok) {
      Complain(s.Errors(), ok.error().message);
      return kTrouble;
    }
  }
  bool readable = ImportAll(s, args->paths);
  Json summaries = Summaries(s);
  bool issues = false;
  if (args->Has("json")) {
    if (!printJSON(s)) return kTrouble;
    for (const auto& f : summaries) issues = issues || num(f, "issues") > 0;
  } else {
    issues = printSummaries(s, summaries);
  }
  if (!readable) return kTrouble;
  return issues ? kIssues : kClean;
}

}  // namespace lumora::cli
