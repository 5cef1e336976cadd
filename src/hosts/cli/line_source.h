// Lines read from a file descriptor (standard input of `lumora-cli rpc`) that a signal can
// interrupt: Next waits for input and for Stop at once, so a process whose input stays open
// still ends promptly when told to. A final line without a line feed is still a line.
// A line longer than the source's bound is not kept: its bytes are dropped as they come,
// and Next tells it as a line that was too long. Next runs on one thread; Stop may be called
// from any thread, a signal watcher's too.
#pragma once

#include <string>

namespace lumora::cli {

class LineSource {
 public:
  // maxLine: the longest line kept, in bytes without its line feed.
  LineSource(int fd, size_t maxLine);
  ~LineSource();
  LineSource(const LineSource&) = delete;
  LineSource& operator=(const LineSource&) = delete;

  // The next line without its line feed; false at end of input, on a read error, or once
  // Stop was called (a line cut short by Stop is dropped). A line over the bound comes back
  // empty with tooLong set (tooLong is cleared for every other line).
  bool Next(std::string& line, bool& tooLong);
  void Stop();

 private:
  bool fill();  // reads more into buffer_; false at the end

  int fd_;
  size_t maxLine_;
  bool skipping_ = false;  // dropping the rest of a line over the bound
  int wake_[2] = {-1, -1};  // Stop writes a byte to wake_[1]
  std::string buffer_;
  size_t start_ = 0;  // where the unread part of buffer_ begins
  bool ended_ = false;
  bool stopped_ = false;
};

}  // namespace lumora::cli
