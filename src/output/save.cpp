// Save: a new output file beside nothing it could harm, or a guarded replacement of the
// source. The only call that changes an existing file is the rename at the end of
// replaceSource; every other write goes to a file this code has just created exclusively.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "output/files.h"
#include "output/output.h"
#include "output/testing.h"
#include "text/format.h"
#include "text/unicode.h"

namespace lumora::output {

namespace testing {
namespace {
std::function<void(Step)>& hook() {
  static std::function<void(Step)> h;
  return h;
}
}  // namespace
void SetHook(std::function<void(Step)> h) { hook() = std::move(h); }
}  // namespace testing

namespace {

constexpr int kMaxNames = 9999;

void reach(testing::Step step) {
  if (testing::hook()) testing::hook()(step);
}

bool knownFormat(std::string_view f) {
  return f == "srt" || f == "vtt" || f == "ass" || f == "ssa";
}

// The extension with its dot: from the last "." after the last "/" or "\", else "".
std::string_view extension(std::string_view path) {
  size_t dot = path.rfind('.');
  size_t sep = path.find_last_of("/\\");
  if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep)) return {};
  return path.substr(dot);
}

std::string parentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

Result<std::string> saveNew(std::string_view source, std::string_view folder,
                            std::string_view suffix, std::string_view format,
                            const Producer& bytes) {
  if (folder.empty()) return Fail("select an output folder first");
  // Check the name first, so that a refused save does not even create the folder.
  if (auto first = Candidate(source, folder, suffix, format, 1); !first) return first;
  if (auto ok = makeDirs(std::string(folder), 0755); !ok) return std::unexpected(ok.error());
  std::string sourceKey = text::ToLower(absPath(source));
  for (int n = 1; n <= kMaxNames; ++n) {
    auto path = Candidate(source, folder, suffix, format, n);
    if (!path) return path;
    if (text::ToLower(absPath(*path)) == sourceKey) return Fail("output cannot equal source");
    int fd = createExclusive(*path, 0644);
    if (fd == -EEXIST) continue;
    if (fd < 0) return std::unexpected(sysError("open", *path, -fd));
    if (auto ok = writeSyncClose(fd, *path, bytes); !ok) {
      ::unlink(path->c_str());
      return std::unexpected(ok.error());
    }
    return path;
  }
  return Fail("too many filename collisions");
}

// Writes old to the first free name of source.bak, source.bak.2, ... (mode 0600).
Result<std::string> writeBackup(const std::string& source, std::string_view old) {
  for (int k = 1; k <= kMaxNames; ++k) {
    std::string name = source + ".bak";
    if (k >= 2) {
      name += '.';
      name += text::Itoa(k);
    }
    int fd = createExclusive(name, 0600);
    if (fd == -EEXIST) continue;
    if (fd < 0) return std::unexpected(sysError("open", name, -fd));
    if (auto ok = writeSyncClose(fd, name, old); !ok) return Wrap("backup failed", ok.error());
    return name;
  }
  return Fail("unable to create backup");
}

// A temporary file that is deleted when it goes out of scope, unless it was renamed away.
struct TempFile {
  std::string path;
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (!path.empty()) ::unlink(path.c_str());
  }
};

// Creates ".lumora-*" beside target with target's owner (where allowed) and permission
// bits, and writes bytes to it.
Result<void> writeTemp(TempFile& tmp, const std::string& target, const struct stat& info,
                       const Producer& bytes) {
  std::string dir = parentOf(target);
  std::string name = (dir == "/" ? "" : dir) + "/.lumora-XXXXXX";
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  int fd = ::mkostemp(buf.data(), O_CLOEXEC);
  if (fd < 0) return std::unexpected(sysError("open", dir + "/.lumora-*", errno));
  tmp.path = buf.data();
  // Ownership can only be kept with the privilege to give files away; without it the
  // replacement belongs to the saving user, as any new file would.
  (void)!::fchown(fd, info.st_uid, info.st_gid);
  if (::fchmod(fd, info.st_mode & 0777) != 0) {
    int err = errno;
    ::close(fd);
    return std::unexpected(sysError("chmod", tmp.path, err));
  }
  return writeSyncClose(fd, tmp.path, bytes);
}

// The file a source path names: through symbolic links, so that the link keeps pointing at
// the new content.
Result<std::string> resolve(const std::string& source) {
  char buf[PATH_MAX];
  if (::realpath(source.c_str(), buf) == nullptr) {
    return std::unexpected(sysError("open", source, errno));
  }
  return std::string(buf);
}

// Flushes the folder entry of the rename; the replacement is already complete without it.
void syncFolder(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

Result<std::string> replaceSource(const std::string& source, std::string_view format,
                                  const Producer& bytes, bool confirm) {
  if (!confirm) return Fail("replacing the original requires explicit confirmation");
  if (!knownFormat(format)) return Fail("unsupported output format");
  std::string_view ext = extension(source);  // with its dot, or empty
  if (ext.empty() || !text::EqualFoldASCII(ext.substr(1), format)) {
    return Fail("replace original requires the same file format");
  }
  auto target = resolve(source);
  if (!target) return target;
  struct stat info {};
  auto old = readFile(*target, &info);
  if (!old) return old;
  auto backup = writeBackup(source, *old);
  if (!backup) return backup;
  reach(testing::Step::BackupWritten);
  TempFile tmp;
  if (auto ok = writeTemp(tmp, *target, info, bytes); !ok) return std::unexpected(ok.error());
  reach(testing::Step::TempWritten);
  auto now = readFile(*target);
  if (!now) return now;
  if (*now != *old) return Fail("source changed while saving; backup retained at " + *backup);
  reach(testing::Step::BeforeRename);
  if (::rename(tmp.path.c_str(), target->c_str()) != 0) {
    Error err = sysError("rename", tmp.path + " " + *target, errno);
    return Fail("replace failed; backup retained at " + *backup + ": " + err.message);
  }
  tmp.path.clear();
  syncFolder(parentOf(*target));
  return source;
}

}  // namespace

Result<std::string> Save(std::string_view source, std::string_view folder,
                         std::string_view suffix, std::string_view format, bool replace,
                         const Producer& produce, bool confirm) {
  if (replace) return replaceSource(std::string(source), format, produce, confirm);
  return saveNew(source, folder, suffix, format, produce);
}

Result<std::string> Save(std::string_view source, std::string_view folder,
                         std::string_view suffix, std::string_view format, bool replace,
                         std::string_view bytes, bool confirm) {
  Producer whole = [bytes](const Piece& write) { return write(bytes); };
  return Save(source, folder, suffix, format, replace, whole, confirm);
}

}  // namespace lumora::output
