// The writing end of a named pipe for reading tests. Attach waits, up to a generous
// deadline, until a reader has opened the pipe (a blocking open for writing returns only
// then), so a test knows its reader is at the pipe without sleeping. The end stays open
// until Close, so a reader that got no data keeps waiting for it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <string_view>

namespace lumora::testing {

class PipeWriter {
 public:
  // Makes the named pipe at path.
  explicit PipeWriter(std::string path) : path_(std::move(path)) { ::mkfifo(path_.c_str(), 0644); }
  ~PipeWriter() { Close(); }
  PipeWriter(const PipeWriter&) = delete;
  PipeWriter& operator=(const PipeWriter&) = delete;

  // True once a reader has opened the pipe; false when none did before the deadline.
  bool Attach() {
    auto opened = std::async(std::launch::async,
                             [p = path_] { return ::open(p.c_str(), O_WRONLY | O_CLOEXEC); });
    if (opened.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      int self = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // releases the open
      int fd = opened.get();
      if (fd >= 0) ::close(fd);
      if (self >= 0) ::close(self);
      return false;
    }
    fd_ = opened.get();
    return fd_ >= 0;
  }
  bool Write(std::string_view bytes) {
    return ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace lumora::testing
