#include "app/walk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "output/files.h"
#include "text/unicode.h"

namespace lumora::app {

namespace {

struct Item {
  std::string name;
  bool folder = false;  // a real folder, not a link to one
};

std::string join(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

bool isFolder(const std::string& path, const dirent* d) {
  if (d->d_type != DT_UNKNOWN) return d->d_type == DT_DIR;
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder's entries sorted by name, byte by byte; or the error text.
Result<std::vector<Item>> list(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return std::unexpected(output::sysError("open", folder, errno));
  std::vector<Item> items;
  errno = 0;
  while (const dirent* d = ::readdir(dir)) {
    std::string name = d->d_name;
    if (name != "." && name != "..") items.push_back({name, isFolder(join(folder, name), d)});
    errno = 0;
  }
  int err = errno;
  ::closedir(dir);
  if (err != 0) return std::unexpected(output::sysError("readdir", folder, err));
  std::sort(items.begin(), items.end(),
            [](const Item& a, const Item& b) { return a.name < b.name; });
  return items;
}

}  // namespace

bool supported(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string ext = text::ToLowerASCII(name.substr(dot));
  return ext == ".srt" || ext == ".ass" || ext == ".ssa" || ext == ".vtt";
}

void walk(const std::string& folder, std::stop_token stop, std::vector<std::string>& found,
          const std::function<void(const std::string&, const std::string&)>& problem) {
  auto items = list(folder);
  if (!items) {
    problem(folder, items.error().message);
    return;
  }
  for (const Item& item : *items) {
    if (stop.stop_requested()) return;
    std::string path = join(folder, item.name);
    if (item.folder) {
      walk(path, stop, found, problem);
    } else if (supported(path)) {
      found.push_back(std::move(path));
    }
  }
}

}  // namespace lumora::app
