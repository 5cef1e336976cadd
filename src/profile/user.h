// User profiles: a copy of a built-in or another user profile under a new name, with its own
// numbers and checks. Custom is the plain record (what the file and the page hold); the
// profiles in effect are one process-wide set that Lookup and Names consult beside the
// built-ins, replaced whole by Use (see store.h). Thread-safe.
//
//   Custom mine = CopyOf(*Find("netflix-adult"), "my-netflix");
//   mine.values[0] = 40;                                   // maxChars, in Fields() order
//   if (auto ok = Validate(mine); !ok) ... ok.error().message
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "profile/profile.h"
#include "text/error.h"
#include "text/json.h"

namespace lumora::profile {

inline constexpr size_t kFieldCount = 8;  // Fields().size()

struct Custom {
  std::string name;
  std::string title;
  std::string copiedFrom;  // the profile it was first copied from
  std::array<double, kFieldCount> values{};        // in Fields() order
  std::array<std::string, kFieldCount> sources{};  // where each value comes from
  uint8_t checks = 0;
  bool operator==(const Custom&) const = default;
};

// base under a new name: its numbers and checks, each source "user profile, copied from
// BASE: <base's source>" (a user base's sources are kept as they are).
Custom CopyOf(const Profile& base, std::string name, bool baseIsUser = false);

// The sources of next's numbers after an edit: a value equal to before's keeps before's
// source, any other is "user profile, copied from NAME; set by the user".
void SourcesAfterEdit(Custom& next, const Custom& before);

// Whether name may name a user profile: 1 to 40 of a-z, 0-9, "-", "_", starting with a
// letter or digit, and no built-in's name.
Result<void> CheckName(std::string_view name);
// Validate: CheckName, a title of at most 100 bytes of UTF-8, every number whose check applies (and the
// frame rate) within its Field range, whole where it must be, a number whose check is off 0
// or within range, and a maximum duration not under the minimum.
Result<void> Validate(const Custom& c);

// The record of a profile: name, title, then each Field key as {"value", "source"}, the
// checks' names, and the character rule.
text::Json ToJSON(const Profile& p);
// A user profile's record: ToJSON of its profile with "copiedFrom" after the title.
text::Json ToJSON(const Custom& c);
// Reads a record as ToJSON writes it; a number may also be given bare (40) instead of
// {"value": 40}. Unknown checks and wrong types fail with a message naming the field.
Result<Custom> FromJSON(const text::Json& j);

// The profile a record describes, alive as long as the pointer.
ProfilePtr Make(const Custom& c);

// Puts these user profiles in effect for Lookup and Names, in this order, replacing those
// before; each call changes Version.
void Use(const std::vector<Custom>& profiles);
// The user profiles in effect.
std::vector<Custom> InEffect();
// A number that changes whenever the user profiles in effect do.
uint64_t Version();

}  // namespace lumora::profile
