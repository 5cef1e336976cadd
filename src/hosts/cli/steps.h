// The operations of `lumora-cli fix`, read from its options in the order given:
//   --repair NAMES     "repair" with the named switches (comma-separated), "default" for the
//                      switches the window's Repair dialog ticks, "all" for all ten
//   --offset MS        "offset"
//   --fps FROM:TO      "fps"
//   --resync A:B:C:D   "resync"
//   --replace FIND     "replace", completed by the --with, --regex, --case-sensitive and
//                      --whole-word options that follow it
//   --text TOOL        "text" (maxChars and maxLines are filled in later from the settings)
//   --to FORMAT        "convert"
// Values are checked only for their form (numbers, the count of ":"-separated parts, known
// repair names); what they mean is the service's business.
#pragma once

#include <string>
#include <vector>

#include "hosts/cli/args.h"
#include "text/json.h"

namespace lumora::cli {

struct Step {
  std::string label;  // the option as written: "--offset 1500"
  text::Json op;      // the Operation record
};

Result<std::vector<Step>> ReadSteps(const Args& args);

// Sets maxChars and maxLines of every "text" step.
void FillTextLimits(std::vector<Step>& steps, int64_t maxChars, int64_t maxLines);

}  // namespace lumora::cli
