// The threads InOrder works on give way to the caller's: their priority is lower, the
// caller's (and so the window's) stays as it was, and the results still come in order.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include <gtest/gtest.h>

#include "text/in_order.h"

namespace lumora::text {
namespace {

int priorityOfThisThread() { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())); }

TEST(InOrder, WorkersRunBelowTheCallersPriority) {
  const int caller = priorityOfThisThread();
  const int want = std::min(caller + 5, 19);  // the lowest there is stays the lowest
  std::atomic<bool> onCaller = false;
  std::vector<int> seen(40, 0);
  std::vector<size_t> taken;
  InOrder<size_t>(
      seen.size(), 3, 6,
      [&](size_t i) {
        seen[i] = priorityOfThisThread();
        return i;
      },
      [&](size_t i, size_t& r) {
        if (priorityOfThisThread() != caller) onCaller = true;
        taken.push_back(r);
        return i + 1 < seen.size();
      },
      [](size_t, size_t&) {});
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], want) << "item " << i;
  EXPECT_FALSE(onCaller) << "the caller's thread took results at another priority";
  EXPECT_EQ(priorityOfThisThread(), caller);
  ASSERT_EQ(taken.size(), seen.size());
  for (size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], i);
}

TEST(InOrder, OneThreadWorksOnTheCallerAtItsPriority) {
  const int caller = priorityOfThisThread();
  std::vector<int> seen(5, 0);
  InOrder<int>(
      seen.size(), 1, 4, [&](size_t i) { return seen[i] = priorityOfThisThread(); },
      [](size_t, int&) { return true; }, [](size_t, int&) {});
  for (int p : seen) EXPECT_EQ(p, caller);
}

}  // namespace
}  // namespace lumora::text
