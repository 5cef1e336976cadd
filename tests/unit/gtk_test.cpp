// The window's parts that work without a display: the page's files and policy, dropped-file
// lists, version checks, the start-up line, the main-loop queue.
#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "hosts/gtk/assets.h"
#include "hosts/gtk/dialogs.h"
#include "hosts/gtk/drop.h"
#include "hosts/gtk/mainloop.h"
#include "hosts/gtk/pool.h"
#include "hosts/gtk/scheme.h"
#include "hosts/gtk/startup.h"

namespace lumora::gtk {
namespace {

// Parts are compared as numbers from the left, and a missing part counts as zero. So "2.40" equals
// "2.40.0", and "2.40.10" is above "2.40.9" although plain text order would put it below.
TEST(CompareVersions, Table) {
  struct Case {
    const char* a;
    const char* b;
    int want;
  };
  const Case cases[] = {
      {"2.40.0", "2.40.0", 0},  {"2.40", "2.40.0", 0},  {"2.39.9", "2.40.0", -1},
      {"2.40.10", "2.40.9", 1}, {"2.50.6", "2.40.0", 1}, {"3", "2.99.99", 1},
      {"94.0.992.30", "94.0.992.31", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    auto got = CompareVersions(c.a, c.b);
    ASSERT_TRUE(got.has_value()) << got.error().message;
    EXPECT_EQ(*got, c.want);
  }
}

// Each part must be a non-empty run of digits: empty text, a doubled or trailing dot and letters
// fail. The error quotes the whole argument, not just the bad part.
TEST(CompareVersions, RejectsWhatIsNotAVersion) {
  for (const char* bad : {"", "2..1", "2.x", "2.40.", "v2"}) {
    SCOPED_TRACE(bad);
    auto got = CompareVersions(bad, "2.40.0");
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().message, std::string("invalid version \"") + bad + "\"");
  }
}

TEST(WebKitProbe, RunningLibraryMeetsItsOwnMinimum) {
  WebKitProbe probe;
  auto version = probe.Version();
  ASSERT_TRUE(version.has_value());
  // Compare gives the sign of first against second, so 0 or more means the running library is at
  // least the minimum.
  auto cmp = probe.Compare(*version, probe.Minimum());
  ASSERT_TRUE(cmp.has_value());
  EXPECT_GE(*cmp, 0) << *version;
  EXPECT_EQ(probe.Name(), "WebKitGTK");
}

TEST(StartupLine, DateAndTimeFirst) {
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 stand for January 2024. The
  // single-digit values check the zero padding.
  t.tm_year = 2024 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 5;
  t.tm_hour = 7;
  t.tm_min = 3;
  t.tm_sec = 9;
  EXPECT_EQ(StartupLine(t, "cannot open display :9"), "2024/01/05 07:03:09 cannot open display :9");
}

// Lines may end in CRLF, LF or nothing. A line that is a comment, names another host, has another
// scheme or a broken escape adds no path and raises no error, so a list with nothing usable gives
// an empty result.
TEST(PathsFromUriList, Table) {
  struct Case {
    const char* name;
    const char* list;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"one file", "file:///home/a/x.srt\r\n", {"/home/a/x.srt"}},
      {"escapes decoded", "file:///tmp/My%20Show%20%C3%A9.vtt", {"/tmp/My Show é.vtt"}},
      {"LF only, order kept", "file:///b.srt\nfile:///a.srt\n", {"/b.srt", "/a.srt"}},
      {"comments and blanks skipped", "# from nautilus\r\n\r\nfile:///x.ass\r\n", {"/x.ass"}},
      {"localhost is local", "file://localhost/srv/y.ssa", {"/srv/y.ssa"}},
      {"remote host refused", "file://otherhost/srv/y.ssa", {}},
      {"not a file URI", "https://example.com/a.srt\nlumora://app/index.html", {}},
      {"bad escape", "file:///tmp/%zz.srt", {}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PathsFromUriList(c.list), c.want);
  }
}

TEST(FindAsset, ServesThePageAndNothingOutsideIt) {
  const Asset* index = FindAsset(PageAssets(), "index.html");
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->mime, "text/html; charset=utf-8");
  // Pointers are compared, so every spelling has to lead to the same stored entry, not to an equal
  // copy.
  EXPECT_EQ(FindAsset(PageAssets(), "/"), index);
  EXPECT_EQ(FindAsset(PageAssets(), ""), index);
  EXPECT_EQ(FindAsset(PageAssets(), "/index.html"), index);
  // Paths are not normalised: one leading slash is accepted, but dot segments, a second slash or a
  // trailing one match no entry.
  for (const char* bad : {"/../index.html", "/./index.html", "//index.html", "/nope.js", "/index.html/"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(FindAsset(PageAssets(), bad), nullptr);
  }
  // Each asset needs a specific type and must be found under its own path. Two assets sharing a
  // path would fail here, as the lookup returns only one of them.
  for (const auto& a : PageAssets()) {
    SCOPED_TRACE(std::string(a.path));
    EXPECT_NE(a.mime, "application/octet-stream");
    EXPECT_EQ(FindAsset(PageAssets(), "/" + std::string(a.path)), &a);
  }
}

// The tag goes after the whole opening head tag, attributes included, whatever its case.
// "<header>" only shares the first letters and must not match; with no head the tag goes in front
// of everything.
TEST(WithPolicyMeta, InsertedRightAfterHead) {
  const std::string meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"" +
                           std::string(kContentSecurityPolicy) + "\">";
  struct Case {
    const char* name;
    const char* html;
    std::string want;
  };
  const Case cases[] = {
      {"plain", "<html><head><title>x</title>", "<html><head>" + meta + "<title>x</title>"},
      {"upper case with attributes", "<HTML><HEAD lang=en>x", "<HTML><HEAD lang=en>" + meta + "x"},
      {"header element is not head", "<header></header><head>", "<header></header><head>" + meta},
      {"no head", "<p>x</p>", meta + "<p>x</p>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WithPolicyMeta(c.html), c.want);
  }
}

TEST(ContentSecurityPolicy, AllowsNoInlineScriptOrNetwork) {
  std::string_view p = kContentSecurityPolicy;
  EXPECT_NE(p.find("default-src 'self'"), std::string_view::npos);
  // The semicolon is part of the search: it proves 'self' is the only script source, since another
  // one would stand before it.
  EXPECT_NE(p.find("script-src 'self';"), std::string_view::npos);
  EXPECT_NE(p.find("connect-src 'none'"), std::string_view::npos);
  EXPECT_EQ(p.find("unsafe-inline"), std::string_view::npos);
  EXPECT_EQ(p.find("unsafe-eval"), std::string_view::npos);
  // The one address outside the page: media from the window's own loopback media server.
  constexpr std::string_view kMedia = "media-src 'self' https://127.0.0.1:*;";
  size_t media = p.find(kMedia);
  ASSERT_NE(media, std::string_view::npos);
  // The permitted media source is cut out and the remainder searched for "http", so any further
  // http or https source added to the policy fails the test.
  std::string rest(p.substr(0, media));
  rest += p.substr(media + kMedia.size());
  EXPECT_EQ(rest.find("http"), std::string::npos);
}

// The host must be exactly "app", followed by a slash or the end. A bare prefix test would also
// accept "apps" and "app.evil", and in "app@evil" the real host is "evil".
TEST(IsPageUri, Table) {
  struct Case {
    const char* uri;
    bool want;
  };
  const Case cases[] = {
      {"lumora://app/index.html", true}, {"lumora://app/", true},
      {"lumora://app", true},            {"lumora://app/assets/index-3f2a.js?x=1", true},
      {"lumora://apps/index.html", false}, {"lumora://app.evil/x", false},
      {"lumora://app@evil/x", false},    {"file:///home/a/x.srt", false},
      {"https://example.com/", false},   {"about:blank", false},
      {"data:text/html,<p>x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(IsPageUri(c.uri), c.want);
  }
}

TEST(FilterPatterns, SplitAndCaseless) {
  // Each string is split at semicolons, spaces around a pattern are dropped and the results form
  // one list in order. Empty pieces vanish, so ";;" gives nothing.
  EXPECT_EQ(SplitPatterns({"*.srt;*.ass; *.ssa;*.vtt", "*.txt"}),
            (std::vector<std::string>{"*.srt", "*.ass", "*.ssa", "*.vtt", "*.txt"}));
  EXPECT_EQ(SplitPatterns({";;"}), std::vector<std::string>{});
  // Letters become a bracket pair, lower case first whatever the input had; digits, wildcards and
  // punctuation stay as they are.
  EXPECT_EQ(Caseless("*.srt"), "*.[sS][rR][tT]");
  EXPECT_EQ(Caseless("a-1_?.VTT"), "[aA]-1_?.[vV][tT][tT]");
}

// Runs the default main context until done() holds or a generous deadline passes.
bool iterateUntil(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // FALSE keeps the call from blocking when nothing is pending; otherwise the deadline above
    // might never be looked at again.
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::yield();
  }
  return true;
}

// The posts run while this thread iterates the main context, so seen is only touched here and
// needs no lock.
TEST(MainQueue, RunsPostsFromOtherThreadsInOrder) {
  MainQueue q;
  std::vector<int> seen;
  constexpr int kPosts = 500;
  // Declared after q and seen, the thread is joined before either is destroyed, even when an
  // assertion leaves the test early.
  std::jthread poster([&] {
    for (int i = 0; i < kPosts; ++i) q.Post([&seen, i] { seen.push_back(i); });
  });
  ASSERT_TRUE(iterateUntil([&] { return seen.size() == kPosts; }));
  for (int i = 0; i < kPosts; ++i) ASSERT_EQ(seen[i], i);
}

TEST(MainQueue, AskWaitsForTheAnswerGivenLater) {
  MainQueue q;
  MainQueue::Done<std::string> later;
  std::optional<Result<std::string>> got;
  std::atomic<bool> finished = false;
  std::jthread worker([&] {
    // The callback only stores done and returns, as a dialog would that is answered later. Ask
    // must keep the worker waiting until done is called, not until the callback ends.
    got = q.Ask<std::string>([&](auto done) { later = std::move(done); });
    finished = true;
  });
  ASSERT_TRUE(iterateUntil([&] { return static_cast<bool>(later); }));
  EXPECT_FALSE(finished);
  later(std::string("Yes"));
  later(std::string("No"));  // only the first answer counts
  // got is a plain optional written by the worker, so it may be read only after the join.
  worker.join();
  ASSERT_TRUE(got->has_value());
  EXPECT_EQ(**got, "Yes");
}

TEST(MainQueue, CloseEndsEveryWaitAndLaterAsks) {
  MainQueue q;
  std::atomic<bool> started = false;
  std::optional<Result<std::string>> got;
  std::jthread worker([&] {
    // The callback lets go of done without calling it, so only Close can end this wait.
    got = q.Ask<std::string>([&](auto) { started = true; });  // never answered
  });
  ASSERT_TRUE(iterateUntil([&] { return started.load(); }));
  q.Close();
  worker.join();
  ASSERT_FALSE(got->has_value());
  EXPECT_EQ(got->error().message, "the window is closed");
  std::optional<Result<std::string>> after;
  // The temporary thread is joined within this statement while nobody runs the main loop. Ask
  // therefore has to fail at once after Close; if it queued and waited, the test would hang.
  std::jthread([&] { after = q.Ask<std::string>([](auto done) { done(std::string("x")); }); }).join();
  ASSERT_FALSE(after->has_value());
  EXPECT_EQ(after->error().message, "the window is closed");
}

// Waiting here would block the very loop that has to deliver the answer, so Ask returns an error
// instead.
TEST(MainQueue, AskOnTheMainThreadFailsInsteadOfWaiting) {
  MainQueue q;
  auto got = q.Ask<std::string>([](auto done) { done(std::string("x")); });
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().message, "a dialog cannot wait on the window's own thread");
}

TEST(WorkerPool, RunsTasksAtOnceAndDropsWhatIsLeftAtStop) {
  WorkerPool pool(3);
  std::mutex mu;
  std::condition_variable cv;
  int running = 0;
  bool release = false;
  // Three tasks that only finish together prove they run at the same time.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(pool.Submit([&] {
      std::unique_lock lock(mu);
      ++running;
      cv.notify_all();
      // The wait gives up mu while it sleeps, which lets the other tasks enter and raise running
      // to 3.
      cv.wait(lock, [&] { return release; });
    }));
  }
  {
    std::unique_lock lock(mu);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return running == 3; }));
  }
  // All three workers are held by the tasks above, so this one can only sit in the queue.
  std::atomic<bool> ranLate = false;
  ASSERT_TRUE(pool.Submit([&] { ranLate = true; }));
  // Stop runs on its own thread so that this one stays free to release the running tasks.
  std::jthread stopper([&] { pool.Stop(); });
  // Once the pool refuses work, Stop has dropped the queued task; only then let the
  // running ones finish.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Submit returns false once stopping has begun. Empty tasks accepted before that are harmless
  // probes.
  while (pool.Submit([] {})) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    std::this_thread::yield();
  }
  {
    // The flag changes under mu, so a task cannot miss the notification between testing release
    // and falling asleep.
    std::lock_guard lock(mu);
    release = true;
  }
  cv.notify_all();
  stopper.join();
  EXPECT_FALSE(ranLate);
  EXPECT_FALSE(pool.Submit([] {}));
}

}  // namespace
}  // namespace lumora::gtk
