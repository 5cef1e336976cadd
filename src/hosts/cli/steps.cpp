#include "hosts/cli/steps.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <optional>

#include "hosts/cli/commands.h"
#include "output/files.h"
#include "repair/kinds.h"

namespace lumora::cli {
namespace {

using repair::Operation;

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

// "a, b, c" of the names.
template <class Names, class Name>
std::string list(const Names& names, Name name) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + name(n);
  return out;
}

std::string switchNames() {
  return list(repair::Switches(), [](const repair::Switch& s) { return SwitchName(s.Key); });
}

// Whether name picks switch s: its own name, "default" (the dialog's choice), "all" (every
// file repair) or "delivery" (every delivery repair but those that need a film's shot
// changes, which are named one by one).
bool picks(std::string_view name, const repair::Switch& s) {
  return fold(s.Key) == fold(name) || (name == "default" && s.Initial) ||
         (name == "all" && s.Group.empty()) ||
         (name == "delivery" && s.Group == "delivery" && !s.NeedsShots);
}

Result<void> setRepairs(repair::Options& o, std::string_view name) {
  bool known = name == "all" || name == "default" || name == "delivery";
  for (const repair::Switch& s : repair::Switches()) {
    if (!picks(name, s)) continue;
    o.*s.Field = true;
    known = true;
  }
  if (known) return {};
  return Fail("unknown repair \"" + std::string(name) + "\" (" + switchNames() +
              ", default, all or delivery)");
}

// An operation of kind with every parameter at zero.
Operation ofKind(std::string_view kind) {
  Operation op;
  op.Kind = kind;
  return op;
}

Result<Operation> repairOp(std::string_view value) {
  Operation op = ofKind("repair");
  for (auto name : split(value, ',')) {
    if (auto ok = setRepairs(op.Repair, name); !ok) return std::unexpected(ok.error());
  }
  return op;
}

// "A:B:..." (the form) with one number per field.
Result<Operation> numbers(std::string_view option, std::string_view form, std::string_view value,
                          std::string_view kind, std::initializer_list<double Operation::*> fields) {
  auto parts = split(value, ':');
  Operation op = ofKind(kind);
  bool ok = parts.size() == fields.size();
  size_t i = 0;
  for (auto field : fields) {
    auto n = ok ? ParseNumber(parts[i++]) : std::nullopt;
    ok = n.has_value();
    if (ok) op.*field = *n;
  }
  if (!ok) {
    return Fail("--" + std::string(option) + " " + std::string(form) +
                (fields.size() == 1 ? " needs a number" : " needs numbers") + ", not \"" +
                std::string(value) + "\"");
  }
  return op;
}

// An operation of kind with its one text parameter.
Result<Operation> with(std::string_view kind, std::string Operation::*field, std::string_view v) {
  Operation op = ofKind(kind);
  op.*field = v;
  return op;
}

// The parameter of the preceding step's kind that a modifier option sets.
std::string_view modifiedKey(std::string_view option) {
  return option == "with"             ? "replace"
         : option == "regex"          ? "regex"
         : option == "case-sensitive" ? "caseSensitive"
                                      : "wholeWord";
}

// Options that modify the preceding --replace (a step whose kind reads what they set).
Result<void> modify(std::vector<Step>& steps, const Given& g) {
  if (steps.empty() || !repair::Takes(steps.back().op, modifiedKey(g.name))) {
    return Fail("--" + std::string(g.name) + " must follow --replace");
  }
  Step& step = steps.back();
  if (g.name == "with") {
    if (step.with) return Fail("--with given twice for one --replace");
    step.op.Replace = g.value;
    step.with = true;
  } else if (g.name == "regex") {
    step.op.Regex = true;
  } else if (g.name == "case-sensitive") {
    step.op.CaseSensitive = true;
  } else {
    step.op.WholeWord = true;
  }
  step.label += " --" + std::string(g.name) + (g.value.empty() ? "" : " " + g.value);
  return {};
}

Result<Operation> syncTo(std::string_view value) {
  if (value.empty()) return Fail("--sync-to needs a media file, a subtitle file or a folder");
  Operation op = ofKind("sync");
  op.Media = output::AbsPath(value);
  return op;
}

// --sync-mode and --force-sync, given anywhere, for every --sync-to.
Result<void> syncOptions(std::vector<Step>& steps, const Args& args) {
  bool any = std::any_of(steps.begin(), steps.end(),
                         [](const Step& s) { return repair::Takes(s.op, "mode"); });
  if (!any && (args.Has("sync-mode") || args.Has("force-sync"))) {
    return Fail("--sync-mode and --force-sync need --sync-to");
  }
  if (!any && args.Has("audio-stream")) return Fail("--audio-stream needs --sync-to");
  std::string mode = args.Last("sync-mode", "auto");
  if (mode != "offset" && mode != "linear" && mode != "auto") {
    return Fail("--sync-mode needs offset, linear or auto, not \"" + mode + "\"");
  }
  int stream = -1;
  if (args.Has("audio-stream")) {
    std::string v = args.Last("audio-stream");
    auto n = ParseInteger(v);
    if (!n || *n < 0 || *n > INT32_MAX) {
      return Fail("--audio-stream needs a stream index (0, 1, ...), not \"" + v + "\"");
    }
    stream = static_cast<int>(*n);
  }
  for (Step& s : steps) {
    if (!repair::Takes(s.op, "mode")) continue;
    s.op.Mode = mode;
    s.op.Force = args.Has("force-sync");
    s.audioStream = stream;
  }
  return {};
}

// An entry number of --from or --entries: a whole number of 1 or more.
std::optional<int64_t> entryNumber(std::string_view s) {
  auto n = ParseInteger(s);
  return n && *n >= 1 ? n : std::nullopt;
}

// --from N and --entries A-B: the entries the preceding timing correction moves.
Result<void> setRange(std::vector<Step>& steps, const Given& g) {
  if (steps.empty() || !repair::TakesEntryRange(steps.back().op)) {
    return Fail("--" + std::string(g.name) + " must follow --offset, --fps or --resync");
  }
  Step& step = steps.back();
  if (step.op.FirstEntry != 0) return Fail("--from or --entries given twice for one step");
  if (g.name == "from") {
    auto n = entryNumber(g.value);
    if (!n) return Fail("--from N needs an entry number, not \"" + g.value + "\"");
    step.op.FirstEntry = *n;
  } else {
    auto parts = split(g.value, '-');
    auto a = parts.size() == 2 ? entryNumber(parts[0]) : std::nullopt;
    auto b = parts.size() == 2 ? entryNumber(parts[1]) : std::nullopt;
    if (!a || !b) return Fail("--entries A-B needs two entry numbers, not \"" + g.value + "\"");
    step.op.FirstEntry = *a;
    step.op.LastEntry = *b;
  }
  step.label += " --" + std::string(g.name) + " " + g.value;
  return {};
}

using Reader = std::function<Result<Operation>(std::string_view value)>;

const std::vector<std::pair<std::string_view, Reader>>& readers() {
  using O = Operation;
  static const std::vector<std::pair<std::string_view, Reader>> table = {
      {"repair", repairOp},
      {"offset", [](std::string_view v) { return numbers("offset", "MS", v, "offset", {&O::Offset}); }},
      {"fps",
       [](std::string_view v) { return numbers("fps", "FROM:TO", v, "fps", {&O::From, &O::To}); }},
      {"resync",
       [](std::string_view v) {
         return numbers("resync", "A:B:C:D", v, "resync", {&O::A, &O::B, &O::C, &O::D});
       }},
      {"replace", [](std::string_view v) { return with("replace", &O::Find, v); }},
      {"text", [](std::string_view v) { return with("text", &O::Tool, v); }},
      {"to", [](std::string_view v) { return with("convert", &O::Format, v); }},
      {"sync-to", syncTo},
  };
  return table;
}

bool isModifier(std::string_view name) {
  return name == "with" || name == "regex" || name == "case-sensitive" || name == "whole-word";
}

}  // namespace

