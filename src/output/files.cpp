#include "output/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <iterator>
#include <system_error>
#include <vector>

#include "parser/read.h"

namespace lumora::output {

Error SysError(std::string_view op, std::string_view path, int err) {
  std::string msg(op);
  msg += ' ';
  msg += path;
  msg += ": ";
  msg += std::generic_category().message(err);
  return Error{std::move(msg)};
}

int CreateExclusive(const std::string& path, mode_t mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? -errno : fd;
}

namespace {

Result<void> writeAll(int fd, const std::string& path, std::string_view bytes) {
  while (!bytes.empty()) {
    size_t chunk = bytes.size() < (1u << 30) ? bytes.size() : (1u << 30);
    ssize_t n = ::write(fd, bytes.data(), chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(SysError("write", path, errno));
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

// Asks the system to start putting a written range on disk now, so that the flush at the
// end of a long write has little left to wait for. Only a hint: the flush still decides.
void startWriteback(int fd, off_t from, size_t length) {
#ifdef __linux__
  (void)::sync_file_range(fd, from, static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
#else
  (void)fd, (void)from, (void)length;
#endif
}

}  // namespace

Result<void> WriteSyncClose(int fd, const std::string& path, std::string_view bytes) {
  return WriteSyncClose(fd, path, [bytes](const Piece& write) { return write(bytes); });
}

Result<void> WriteSync(int fd, const std::string& path, const Producer& produce) {
  Result<void> first = WriteOnly(fd, path, produce);
  if (first) first = SyncFile(fd, path);
  return first;
}

Result<void> SyncFile(int fd, const std::string& path) {
  if (::fsync(fd) != 0) return std::unexpected(SysError("sync", path, errno));
  return {};
}

namespace {

// Whether the running kernel reports writeback failures to syncfs (Linux 5.8 on).
bool syncfsReportsFailures() {
  static const bool reports = [] {
    struct utsname u {};
    if (::uname(&u) != 0) return false;
    unsigned major = 0, minor = 0;
    if (std::sscanf(u.release, "%u.%u", &major, &minor) != 2) return false;
    return major > 5 || (major == 5 && minor >= 8);
  }();
  return reports;
}

}  // namespace

bool FileSystemFlushCovers(int fd) {
#ifdef __linux__
  // The magic numbers of statfs(2)'s f_type.
  constexpr unsigned long kCovered[] = {0xEF53, 0x58465342, 0x9123683E, 0xF2F52010, 0x01021994};
  struct statfs fs {};
  if (!syncfsReportsFailures() || ::fstatfs(fd, &fs) != 0) return false;
  const auto type = static_cast<unsigned long>(fs.f_type);
  return std::find(std::begin(kCovered), std::end(kCovered), type) != std::end(kCovered);
#else
  (void)fd;
  return false;
#endif
}

Result<void> SyncFileSystem(int fd, const std::string& path) {
#ifdef __linux__
  if (::syncfs(fd) != 0) return std::unexpected(SysError("sync", path, errno));
  return {};
#else
  return SyncFile(fd, path);
#endif
}

Result<void> WriteOnly(int fd, const std::string& path, const Producer& produce) {
  // Writeback is asked for a mebibyte at a time, however small the pieces.
  constexpr off_t kWriteback = off_t{1} << 20;
  off_t written = 0, started = 0;
  Result<void> first = produce([&](std::string_view piece) -> Result<void> {
    if (auto ok = writeAll(fd, path, piece); !ok) return ok;
    written += static_cast<off_t>(piece.size());
    if (written - started >= kWriteback) {
      startWriteback(fd, started, static_cast<size_t>(written - started));
      started = written;
    }
    return {};
  });
  return first;
}

Result<void> WriteSyncClose(int fd, const std::string& path, const Producer& produce) {
  Result<void> first = WriteSync(fd, path, produce);
  // close is not retried on EINTR: the descriptor is released either way on Linux.
  if (::close(fd) != 0 && first) first = std::unexpected(SysError("close", path, errno));
  return first;
}

namespace {

Result<std::string> readAll(parser::Source* src) {
  std::string out;
  if (src->Info().st_size > 0) out.reserve(static_cast<size_t>(src->Info().st_size));
  char buf[1 << 16];
  while (true) {
    auto n = src->Read(buf, sizeof buf);
    if (!n) return std::unexpected(n.error());
    if (*n == 0) break;
    out.append(buf, *n);
  }
  return out;
}

}  // namespace

Result<std::string> ReadFile(const std::string& path, struct stat* info, std::stop_token stop) {
  auto src = parser::Source::Open(path, std::move(stop));
  if (!src) return std::unexpected(src.error());
  if (info != nullptr) *info = src->Info();
  return readAll(&*src);
}

Result<std::optional<std::string>> ReadFileIfThere(const std::string& path) {
  // A pipe would hold the start of every command that reads the settings until a writer
  // came, a device is not opened at all, and a folder cannot be read.
  auto refuse = [&path](mode_t mode) {
    return Fail("open " + path + ": " + std::string(parser::KindOf(mode)) +
                "; configuration files must be regular files");
  };
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return refuse(st.st_mode);
  auto src = parser::Source::Open(path);
  if (!src) {
    if (::access(path.c_str(), F_OK) != 0 && errno == ENOENT) return std::nullopt;
    return std::unexpected(src.error());
  }
  if (!S_ISREG(src->Info().st_mode)) return refuse(src->Info().st_mode);  // swapped meanwhile
  auto bytes = readAll(&*src);
  if (!bytes) return std::unexpected(bytes.error());
  return std::optional<std::string>(std::move(*bytes));
}

Result<void> MakeDirs(const std::string& path, mode_t mode) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return std::unexpected(SysError("mkdir", path, ENOTDIR));
  }
  std::string clean = CleanPath(path);
  size_t slash = clean.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    if (auto ok = MakeDirs(clean.substr(0, slash), mode); !ok) return ok;
  }
  if (::mkdir(clean.c_str(), mode) != 0) {
    int err = errno;
    // Another program may have created it meanwhile.
    if (err == EEXIST && ::stat(clean.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
    return std::unexpected(SysError("mkdir", path, err));
  }
  return {};
}

std::string CleanPath(std::string_view path) {
  bool rooted = !path.empty() && path.front() == '/';
  std::vector<std::string_view> parts;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(part);
      }
      continue;
    }
    parts.push_back(part);
  }
  std::string out = rooted ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    out += parts[i];
  }
  return out.empty() ? "." : out;
}

