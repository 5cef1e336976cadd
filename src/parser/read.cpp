#include "parser/read.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "text/format.h"

namespace lumora::parser {
namespace {

Error systemError(std::string_view op, const std::string& path, int err) {
  return Error{std::string(op) + " " + path + ": " +
               std::error_code(err, std::generic_category()).message()};
}

Error refused(const std::string& path, mode_t mode) {
  return Error{"open " + path + ": " + std::string(Unreadable(mode)) + ", not a subtitle file"};
}

Error tooLarge(const std::string& path) {
  return Error{"read " + path + ": larger than " + text::Itoa(kMaxFileBytes >> 20) +
               " MiB, too large for a subtitle file"};
}

}  // namespace

std::string_view Unreadable(mode_t mode) {
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "";
}

std::string_view KindOf(mode_t mode) {
  if (S_ISREG(mode)) return "a regular file";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISLNK(mode)) return "a symbolic link";
  std::string_view other = Unreadable(mode);
  return other.empty() ? "an unknown kind of file" : other;
}

Result<Source> Source::Open(const std::string& path, std::stop_token stop) {
  // A device is refused before it is opened: opening some has effects of its own.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !Unreadable(st.st_mode).empty()) {
    return std::unexpected(refused(path, st.st_mode));
  }
  // Without O_NONBLOCK, opening a named pipe waits for a writer with no way to cancel.
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(systemError("open", path, errno));
  Source src(fd, path, st, std::move(stop));
  if (::fstat(fd, &src.info_) != 0) return std::unexpected(systemError("stat", path, errno));
  // The path may have been swapped for another file since it was looked up.
  if (!Unreadable(src.info_.st_mode).empty()) return std::unexpected(refused(path, src.info_.st_mode));
  if (S_ISREG(src.info_.st_mode) && src.info_.st_size > kMaxFileBytes) {
    return std::unexpected(tooLarge(path));
  }
  return src;
}

Source::Source(int fd, std::string path, const struct stat& info, std::stop_token stop)
    : fd_(fd), path_(std::move(path)), info_(info), stop_(std::move(stop)) {}

Source::Source(Source&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      wake_(std::exchange(other.wake_, -1)),
      path_(std::move(other.path_)),
      info_(other.info_),
      stop_(std::move(other.stop_)),
      total_(other.total_) {}

Source& Source::operator=(Source&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    wake_ = std::exchange(other.wake_, -1);
    path_ = std::move(other.path_);
    info_ = other.info_;
    stop_ = std::move(other.stop_);
    total_ = other.total_;
  }
  return *this;
}

Source::~Source() { close(); }

void Source::close() {
  // close is not retried on EINTR: the descriptor is released either way on Linux.
  if (fd_ >= 0) ::close(fd_);
  if (wake_ >= 0) ::close(wake_);
  fd_ = wake_ = -1;
}

Result<size_t> Source::Read(char* p, size_t n) {
  // A pipe without a writer reads as its end at once, so a pipe is read only once poll
  // says it has data or its writer has gone.
  const bool pipe = S_ISFIFO(info_.st_mode);
  for (;;) {
    if (pipe) {
      if (auto ready = waitReadable(); !ready) return std::unexpected(ready.error());
    }
    ssize_t got = ::read(fd_, p, n);
    if (got < 0 && (errno == EINTR || (pipe && errno == EAGAIN))) continue;
    if (got < 0) return std::unexpected(systemError("read", path_, errno));
    total_ += got;
    if (total_ > kMaxFileBytes) return std::unexpected(tooLarge(path_));
    return static_cast<size_t>(got);
  }
}

// Waits until the pipe can be read or stop is requested. The stop callback signals an
// eventfd that poll watches beside the pipe, so a cancel ends the wait without a timeout.
Result<void> Source::waitReadable() {
  if (wake_ < 0 && stop_.stop_possible()) {
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) return std::unexpected(systemError("eventfd", path_, errno));
  }
  std::stop_callback wake(stop_, [fd = wake_] {
    uint64_t one = 1;
    (void)!::write(fd, &one, sizeof one);
  });
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
  for (;;) {
    if (stop_.stop_requested()) return Fail("context canceled");
    int n = ::poll(fds, wake_ >= 0 ? 2 : 1, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(systemError("poll", path_, errno));
    if (fds[0].revents != 0) return {};
  }
}

}  // namespace lumora::parser
