#include "hosts/cli/steps.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "hosts/cli/commands.h"

namespace lumora::cli {
namespace {

using text::Json;

// The repair switches by their JSON keys, and those the Repair dialog ticks at start.
constexpr std::string_view kRepairs[] = {"renumber",    "empty",   "duplicates", "order",
                                         "duration",    "lineEndings", "spacing", "utf8",
                                         "removeBOM",   "tags"};
constexpr std::string_view kDefaultRepairs[] = {"renumber",    "empty",   "duplicates",
                                                "order",       "lineEndings", "spacing",
                                                "utf8",        "removeBOM"};

// "line-endings", "line_endings", "lineEndings" and "LINEENDINGS" all name one switch.
std::string fold(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c != '-' && c != '_') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  for (size_t from = 0;;) {
    size_t at = s.find(sep, from);
    parts.push_back(s.substr(from, at == std::string_view::npos ? std::string_view::npos
                                                                : at - from));
    if (at == std::string_view::npos) return parts;
    from = at + 1;
  }
}

Result<void> setRepairs(Json& switches, std::string_view name) {
  if (name == "default") {
    for (auto k : kDefaultRepairs) switches[std::string(k)] = true;
    return {};
  }
  if (name == "all") {
    for (auto k : kRepairs) switches[std::string(k)] = true;
    return {};
  }
  for (auto k : kRepairs) {
    if (fold(k) == fold(name)) {
      switches[std::string(k)] = true;
      return {};
    }
  }
  return Fail("unknown repair \"" + std::string(name) +
              "\" (renumber, empty, duplicates, order, duration, line-endings, spacing, utf8, "
              "remove-bom, tags, default or all)");
}

Result<Json> repair(std::string_view value) {
  Json switches = Json::object();
  for (auto k : kRepairs) switches[std::string(k)] = false;
  for (auto name : split(value, ',')) {
    if (auto ok = setRepairs(switches, name); !ok) return std::unexpected(ok.error());
  }
  return Json{{"kind", "repair"}, {"repair", switches}};
}

// "A:B:..." (the form) with one number per key, stored under the keys.
Result<Json> numbers(std::string_view option, std::string_view form, std::string_view value,
                     std::string_view kind, std::initializer_list<const char*> keys) {
  auto parts = split(value, ':');
  Json op{{"kind", kind}};
  bool ok = parts.size() == keys.size();
  size_t i = 0;
  for (const char* key : keys) {
    auto n = ok ? ParseNumber(parts[i++]) : std::nullopt;
    ok = n.has_value();
    if (ok) op[key] = *n;
  }
  if (!ok) {
    return Fail("--" + std::string(option) + " " + std::string(form) +
                (keys.size() == 1 ? " needs a number" : " needs numbers") + ", not \"" +
                std::string(value) + "\"");
  }
  return op;
}

// Options that modify the preceding --replace.
Result<void> modify(std::vector<Step>& steps, const Given& g) {
  if (steps.empty() || steps.back().op["kind"] != "replace") {
    return Fail("--" + std::string(g.name) + " must follow --replace");
  }
  Json& op = steps.back().op;
  if (g.name == "with") {
    if (op.contains("replace")) return Fail("--with given twice for one --replace");
    op["replace"] = g.value;
  } else if (g.name == "regex") {
    op["regex"] = true;
  } else if (g.name == "case-sensitive") {
    op["caseSensitive"] = true;
  } else {
    op["wholeWord"] = true;
  }
  steps.back().label += " --" + std::string(g.name) + (g.value.empty() ? "" : " " + g.value);
  return {};
}

using Reader = std::function<Result<Json>(std::string_view value)>;

const std::vector<std::pair<std::string_view, Reader>>& readers() {
  static const std::vector<std::pair<std::string_view, Reader>> table = {
      {"repair", repair},
      {"offset",
       [](std::string_view v) { return numbers("offset", "MS", v, "offset", {"offset"}); }},
      {"fps", [](std::string_view v) { return numbers("fps", "FROM:TO", v, "fps", {"from", "to"}); }},
      {"resync",
       [](std::string_view v) { return numbers("resync", "A:B:C:D", v, "resync", {"a", "b", "c", "d"}); }},
      {"replace",
       [](std::string_view v) -> Result<Json> { return Json{{"kind", "replace"}, {"find", v}}; }},
      {"text",
       [](std::string_view v) -> Result<Json> { return Json{{"kind", "text"}, {"tool", v}}; }},
      {"to",
       [](std::string_view v) -> Result<Json> { return Json{{"kind", "convert"}, {"format", v}}; }},
  };
  return table;
}

bool isModifier(std::string_view name) {
  return name == "with" || name == "regex" || name == "case-sensitive" || name == "whole-word";
}

}  // namespace

Result<std::vector<Step>> ReadSteps(const Args& args) {
  std::vector<Step> steps;
  for (const auto& g : args.options) {
    if (isModifier(g.name)) {
      if (auto ok = modify(steps, g); !ok) return std::unexpected(ok.error());
      continue;
    }
    auto reader = std::find_if(readers().begin(), readers().end(),
                               [&](const auto& r) { return r.first == g.name; });
    if (reader == readers().end()) continue;
    auto op = reader->second(g.value);
    if (!op) return std::unexpected(op.error());
    steps.push_back({"--" + std::string(g.name) + " " + g.value, std::move(*op)});
  }
  for (const auto& s : steps) {
    if (s.op["kind"] == "replace" && !s.op.contains("replace")) {
      return Fail("--replace needs --with TEXT (use --with \"\" to delete the matches)");
    }
  }
  return steps;
}

void FillTextLimits(std::vector<Step>& steps, int64_t maxChars, int64_t maxLines) {
  for (auto& s : steps) {
    if (s.op["kind"] != "text") continue;
    s.op["maxChars"] = maxChars;
    s.op["maxLines"] = maxLines;
  }
}

}  // namespace lumora::cli
