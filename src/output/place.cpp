#include "output/place.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>

#include "output/files.h"
#include "text/format.h"

namespace lumora::output {

namespace {

constexpr int kTemporaryTries = 100;

// dir + "/.lumora-" + six random letters or digits.
std::string temporaryPath(const std::string& dir) {
  static constexpr char kChars[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::string path = (dir == "/" ? "" : dir) + "/.lumora-";
  for (int i = 0; i < 6; ++i) path += kChars[random() % (sizeof kChars - 1)];
  return path;
}

// Whether the file system cannot make unnamed files in that folder (old kernels answer
// EISDIR, file systems without support EOPNOTSUPP).
bool noUnnamedFiles(int err) { return err == EOPNOTSUPP || err == EISDIR || err == EINVAL; }

}  // namespace

Result<Unplaced> Unplaced::Open(const std::string& dir, mode_t mode, std::string label) {
  int fd;
  do {
    fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) return Unplaced(fd, dir, "", std::move(label));
  if (!noUnnamedFiles(errno)) return std::unexpected(SysError("open", label, errno));
  for (int i = 0; i < kTemporaryTries; ++i) {
    std::string temp = temporaryPath(dir);
    fd = CreateExclusive(temp, mode);
    if (fd == -EEXIST) continue;
    if (fd < 0) return std::unexpected(SysError("open", label, -fd));
    return Unplaced(fd, dir, std::move(temp), std::move(label));
  }
  return std::unexpected(SysError("open", label, EEXIST));
}

Unplaced::Unplaced(Unplaced&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      dir_(std::move(other.dir_)),
      temp_(std::exchange(other.temp_, {})),
      label_(std::move(other.label_)) {}

Unplaced::~Unplaced() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

Result<void> Unplaced::Write(const Producer& produce, bool flush) {
  return flush ? WriteSync(fd_, label_, produce) : WriteOnly(fd_, label_, produce);
}

// Links the file by its descriptor; only an unnamed (O_TMPFILE) file gets here.
Result<bool> Unplaced::link(const std::string& path) {
  std::string self = "/proc/self/fd/" + text::Itoa(fd_);
  int rc = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
  // Without /proc, linking the descriptor itself needs a privilege.
  if (rc != 0 && errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0) {
    rc = ::linkat(fd_, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH);
  }
  if (rc == 0) return true;
  if (errno == EEXIST) return false;
  return std::unexpected(SysError("open", path, errno));
}

Result<bool> Unplaced::Place(const std::string& path) {
  if (temp_.empty()) return link(path);
  if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
    temp_.clear();
    return true;
  }
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS) return std::unexpected(SysError("open", path, errno));
  // No renaming without replacing here: a second link fails just as surely when the name
  // is taken, and the temporary name is then dropped.
  if (::link(temp_.c_str(), path.c_str()) != 0) {
    if (errno == EEXIST) return false;
    return std::unexpected(SysError("open", path, errno));
  }
  ::unlink(temp_.c_str());
  temp_.clear();
  return true;
}

Result<std::string> Unplaced::TemporaryName() {
  if (!temp_.empty()) return temp_;
  for (int i = 0; i < kTemporaryTries; ++i) {
    std::string temp = temporaryPath(dir_);
    auto linked = link(temp);
    if (!linked) return std::unexpected(linked.error());
    if (!*linked) continue;
    temp_ = std::move(temp);
    return temp_;
  }
  return std::unexpected(SysError("open", dir_ + "/.lumora-*", EEXIST));
}

}  // namespace lumora::output
