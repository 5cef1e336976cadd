// Reading a file's bytes as far as a subtitle file can be: a regular file of at most
// kMaxFileBytes, or a named pipe read until its writer closes it (waiting for a writer as
// `cat` does). Devices and sockets are refused, before they are opened when that can be
// told. Waiting on a pipe ends at once when the stop token is requested. A Source belongs
// to one thread; nothing here keeps global state.
//
//   auto src = parser::Source::Open(path, stop);
//   if (!src) return std::unexpected(src.error());
//   while (true) { auto n = src->Read(buf, sizeof buf); if (!n) fail(n.error()); if (*n == 0) break; ... }
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>

#include "text/error.h"

namespace lumora::parser {

// The largest file read: 512 MiB. Real subtitle files are small (a feature film's SRT is
// well under 1 MB); the million-cue file of the benchmarks is about 77 MB, so the bound
// leaves room for six times that (some six million cues). What a larger file would be
// cannot be a subtitle file anyone edits, while reading it and building its document would
// take several gigabytes of memory.
inline constexpr int64_t kMaxFileBytes = int64_t{512} << 20;

// What kind of thing a file of this mode is when it cannot be a subtitle file ("a
// character device", "a block device", "a socket"); "" for regular files, named pipes and
// folders.
std::string_view Unreadable(mode_t mode);
// What a file of this mode is, for messages: "a regular file", "a named pipe", "a folder",
// "a symbolic link", or Unreadable's texts.
std::string_view KindOf(mode_t mode);

class Source {
 public:
  // Opens path for reading without blocking. Fails with the system's error ("open PATH:
  // No such file or directory"), "open PATH: a character device, not a subtitle file", or
  // "read PATH: larger than 512 MiB, too large for a subtitle file". stop, when it can be
  // requested, ends a wait for a pipe's writer.
  static Result<Source> Open(const std::string& path, std::stop_token stop = {});
  Source(Source&& other) noexcept;
  Source& operator=(Source&& other) noexcept;
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  ~Source();

  // The file's status as opened (mode, size, owner).
  const struct stat& Info() const { return info_; }
  // Reads at most n bytes into p, waiting for a pipe's writer; 0 at the end. Fails with
  // "read PATH: <system text>", "context canceled" when stopped while waiting, or the
  // too-large error once more than kMaxFileBytes came.
  Result<size_t> Read(char* p, size_t n);

 private:
  Source(int fd, std::string path, const struct stat& info, std::stop_token stop);
  Result<void> waitReadable();
  void close();

  int fd_ = -1;
  int wake_ = -1;  // an eventfd signalled on stop; made at the first wait
  std::string path_;
  struct stat info_ {};
  std::stop_token stop_;
  int64_t total_ = 0;
};

}  // namespace lumora::parser
