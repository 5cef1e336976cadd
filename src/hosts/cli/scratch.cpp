/*
 * Creates a uniquely named temporary folder owned by a Scratch object, and reads whole files into
 * memory.
 */
#include "hosts/cli/scratch.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace lumora::cli {

Result<Scratch> Scratch::Make() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumora-cli-XXXXXX";
  // mkdtemp writes the final name over the XXXXXX, so it needs a writable, null-terminated buffer.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return Fail("mkdtemp " + pattern + ": " + std::strerror(errno));
  return Scratch(std::string(buf.data()));
}

Scratch::~Scratch() {
  // A moved-from object has an empty path and no folder to remove.
  if (path_.empty()) return;
  std::error_code ec;
  // With ec, a failed removal is not thrown from the destructor.
  std::filesystem::remove_all(path_, ec);
}

Result<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail("open " + path + ": " + std::strerror(errno));
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace lumora::cli
