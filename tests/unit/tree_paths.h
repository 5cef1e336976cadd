// Where a test program finds its build tree and the checkout at run time. The build tree is the
// nearest folder above the program that holds CMakeCache.txt; the checkout is the source folder
// that cache names. Found at run time instead of compiled in, so a test's object code is the same
// in every clone and a compiler cache can share it between clones.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace lumora::testing {

inline const std::filesystem::path& BuildTree() {
  static const std::filesystem::path tree = [] {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    for (; !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
      if (std::filesystem::exists(dir / "CMakeCache.txt")) return dir;
    std::fputs("test program: no CMakeCache.txt above the program\n", stderr);
    std::abort();
  }();
  return tree;
}

inline const std::filesystem::path& SourceTree() {
  static const std::filesystem::path tree = [] {
    std::ifstream cache(BuildTree() / "CMakeCache.txt");
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    for (std::string line; std::getline(cache, line);)
      if (line.starts_with(key)) return std::filesystem::path(line.substr(key.size()));
    std::fputs("test program: the build tree's cache names no source folder\n", stderr);
    std::abort();
  }();
  return tree;
}

// The committed fixtures, tests/fixtures in the checkout.
inline std::string Fixtures() { return (SourceTree() / "tests" / "fixtures").string(); }

}  // namespace lumora::testing
