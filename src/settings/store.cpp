// Where settings.json lives, and reading and replacing it.

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "output/files.h"
#include "settings/settings.h"

namespace lumora::settings {

Result<std::string> Folder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg != nullptr && *xdg != '\0') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
      return Fail("neither $XDG_CONFIG_HOME nor $HOME is defined");
    }
    base = std::string(home) + "/.config";
  }
  return base + "/Lumora";
}

Result<std::string> Path() {
  auto folder = Folder();
  if (!folder) return folder;
  return *folder + "/settings.json";
}

Loaded Load() {
  auto path = Path();
  if (!path) return Loaded{Defaults(), path.error()};
  return LoadFrom(*path);
}

Loaded LoadFrom(const std::string& path) {
  // Only a file that is not there at all counts as "no settings yet".
  auto bytes = output::ReadFileIfThere(path);
  if (!bytes) return Loaded{Defaults(), bytes.error()};
  if (!*bytes) return Loaded{Defaults(), {}};
  auto json = text::ParseJSON(**bytes);
  if (!json) return Loaded{Defaults(), json.error()};
  auto decoded = FromJSON(*json, Defaults());
  if (!decoded) return Loaded{Defaults(), decoded.error()};
  if (auto ok = Validate(*decoded); !ok) return Loaded{Defaults(), ok.error()};
  return Loaded{*decoded, {}};
}

Result<void> Save(const Settings& s) {
  if (auto ok = Validate(s); !ok) return ok;
  auto path = Path();
  if (!path) return std::unexpected(path.error());
  return SaveTo(*path, s);
}

Result<void> SaveTo(const std::string& path, const Settings& s) {
  if (auto ok = Validate(s); !ok) return ok;
  // A file that is there but could not be used is kept aside, never overwritten: it may
  // hold choices the user wants back once its mistake is found.
  const std::string target = output::ThroughLinks(path);
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && LoadFrom(target).error) {
    if (auto aside = output::MoveAside(target, ".broken"); !aside) {
      return std::unexpected(aside.error());
    }
  }
  return output::ReplaceFile(target, Encode(s), "settings", 0700);
}

}  // namespace lumora::settings
