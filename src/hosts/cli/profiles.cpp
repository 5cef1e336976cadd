// lumora-cli profiles: the delivery profiles (built-in, then the user's), their numbers and
// where each comes from.
#include "hosts/cli/profiles.h"

#include <cmath>
#include <iostream>
#include <string>

#include "hosts/cli/commands.h"
#include "profile/profile.h"
#include "profile/store.h"
#include "settings/settings.h"
#include "text/format.h"

namespace lumora::cli {
namespace {

constexpr std::string_view kUsage = "lumora-cli profiles";
constexpr std::string_view kAbout =
    "Lists the built-in delivery profiles: each limit, its unit and the style guide it comes\n"
    "from, then the user profiles (profiles.json in the configuration folder), each marked\n"
    "\"user profile\". 'lumora-cli check --profile NAME' checks files against one of them;\n"
    "'lumora-cli fix --profile NAME --repair delivery' repairs them to its limits.";

// A number as the profile states it, to three decimals at most (23.976, not 23.976023...).
std::string number(double x) { return text::FormatFloat(std::round(x * 1000) / 1000); }

struct Row {
  std::string_view label;
  profile::Limit profile::Profile::*limit;
  std::string_view unit;
  profile::Check check;  // 0 for a number that no check turns off
};

constexpr Row kRows[] = {
    {"characters per line", &profile::Profile::maxChars, "", profile::kLineLength},
    {"lines per cue", &profile::Profile::maxLines, "", profile::kLines},
    {"reading speed", &profile::Profile::maxCPS, " characters per second", profile::kReadingSpeed},
    {"minimum duration", &profile::Profile::minDurationMs, " ms", profile::kMinDuration},
    {"maximum duration", &profile::Profile::maxDurationMs, " ms", profile::kMaxDuration},
    {"minimum gap", &profile::Profile::minGapFrames, " frames", profile::kMinGap},
    {"frame rate", &profile::Profile::frameRate, " fps", profile::kMinGap},
    {"chaining, gaps under", &profile::Profile::chainFrames, " frames", profile::kMinGap},
};

// mark: "" for a built-in, else what follows the name in parentheses. A user profile's title
// and sources are read from its file: shown escaped, as other outside text on a terminal.
std::string describe(const profile::Profile& p, const std::string& mark = "") {
  std::string out = std::string(p.name) + (mark.empty() ? "" : " (" + mark + ")") + ": " +
                    text::Escape(p.title) + "\n";
  for (const Row& r : kRows) {
    const profile::Limit& l = p.*r.limit;
    out += "  " + std::string(r.label) + ": ";
    out += p.applies(r.check) ? number(l.value) + std::string(r.unit) : "not checked";
    out += " (" + text::Escape(l.source) + ")\n";
  }
  out += "  characters counted: " + std::string(p.charRule) + "\n";
  return out;
}

}  // namespace

int Profiles(std::span<char* const> argv) {
  auto args = ParseArgs({}, argv);
  if (args && args->help) {
    std::cout << Help(kUsage, kAbout, {});
    return kClean;
  }
  if (!args || !args->paths.empty()) {
    LineWriter errors(stderr);
    Complain(errors, args ? "profiles takes no arguments" : args.error().message);
    return kTrouble;
  }
  std::string out;
  for (const profile::Profile& p : profile::BuiltIn()) {
    out += (out.empty() ? "" : "\n") + describe(p);
  }
  auto folder = settings::Folder();
  profile::UserProfiles user(folder ? *folder + "/" + std::string(profile::kUserFile) : "");
  const Result<void> loaded = user.Load();
  for (const profile::Custom& c : user.List()) {
    out += "\n" + describe(*profile::Make(c), "user profile, copied from " + c.copiedFrom);
  }
  std::cout << out;
  std::cout.flush();
  if (!loaded) {
    LineWriter errors(stderr);
    Complain(errors, loaded.error().message);
    return kTrouble;
  }
  return kClean;
}

void ChooseProfile(const Args& args, settings::Settings& into) {
  if (args.Has("profile")) into.Profile = args.Last("profile");
}

}  // namespace lumora::cli
