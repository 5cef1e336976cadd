// The delivery profiles as the service lists them: every built-in, then every user profile
// (see profile/store.h), with the user file's error while it is broken. Plain values.
#pragma once

#include <string>
#include <vector>

#include "profile/profile.h"
#include "text/json.h"

namespace lumora::app {

struct ProfileRow {
  profile::ProfilePtr profile;  // never null
  bool builtIn = false;
  std::string copiedFrom;  // "" for a built-in
};

struct ProfileList {
  std::vector<ProfileRow> profiles;
  std::string error;  // why the user profiles could not be read; "" when they could
};

// {"profiles": [{"name", "title", "builtIn", "copiedFrom", then profile::ToJSON's numbers,
// "checks" and "charRule"}], "error"}.
text::Json ToJSON(const ProfileList& list);

}  // namespace lumora::app
