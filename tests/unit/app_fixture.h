// Shared scaffolding of the service tests: a fresh temporary folder (also the user
// configuration folder), a scripted shell, a started App, and subtitle files written on
// demand.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <latch>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/dispatch.h"
#include "app_fake_shell.h"
#include "model/model.h"

namespace lumora::app::testing {

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteAll(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// An SRT file of n cues: cue i (from 1) runs from i s to i s + 500 ms with text "line i".
inline std::string Srt(int n, const std::string& word = "line") {
  std::string out;
  for (int i = 1; i <= n; ++i) {
    std::string t = model::FormatTime(int64_t{i} * 1000, "srt") + " --> " +
                    model::FormatTime(int64_t{i} * 1000 + 500, "srt");
    out += std::to_string(i) + "\n" + t + "\n" + word + " " + std::to_string(i) + "\n\n";
  }
  return out;
}

// Holds a job at its first step event until released, so that calls made meanwhile see
// a running job.
class Hold {
 public:
  explicit Hold(FakeShell& shell) {
    shell.OnEvent([this](const text::Json& e) {
      if (!e["finished"].get<bool>() && !held_.exchange(true)) {
        reached_.count_down();
        release_.wait();
      }
    });
  }
  void Reached() { reached_.wait(); }
  void Release() { release_.count_down(); }

 private:
  std::atomic<bool> held_{false};
  std::latch reached_{1};
  std::latch release_{1};
};

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lumora-app-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldXdg = old;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    app = std::make_unique<App>();
    app->Startup(Context{&shell, root.get_token()});
  }
  void TearDown() override {
    app.reset();  // cancels and joins a job still running
    if (oldXdg) ::setenv("XDG_CONFIG_HOME", oldXdg->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(dir, ec);
  }

  // Writes name (relative to the temporary folder) and returns its path.
  std::string File(const std::string& name, const std::string& bytes) {
    fs::path p = dir / name;
    WriteAll(p, bytes);
    return p.string();
  }

  // Imports paths and waits for the job's final event, which it returns.
  text::Json Import(const std::vector<std::string>& paths) {
    shell.ClearEvents();
    auto started = app->ImportPaths(paths);
    EXPECT_TRUE(started.has_value()) << started.error().message;
    text::Json last = shell.WaitFinal();
    EXPECT_FALSE(last.is_null()) << "no final event";
    return last;
  }

  // Starts importing path and returns once hold holds the import at its first step, so that
  // the calls made meanwhile see a running job; hold.Release() lets it go on.
  void StartHeldImport(Hold& hold, const std::string& path) {
    shell.ClearEvents();
    ASSERT_TRUE(app->ImportPaths({path}).has_value());
    hold.Reached();
  }

  // Runs a batch and waits for its final event.
  text::Json Batch(const std::vector<std::string>& paths, repair::Operation op, bool save,
                   std::string encoding = "") {
    shell.ClearEvents();
    auto started = app->StartBatch(paths, std::move(op), save, std::move(encoding));
    EXPECT_TRUE(started.has_value()) << started.error().message;
    if (!started) return nullptr;
    text::Json last = shell.WaitFinal();
    EXPECT_FALSE(last.is_null()) << "no final event";
    return last;
  }

  // The events of the last job, without its final one.
  std::vector<text::Json> Steps() {
    std::vector<text::Json> out;
    for (const text::Json& e : shell.Events()) {
      if (!e.value("finished", false)) out.push_back(e);
    }
    return out;
  }

  View Get(const std::string& path, int64_t page = 0) {
    auto v = app->GetFile(path, page);
    EXPECT_TRUE(v.has_value()) << v.error().message;
    return v.value_or(View{});
  }

  fs::path dir;
  std::optional<std::string> oldXdg;
  std::stop_source root;
  FakeShell shell;
  std::unique_ptr<App> app;
};

// A final event as the tests expect it.
inline text::Json Final(std::string kind, int64_t done, int64_t total, bool cancelled) {
  text::Json j = text::Json::object();
  j["kind"] = kind;
  j["current"] = "";
  j["done"] = done;
  j["total"] = total;
  j["error"] = "";
  j["finished"] = true;
  j["cancelled"] = cancelled;
  return j;
}

}  // namespace lumora::app::testing
