#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "hosts/cli/args.h"
#include "hosts/cli/commands.h"

namespace lumora::cli {

bool ImportAll(Session& s, const std::vector<std::string>& paths) {
  text::Json list = text::Json::array();
  for (const auto& p : paths) list.push_back(p);
  auto done = s.Job("ImportPaths", text::Json::array({list}));
  if (!done) {
    Complain(s.Errors(), done.error().message);
    return false;
  }
  auto failures = s.TakeFailures();
  ComplainAll(s, failures);
  if (done->is_object() && done->value("cancelled", false)) {
    // A signal during the import (it may have been waiting on a pipe) ends the command
    // before anything is changed.
    Complain(s.Errors(), "cancelled");
    EndNow(kTrouble);
  }
  return failures.empty();
}

void EndNow(int status) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}

text::Json Summaries(Session& s) {
  auto q = s.Do("Queue", text::Json::array());
  if (!q || !q->is_array()) return text::Json::array();
  return *q;
}

void ComplainAll(Session& s, const std::vector<Failure>& failures) {
  for (const auto& f : failures) {
    Complain(s.Errors(), f.path.empty() ? f.error : f.path + ": " + f.error);
  }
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

Result<void> OverrideLimits(Session& s, const Args& args) {
  struct Limit {
    std::string_view option;
    const char* key;
    bool integer;
  };
  static constexpr Limit kLimits[] = {
      {"max-chars", "maxChars", true}, {"max-lines", "maxLines", true}, {"cps", "cps", false}};
  text::Json changes = text::Json::object();
  for (const auto& l : kLimits) {
    if (!args.Has(l.option)) continue;
    std::string v = args.Last(l.option);
    if (l.integer) {
      auto n = ParseInteger(v);
      if (!n) return Fail("--" + std::string(l.option) + " needs a whole number, not \"" + v + "\"");
      changes[l.key] = *n;
    } else {
      auto n = ParseNumber(v);
      if (!n) return Fail("--" + std::string(l.option) + " needs a number, not \"" + v + "\"");
      changes[l.key] = *n;
    }
  }
  if (changes.empty()) return {};
  return s.Override(changes);
}

}  // namespace lumora::cli