std::string AbsPath(std::string_view path) {
  if (!path.empty() && path.front() == '/') return CleanPath(path);
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf) == nullptr) return CleanPath(path);
  return CleanPath(std::string(buf) + "/" + std::string(path));
}

namespace {

std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A new, empty "<stem>-XXXXXX" file in folder; returns its descriptor and name.
Result<std::pair<int, std::string>> createTemp(const std::string& folder, std::string_view stem) {
  std::string name = folder + "/" + std::string(stem) + "-XXXXXX";
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  int fd = ::mkostemp(buf.data(), O_CLOEXEC);
  if (fd < 0) return std::unexpected(SysError("create", name, errno));
  return std::pair{fd, std::string(buf.data())};
}

}  // namespace

std::string ThroughLinks(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf) == nullptr) return path;
  return buf;
}

Result<std::string> MoveAside(const std::string& path, std::string_view suffix) {
  constexpr int kMaxNames = 9999;
  for (int n = 1; n <= kMaxNames; ++n) {
    std::string name = path + std::string(suffix);
    if (n > 1) name += " (" + std::to_string(n) + ")";
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
      return name;
    }
    if (errno != EEXIST) return std::unexpected(SysError("rename", path + " " + name, errno));
  }
  return Fail("too many filename collisions");
}

Result<void> ReplaceFile(const std::string& given, std::string_view bytes,
                         std::string_view tempStem, mode_t folderMode) {
  // A link (a configuration kept elsewhere, in a dotfiles folder say) keeps pointing at it.
  const std::string path = ThroughLinks(given);
  std::string folder = folderOf(path);
  if (auto ok = MakeDirs(folder, folderMode); !ok) return ok;
  auto temp = createTemp(folder, tempStem);
  if (!temp) return std::unexpected(temp.error());
  auto [fd, tempPath] = *temp;
  Result<void> done = WriteSyncClose(fd, tempPath, bytes);
  if (done && ::rename(tempPath.c_str(), path.c_str()) != 0) {
    done = std::unexpected(SysError("rename", tempPath, errno));
  }
  // After a successful rename there is nothing left to remove.
  if (!done) ::unlink(tempPath.c_str());
  return done;
}

}  // namespace lumora::output
