// Command-line options, described as data. Every option is long ("--name"); one that takes a
// value accepts "--name VALUE" and "--name=VALUE" (VALUE may begin with "-", so "--offset
// -1500" works). "--" ends the options; "-h" and "--help" ask for help anywhere. Options keep
// the order in which they were given, because some commands apply them in that order.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/error.h"

namespace lumora::cli {

struct OptionSpec {
  std::string_view name;  // without the dashes: "offset"
  std::string_view value;  // the value's placeholder in help ("MS"); "" for a switch
  std::string_view help;
};

struct Given {
  std::string_view name;  // the option's long name, as declared
  std::string value;       // "" for a switch
};

struct Args {
  std::vector<Given> options;      // in the order given
  std::vector<std::string> paths;  // the other arguments, in order
  bool help = false;
  bool Has(std::string_view name) const;
  // The last value given for name, or fallback.
  std::string Last(std::string_view name, std::string_view fallback = "") const;
};

// Fails with "unknown option --x" or "option --x needs a value".
Result<Args> ParseArgs(std::span<const OptionSpec> specs, std::span<char* const> argv);

// The help text: the usage line, the description and one line per option.
std::string Help(std::string_view usage, std::string_view about,
                 std::span<const OptionSpec> specs);

}  // namespace lumora::cli
