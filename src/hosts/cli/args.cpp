/*
 * Turns the argument words into an Args by looking each option up in a table of OptionSpec, and
 * lays out the help text from the same kind of table. ParseArgs goes through the words once and
 * stops at the first it cannot accept, so a caller gets either a complete Args or one message. Has
 * and Last then search the given options by name. Those names are views into the table, which must
 * outlive the Args.
 */
#include "hosts/cli/args.h"

#include <algorithm>
#include <optional>

namespace lumora::cli {
namespace {

const OptionSpec* find(std::span<const OptionSpec> specs, std::string_view name) {
  auto it = std::find_if(specs.begin(), specs.end(),
                         [&](const OptionSpec& s) { return s.name == name; });
  return it == specs.end() ? nullptr : &*it;
}

// Fits words into lines of at most width columns, each line after the first indented.
std::string wrap(std::string_view text, size_t indent, size_t width) {
  std::string out, line;
  size_t from = 0;
  while (from < text.size()) {
    size_t to = text.find(' ', from);
    if (to == std::string_view::npos) to = text.size();
    std::string_view word = text.substr(from, to - from);
    // The indent counts for the first line too, since Help has already filled those columns.
    // Indent 26 and width 96 leave 70 characters a line; a longer word is not cut.
    if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
      out.append(line).append("\n").append(indent, ' ');
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    from = to + 1;
  }
  return out + line;
}

}  // namespace

bool Args::Has(std::string_view name) const {
  return std::any_of(options.begin(), options.end(),
                     [&](const Given& g) { return g.name == name; });
}

std::string Args::Last(std::string_view name, std::string_view fallback) const {
  for (auto it = options.rbegin(); it != options.rend(); ++it) {
    if (it->name == name) return it->value;
  }
  return std::string(fallback);
}

Result<Args> ParseArgs(std::span<const OptionSpec> specs, std::span<char* const> argv) {
  Args args;
  bool optionsEnded = false;
  for (size_t i = 0; i < argv.size(); ++i) {
    std::string_view a = argv[i];
    if (optionsEnded || a.size() < 2 || a[0] != '-') {
      args.paths.emplace_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    if (a == "-h" || a == "--help") {
      // Parsing goes on, so an unknown option after --help still fails.
      args.help = true;
      continue;
    }
    if (!a.starts_with("--")) return Fail("unknown option " + std::string(a));
    std::string_view name = a.substr(2);
    // Tells "--name=", which gives an empty value, from "--name", which takes the next word.
    std::optional<std::string> inlineValue;
    if (auto eq = name.find('='); eq != std::string_view::npos) {
      inlineValue = std::string(name.substr(eq + 1));
      name = name.substr(0, eq);
    }
    const OptionSpec* spec = find(specs, name);
    if (!spec) return Fail("unknown option --" + std::string(name));
    Given g{spec->name, ""};
    if (spec->value.empty()) {
      if (inlineValue) return Fail("option --" + std::string(name) + " takes no value");
    } else if (inlineValue) {
      g.value = *inlineValue;
    } else if (i + 1 < argv.size()) {
      // The next word is taken unexamined: in "--offset --help" the value is "--help" and no help
      // is asked for.
      g.value = argv[++i];
    } else {
      return Fail("option --" + std::string(name) + " needs a value");
    }
    args.options.push_back(std::move(g));
  }
  return args;
}


std::string Help(std::string_view usage, std::string_view about,
                 std::span<const OptionSpec> specs) {
  constexpr size_t kIndent = 26, kWidth = 96;
  std::string out = "Usage: " + std::string(usage) + "\n\n" + std::string(about) + "\n";
  if (specs.empty()) return out;
  out += "\nOptions:\n";
  for (const auto& s : specs) {
    std::string left = "  --";
    left += s.name;
    if (!s.value.empty()) left.append(" ").append(s.value);
    // A left part of 26 or more characters keeps its line, and the help text starts on the next
    // one.
    if (left.size() < kIndent) left.resize(kIndent, ' ');
    else left.append("\n").append(kIndent, ' ');
    out += left + wrap(s.help, kIndent, kWidth) + "\n";
  }
  out += "  -h, --help              show this help and exit\n";
  return out;
}

}  // namespace lumora::cli
