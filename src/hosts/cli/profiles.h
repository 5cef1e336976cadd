// lumora-cli profiles, and the --profile option of the commands that scan.
#pragma once

#include <span>

#include "hosts/cli/args.h"
#include "hosts/cli/session.h"

namespace lumora::cli {

// Lists the built-in delivery profiles with every number and its source.
int Profiles(std::span<char* const> args);

// The --profile option's description, for a command's option table.
inline constexpr OptionSpec kProfileOption = {
    "profile", "NAME", "also check against a delivery profile (see 'lumora-cli profiles')"};

// Makes the --profile option's profile the session's active profile. An unknown name fails
// naming the available ones.
Result<void> ChooseProfile(Session& s, const Args& args);

}  // namespace lumora::cli
