// The window's command line: what `lumora ARGS...` asks for, before any display is needed,
// and the local paths its files name.
#include <glib.h>
#include <gtest/gtest.h>

#include <vector>

#include "hosts/gtk/command.h"
#include "hosts/gtk/instance.h"
#include "lumora/version.h"

namespace lumora::gtk {
namespace {

using Action = Command::Action;

// Options are recognised before, between or after files until "--" ends them. Help and version
// settle the action as soon as they are met: "-h" keeps the file already read and the bad
// "--no-such" behind it is not reported, and "--version" wins over a later "--help".
TEST(ParseCommand, Table) {
  struct Case {
    std::vector<const char*> args;
    Action action;
    bool newWindow;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {{}, Action::Window, false, {}},
      {{"a.srt", "/tmp/b.vtt", "file:///tmp/c%20d.ass"}, Action::Window, false,
       {"a.srt", "/tmp/b.vtt", "file:///tmp/c%20d.ass"}},
      {{"--new-window", "a.srt"}, Action::Window, true, {"a.srt"}},
      {{"a.srt", "--new-window"}, Action::Window, true, {"a.srt"}},
      {{"--help"}, Action::Help, false, {}},
      {{"a.srt", "-h", "--no-such"}, Action::Help, false, {"a.srt"}},
      {{"--version", "--help"}, Action::Version, false, {}},
      // After "--" everything is a file; "-" is a file too (it fails at import). An empty
      // argument names nothing (not the working folder).
      {{"--", "--help", "-x.srt"}, Action::Window, false, {"--help", "-x.srt"}},
      {{"-", "", "a.srt"}, Action::Window, false, {"-", "a.srt"}},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const char* a : c.args) trace += std::string(a) + " ";
    SCOPED_TRACE(trace);
    auto got = ParseCommand(c.args);
    // The assertion has to stop the test here, since the lines below dereference got and an error
    // holds no command.
    ASSERT_TRUE(got.has_value()) << got.error().message;
    EXPECT_EQ(got->action, c.action);
    EXPECT_EQ(got->newWindow, c.newWindow);
    EXPECT_EQ(got->files, c.files);
  }
}

TEST(ParseCommand, UnknownOptionsFail) {
  struct Case {
    std::vector<const char*> args;
    const char* message;
  };
  // Options match by their full spelling: "-v" is no short form of "--version", and "--new-window"
  // takes no "=value". For "--display" the message names the option, not the ":1" after it.
  const Case cases[] = {
      {{"--no-such"}, "unknown option \"--no-such\""},
      {{"a.srt", "-v"}, "unknown option \"-v\""},
      {{"--new-window=yes"}, "unknown option \"--new-window=yes\""},
      {{"--display", ":1"}, "unknown option \"--display\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto got = ParseCommand(c.args);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().message, c.message);
  }
}

TEST(UsageText, NamesEveryOptionTheParserTakes) {
  struct Case {
    const char* shown;  // the option's line in the usage starts with this
    const char* arg;
  };
  const Case cases[] = {{"--new-window", "--new-window"}, {"-h, --help", "-h"},
                        {"-h, --help", "--help"}, {"--version", "--version"}};
  std::string usage = UsageText();
  // Searching backwards from position 0 can match only at the very start, so this checks a prefix.
  EXPECT_EQ(usage.rfind("Usage: lumora [OPTION...] [FILE...]\n", 0), 0u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    // The line break and two spaces tie the match to the start of an option's line; the trailing
    // space stops a longer option name from matching.
    EXPECT_NE(usage.find(std::string("\n  ") + c.shown + " "), std::string::npos);
    std::vector<const char*> args{c.arg};
    EXPECT_TRUE(ParseCommand(args).has_value());
  }
}

TEST(VersionText, TheBuildsVersion) {
  EXPECT_EQ(VersionText(), "lumora " + std::string(kVersion) + "\n");
  EXPECT_FALSE(kVersion.empty());
}

TEST(LocalPaths, AbsoluteCleanedAndLocalOnly) {
  // GLib returns a newly allocated string, so it is copied into here and then released with
  // g_free.
  gchar* cwd = g_get_current_dir();
  std::string here = cwd;
  g_free(cwd);
  // For "/home/u" this gives "/home". For "/u" nothing is left before the slash, and the next line
  // turns that into the root.
  std::string parent = here.substr(0, here.rfind('/'));
  if (parent.empty()) parent = "/";
  // Six names go in and five paths come out, in order: the https address has no local path and is
  // dropped without an error.
  auto got = LocalPaths({"a.srt", "./sub/../b.vtt", "../c.ass", "/tmp//d.ssa",
                         "file:///tmp/e%20f.srt", "https://example.org/g.srt"});
  // The root is replaced by an empty prefix, as "/" + "/c.ass" would start with two slashes.
  std::vector<std::string> want{here + "/a.srt", here + "/b.vtt",
                                (parent == "/" ? "" : parent) + "/c.ass", "/tmp/d.ssa",
                                "/tmp/e f.srt"};
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace lumora::gtk
