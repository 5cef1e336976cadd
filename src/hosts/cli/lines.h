// Whole-line output shared by several threads: each Write puts one line (the text and a
// line feed) on the stream and flushes it, under one mutex, so lines written from the
// reply loop and from job threads never interleave. Thread-safe.
#pragma once

#include <cstdio>
#include <mutex>
#include <string_view>

namespace lumora::cli {

class LineWriter {
 public:
  explicit LineWriter(std::FILE* stream) : stream_(stream) {}
  void Write(std::string_view line);

 private:
  std::mutex mu_;
  std::FILE* stream_;
};

}  // namespace lumora::cli
