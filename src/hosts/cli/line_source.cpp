#include "hosts/cli/line_source.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace lumora::cli {

LineSource::LineSource(int fd, size_t maxLine) : fd_(fd), maxLine_(maxLine) { (void)::pipe2(wake_, O_CLOEXEC | O_NONBLOCK); }

LineSource::~LineSource() {
  for (int end : wake_) {
    if (end >= 0) ::close(end);
  }
}

void LineSource::Stop() {
  char byte = 1;
  (void)!::write(wake_[1], &byte, 1);
}

bool LineSource::Next(std::string& line, bool& tooLong) {
  tooLong = false;
  for (;;) {
    size_t feed = buffer_.find('\n', start_);
    if (feed != std::string::npos) {
      if (skipping_) {  // the end of a line over the bound
        skipping_ = false;
        start_ = feed + 1;
        line.clear();
        tooLong = true;
        return true;
      }
      line.assign(buffer_, start_, feed - start_);
      start_ = feed + 1;
      return true;
    }
    if (buffer_.size() - start_ > maxLine_ || skipping_) {
      skipping_ = true;  // what came of the line so far goes, and so does the rest
      buffer_.clear();
      start_ = 0;
    }
    if (ended_ || !fill()) {
      ended_ = true;
      if (skipping_ && !stopped_) {
        skipping_ = false;
        line.clear();
        tooLong = true;
        return true;
      }
      if (stopped_ || start_ >= buffer_.size()) return false;  // a stop drops a partial line
      line.assign(buffer_, start_);
      start_ = buffer_.size();
      return true;
    }
  }
}

bool LineSource::fill() {
  buffer_.erase(0, start_);
  start_ = 0;
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
  for (;;) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (fds[1].revents != 0) {
      stopped_ = true;
      return false;
    }
    char chunk[65536];
    ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<size_t>(n));
    return true;
  }
}

}  // namespace lumora::cli
