// The operations of `lumora-cli fix`, read from its options in the order given:
//   --repair NAMES     "repair" with the named switches (comma-separated), "default" for the
//                      switches the window's Repair dialog ticks, "all" for every one outside
//                      the delivery group, "delivery" for every one in it
//   --offset MS        "offset"
//   --fps FROM:TO      "fps"
//   --resync A:B:C:D   "resync"
//   --from N           after --offset, --fps or --resync: that step moves entries N onward
//   --entries A-B      ... or entries A to B (1-based positions, both included)
//   --replace FIND     "replace", completed by the --with, --regex, --case-sensitive and
//                      --whole-word options that follow it
//   --text TOOL        "text" (maxChars and maxLines are filled in later from the settings)
//   --to FORMAT        "convert"
//   --sync-to PATH     "sync" to a media file, a subtitle file already in time, or the media
//                      paired by name in a folder; every one takes --sync-mode (offset, linear
//                      or auto, the default) and --force-sync, wherever they are given
// Values are checked only for their form (numbers, the count of ":"-separated parts, known
// repair names); what they mean is the service's business. Switch and tool names come from
// the repair module's tables (repair::Switches, repair::TextTools).
#pragma once

#include <string>
#include <vector>

#include "hosts/cli/args.h"
#include "repair/operation.h"

namespace lumora::cli {

struct Step {
  std::string label;  // the option as written: "--offset 1500"
  repair::Operation op;
  bool with = false;  // a --replace step got its --with
  int audioStream = -1;  // a "sync" step's --audio-stream; -1 for the default stream
};

Result<std::vector<Step>> ReadSteps(const Args& args);

// Sets MaxChars and MaxLines of every step whose kind reads them ("text").
void FillTextLimits(std::vector<Step>& steps, int64_t maxChars, int64_t maxLines);

// A switch's name on the command line: its key in words joined by "-" ("line-endings").
std::string SwitchName(std::string_view key);
// The help of --repair and --text, listing the names.
std::string RepairHelp();
std::string TextHelp();

}  // namespace lumora::cli
