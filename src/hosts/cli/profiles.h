// lumora-cli profiles, and the --profile option of the commands that scan.
#pragma once

#include <span>

#include "hosts/cli/args.h"
#include "hosts/cli/session.h"
#include "settings/settings.h"

namespace lumora::cli {

// Lists the built-in delivery profiles with every number and its source.
int Profiles(std::span<char* const> args);

// The --profile option's description, for a command's option table.
inline constexpr OptionSpec kProfileOption = {
    "profile", "NAME", "also check against a delivery profile (see 'lumora-cli profiles')"};

// Puts the --profile option's profile into the settings a run uses; an unknown name is
// refused when they are made current (naming the available ones).
void ChooseProfile(const Args& args, settings::Settings& into);

}  // namespace lumora::cli
