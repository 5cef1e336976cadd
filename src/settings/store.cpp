// Where settings.json lives, and reading and replacing it.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "output/files.h"
#include "settings/settings.h"

namespace lumora::settings {

namespace {

std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A new, empty "settings-XXXXXX" file beside path; returns its descriptor and name.
Result<std::pair<int, std::string>> createTemp(const std::string& folder) {
  std::string name = folder + "/settings-XXXXXX";
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  int fd = ::mkostemp(buf.data(), O_CLOEXEC);
  if (fd < 0) return std::unexpected(output::sysError("create", name, errno));
  return std::pair{fd, std::string(buf.data())};
}

}  // namespace

Result<std::string> Path() {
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
  return base + "/Lumora/settings.json";
}

Loaded Load() {
  auto path = Path();
  if (!path) return Loaded{Defaults(), path.error()};
  return LoadFrom(*path);
}

Loaded LoadFrom(const std::string& path) {
  auto bytes = output::readFile(path);
  if (!bytes) {
    // Only a file that is not there at all counts as "no settings yet".
    if (::access(path.c_str(), F_OK) != 0 && errno == ENOENT) return Loaded{Defaults(), {}};
    return Loaded{Defaults(), bytes.error()};
  }
  auto json = text::ParseJSON(*bytes);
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
  std::string folder = folderOf(path);
  if (auto ok = output::makeDirs(folder, 0700); !ok) return ok;
  std::string bytes = Encode(s);
  auto temp = createTemp(folder);
  if (!temp) return std::unexpected(temp.error());
  auto [fd, tempPath] = *temp;
  Result<void> done = output::writeSyncClose(fd, tempPath, bytes);
  if (done && ::rename(tempPath.c_str(), path.c_str()) != 0) {
    done = std::unexpected(output::sysError("rename", tempPath, errno));
  }
  // After a successful rename there is nothing left to remove.
  if (!done) ::unlink(tempPath.c_str());
  return done;
}

}  // namespace lumora::settings