std::string SwitchName(std::string_view key) {
  std::string out;
  for (size_t i = 0; i < key.size(); ++i) {
    auto c = static_cast<unsigned char>(key[i]);
    bool wordStart = i > 0 && std::isupper(c) && std::islower(static_cast<unsigned char>(key[i - 1]));
    if (wordStart) out += '-';
    out += static_cast<char>(std::tolower(c));
  }
  return out;
}

std::string RepairHelp() {
  return "automatic repairs, comma-separated: " + switchNames() +
         "; \"default\" (the Repair dialog's choice), \"all\" (every repair but the delivery "
         "ones) or \"delivery\" (the delivery ones: with --profile, or the profile of your "
         "settings)";
}

std::string TextHelp() {
  return "text tool: " + list(repair::TextTools(), [](std::string_view t) { return std::string(t); });
}

Result<std::vector<Step>> ReadSteps(const Args& args) {
  std::vector<Step> steps;
  for (const auto& g : args.options) {
    if (isModifier(g.name)) {
      if (auto ok = modify(steps, g); !ok) return std::unexpected(ok.error());
      continue;
    }
    if (g.name == "from" || g.name == "entries") {
      if (auto ok = setRange(steps, g); !ok) return std::unexpected(ok.error());
      continue;
    }
    auto reader = std::find_if(readers().begin(), readers().end(),
                               [&](const auto& r) { return r.first == g.name; });
    if (reader == readers().end()) continue;
    auto op = reader->second(g.value);
    if (!op) return std::unexpected(op.error());
    steps.push_back({"--" + std::string(g.name) + " " + g.value, std::move(*op)});
  }
  if (auto ok = syncOptions(steps, args); !ok) return std::unexpected(ok.error());
  for (const auto& s : steps) {
    if (repair::Takes(s.op, "replace") && !s.with) {
      return Fail("--replace needs --with TEXT (use --with \"\" to delete the matches)");
    }
  }
  return steps;
}

void FillTextLimits(std::vector<Step>& steps, int64_t maxChars, int64_t maxLines) {
  for (auto& s : steps) {
    if (!repair::Takes(s.op, "maxLines")) continue;
    s.op.MaxChars = maxChars;
    s.op.MaxLines = maxLines;
  }
}

}  // namespace lumora::cli
