#include "app/walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>

#include "format/format.h"
#include "parser/parser.h"
#include "output/files.h"
#include "parser/read.h"
#include "text/unicode.h"

namespace lumora::app {

namespace {

struct Item {
  std::string name;
  unsigned char type = DT_UNKNOWN;  // DT_DIR only for a real folder, not a link to one
};

std::string join(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// The entry's own type (a link is DT_LNK), asking the file system when the listing did not
// say.
unsigned char typeOf(const std::string& path, const dirent* d) {
  if (d->d_type != DT_UNKNOWN) return d->d_type;
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? static_cast<unsigned char>(IFTODT(st.st_mode))
                                         : static_cast<unsigned char>(DT_UNKNOWN);
}

// The real path of path with every link resolved, or "" when it cannot be had.
std::string realPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}

// Whether the link at path leads outside root (a real path); a link whose target cannot be
// resolved counts as leading outside.
bool leadsOut(const std::string& path, const std::string& root) {
  std::string target = realPath(path);
  if (target.empty() || root.empty()) return true;
  if (root == "/") return false;
  return !(target.size() > root.size() && target.starts_with(root) && target[root.size()] == '/');
}

// Whether a walked entry that passes supported is taken; otherwise why not. A link is taken
// when it leads to a regular file or a folder (reading the latter reports it) or nowhere
// (reading reports that); only what cannot be read as a subtitle file is refused.
std::optional<std::string> refusal(const std::string& path, unsigned char type) {
  if (type == DT_REG || type == DT_UNKNOWN) return std::nullopt;
  struct stat st {};
  if (type == DT_LNK && ::stat(path.c_str(), &st) != 0) return std::nullopt;
  mode_t mode = type == DT_LNK ? st.st_mode : DTTOIF(type);
  if (S_ISREG(mode) || S_ISDIR(mode)) return std::nullopt;
  return "skipped: " + std::string(parser::KindOf(mode)) + ", not a regular file";
}

// The folder's entries sorted by name, byte by byte; or the error text.
Result<std::vector<Item>> list(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return std::unexpected(output::SysError("open", folder, errno));
  std::vector<Item> items;
  errno = 0;
  while (const dirent* d = ::readdir(dir)) {
    std::string name = d->d_name;
    if (name != "." && name != "..") items.push_back({name, typeOf(join(folder, name), d)});
    errno = 0;
  }
  int err = errno;
  ::closedir(dir);
  if (err != 0) return std::unexpected(output::SysError("readdir", folder, err));
  std::sort(items.begin(), items.end(),
            [](const Item& a, const Item& b) { return a.name < b.name; });
  return items;
}

// Whether a file of a shared extension (.txt, .sub, .json) is one of the formats that read
// it, by its first bytes; a file of any other extension is, by its name.
bool looksRead(const std::string& path) {
  std::string extension = parser::Extension(path);
  if (!format::Claimed(extension) || format::TakenByName(extension)) return true;  // videos: by name
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return true;  // the import will say why it cannot be read
  char head[format::kSniffBytes];
  ssize_t n = ::read(fd, head, sizeof head);
  ::close(fd);
  return n < 0 || format::Sniffed(extension, std::string_view(head, static_cast<size_t>(n)));
}

void walkIn(const std::string& folder, const std::string& root, std::stop_token stop,
            std::vector<Listed>& found,
            const std::function<void(const std::string&, const std::string&)>& problem,
            const std::function<bool(std::string_view)>& also) {
  auto items = list(folder);
  if (!items) {
    problem(folder, items.error().message);
    return;
  }
  for (const Item& item : *items) {
    if (stop.stop_requested()) return;
    std::string path = join(folder, item.name);
    if (item.type == DT_DIR) {
      walkIn(path, root, stop, found, problem, also);
    } else if (supported(path) || (also && also(path))) {
      if (auto why = refusal(path, item.type)) {
        problem(path, *why);
        continue;
      }
      if (!looksRead(path)) continue;
      bool out = item.type == DT_LNK && leadsOut(path, root);
      found.push_back({std::move(path), out, true});
    }
  }
}

}  // namespace

// The folder walk keeps what the reader would read: the same extension rule, asked of the
// format table.
bool supported(std::string_view path) { return format::Claimed(parser::Extension(path)); }

void walk(const std::string& folder, std::stop_token stop, std::vector<Listed>& found,
          const std::function<void(const std::string&, const std::string&)>& problem,
          const std::function<bool(std::string_view)>& also) {
  walkIn(folder, realPath(folder), std::move(stop), found, problem, also);
}

}  // namespace lumora::app
