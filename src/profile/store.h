// The user's profiles file (profiles.json in the configuration folder): a JSON list of
// user profile records (see user.h), two-space indented, no final line feed. Thread-safe.
//
// Load reads it and puts its profiles in effect; a missing file is no profiles. A file that
// cannot be read or is broken (not JSON, a bad record, a clash of names) is reported by Load
// and then left as it is: Save and Delete refuse to write over it until a Load succeeds.
// Save and Delete replace the file through a temporary "profiles-*" sibling
// (output::ReplaceFile), as the settings are saved, and put the new set in effect.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profile/user.h"
#include "text/error.h"

namespace lumora::profile {

// The file's name in the configuration folder.
inline constexpr std::string_view kUserFile = "profiles.json";

class UserProfiles {
 public:
  // path: the file; "" keeps the profiles in memory only.
  explicit UserProfiles(std::string path = "");
  // Reads the file again. On failure there are no user profiles, and the error names the
  // file: "user profiles PATH: ...".
  Result<void> Load();
  // The profiles, in the order of the file.
  std::vector<Custom> List() const;
  // Why the file may not be written, or none.
  std::optional<Error> Broken() const;
  // Adds c, or replaces the user profile of its name: a new one must name an existing
  // profile in copiedFrom; an edited one keeps what it was copied from. The sources of its
  // numbers are set here (CopyOf, SourcesAfterEdit), whatever c carries. Fails on Validate's
  // messages, and while the file is broken.
  Result<Custom> Save(Custom c);
  // Removes the user profile of that name; "no user profile %q" when there is none.
  Result<void> Delete(std::string_view name);

 private:
  Result<void> write(std::vector<Custom> next);  // requires mu_
  std::string path_;
  mutable std::mutex mu_;
  std::vector<Custom> list_;
  std::optional<Error> broken_;
};

// A file's bytes as Load reads them, or why they are no list of user profiles.
Result<std::vector<Custom>> ParseFile(std::string_view bytes);
// The bytes Save writes.
std::string EncodeFile(const std::vector<Custom>& list);

}  // namespace lumora::profile
