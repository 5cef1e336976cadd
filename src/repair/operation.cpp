#include "repair/operation.h"

#include <array>
#include <span>
#include <variant>

namespace lumora::repair {
namespace {

constexpr std::array<Switch, 10> kSwitches = {{
    {"renumber", &Options::Renumber, "Renumber SRT entries", true},
    {"empty", &Options::Empty, "Remove empty entries", true},
    {"duplicates", &Options::Duplicates, "Remove exact duplicates", true},
    {"order", &Options::Order, "Sort entries by start time", true},
    {"duration", &Options::Duration,
     "Fix zero / negative durations (review inferred end times)", false},
    {"lineEndings", &Options::LineEndings, "Normalize line endings to CRLF", true},
    {"spacing", &Options::Spacing, "Normalize spacing", true},
    {"utf8", &Options::UTF8, "Convert encoding to UTF-8", true},
    {"removeBOM", &Options::RemoveBOM, "Remove UTF-8 BOM", true},
    {"tags", &Options::Tags, "Clean unmatched known HTML tag delimiters", false},
}};

using Member = std::variant<std::string Operation::*, Options Operation::*, double Operation::*,
                            bool Operation::*, int64_t Operation::*>;

struct Field {
  std::string_view key;
  Member member;
};

// The keys of an Operation, in the order they are written.
const std::array<Field, 18> kFields = {{
    {"kind", &Operation::Kind},
    {"repair", &Operation::Repair},
    {"offset", &Operation::Offset},
    {"from", &Operation::From},
    {"to", &Operation::To},
    {"a", &Operation::A},
    {"b", &Operation::B},
    {"c", &Operation::C},
    {"d", &Operation::D},
    {"find", &Operation::Find},
    {"replace", &Operation::Replace},
    {"regex", &Operation::Regex},
    {"caseSensitive", &Operation::CaseSensitive},
    {"wholeWord", &Operation::WholeWord},
    {"tool", &Operation::Tool},
    {"maxChars", &Operation::MaxChars},
    {"maxLines", &Operation::MaxLines},
    {"format", &Operation::Format},
}};

// The keys of "sync", written only when set.
const std::array<Field, 3> kSyncFields = {{
    {"media", &Operation::Media},
    {"mode", &Operation::Mode},
    {"force", &Operation::Force},
}};

Result<void> readOptions(const text::Reader& r, std::string_view key, Options& out) {
  const Json* v = r.Find(key);
  if (!v) return {};
  auto o = OptionsFromJSON(*v);
  if (!o) return Wrap("operation", o.error());
  out = *o;
  return {};
}

}  // namespace

std::span<const Switch> Switches() { return kSwitches; }

Result<Options> OptionsFromJSON(const Json& j) {
  auto r = text::Reader::Of(j, "repair");
  if (!r) return std::unexpected(r.error());
  Options o;
  for (const Switch& s : kSwitches) {
    if (auto got = r->Get(s.Key, o.*s.Field); !got) return std::unexpected(got.error());
  }
  return o;
}

Result<Operation> OperationFromJSON(const Json& j) {
  auto r = text::Reader::Of(j, "operation");
  if (!r) return std::unexpected(r.error());
  Operation op;
  for (const auto& fields : {std::span<const Field>(kFields), std::span<const Field>(kSyncFields)}) {
    for (const Field& f : fields) {
      auto got = std::visit(
          [&](auto member) -> Result<void> {
            if constexpr (std::is_same_v<decltype(member), Options Operation::*>) {
              return readOptions(*r, f.key, op.*member);
            } else {
              return r->Get(f.key, op.*member);
            }
          },
          f.member);
      if (!got) return std::unexpected(got.error());
    }
  }
  return op;
}

Json ToJSON(const Options& o) {
  Json j = Json::object();
  for (const Switch& s : kSwitches) j[std::string(s.Key)] = o.*s.Field;
  return j;
}

Json ToJSON(const Operation& op) {
  Json j = Json::object();
  for (const Field& f : kFields) {
    std::visit(
        [&](auto member) {
          if constexpr (std::is_same_v<decltype(member), Options Operation::*>) {
            j[std::string(f.key)] = ToJSON(op.*member);
          } else {
            j[std::string(f.key)] = op.*member;
          }
        },
        f.member);
  }
  if (!op.Media.empty()) j["media"] = op.Media;
  if (!op.Mode.empty()) j["mode"] = op.Mode;
  if (op.Force) j["force"] = true;
  return j;
}

}  // namespace lumora::repair
