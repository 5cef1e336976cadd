// A private temporary folder (mode 0700, under $TMPDIR or /tmp) that is removed with
// everything in it when the object goes away.
#pragma once

#include <string>

#include "text/error.h"

namespace lumora::cli {

class Scratch {
 public:
  static Result<Scratch> Make();
  Scratch(Scratch&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  Scratch& operator=(Scratch&&) = delete;
  ~Scratch();
  const std::string& Path() const { return path_; }

 private:
  explicit Scratch(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

// The whole content of a file; fails with "open PATH: reason".
Result<std::string> ReadFile(const std::string& path);

}  // namespace lumora::cli
