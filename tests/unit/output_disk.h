// Disk helpers for the safe-save tests: a fresh folder per test, a snapshot of everything
// under it (to prove a refusal left the disk as it was), and a forked child to run a save
// under limits or another user.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

namespace lumora::output::testdisk {

namespace fs = std::filesystem;

inline void put(const fs::path& p, const std::string& bytes, mode_t mode = 0644) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  ::chmod(p.c_str(), mode);
}

// An empty file, cheaply (for filling a folder with thousands of taken names).
inline void touch(const fs::path& p) {
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
}

inline std::string get(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

inline mode_t modeOf(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st.st_mode & 07777;
}

// Every entry under root: its kind, permission bits and content (or link target).
inline std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const fs::path& p = it->path();
    std::string key = p.lexically_relative(root).string();
    std::string mode = std::to_string(modeOf(p));
    if (it->is_symlink(ec)) {
      out[key] = "link " + fs::read_symlink(p, ec).string();
    } else if (it->is_directory(ec)) {
      out[key] = "dir " + mode;
    } else {
      out[key] = "file " + mode + " " + get(p);
    }
  }
  return out;
}

// Names under dir that start with ".lumora-" (temporary files that must never survive).
inline int temporaries(const fs::path& dir) {
  int n = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->path().filename().string().starts_with(".lumora-")) ++n;
  }
  return n;
}

// Runs f in a forked child and returns what it returned; "child failed" when it crashed.
inline std::string inChild(const std::function<std::string()>& f) {
  int pipefd[2];
  if (::pipe(pipefd) != 0) return "pipe failed";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipefd[0]);
    std::string out = f();
    ssize_t n = ::write(pipefd[1], out.data(), out.size());
    ::_exit(n == static_cast<ssize_t>(out.size()) ? 0 : 1);
  }
  ::close(pipefd[1]);
  std::string out;
  char buf[512];
  ssize_t n;
  while ((n = ::read(pipefd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(pipefd[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed";
  return out;
}

// A fresh folder for one test, removed afterwards.
class DiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::umask(022);
    std::string tmpl = (fs::temp_directory_path() / "lumora-output-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    ::chmod(dir_.c_str(), 0755);  // reachable by an unprivileged child
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string at(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

}  // namespace lumora::output::testdisk
