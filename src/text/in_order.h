// A list's items worked on by several threads and taken in list order on the caller's thread.
//
//   text::InOrder<Outcome>(paths.size(), 2, 8,
//       [&](size_t i) { return work(paths[i]); },            // on a worker, any order
//       [&](size_t i, Outcome& o) { return keep(i, o); },    // on the caller, i = 0, 1, ...
//       [&](size_t i, Outcome& o) { cleanUp(i, o); });
//
// work(i) runs for each i at most `window` items ahead of the item being taken, on worker
// threads of lower priority than the caller's (text::AsBackground); take(i, r)
// sees every result in order and returns false to stop. Then no further work starts, the work
// in flight is finished, and each result made but not taken goes to leftover(j, r), in order,
// before InOrder returns. work must not throw. With threads <= 1 or a window of 1, everything
// runs on the caller's thread, one item after the other; so it does when no thread can be had.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "text/background.h"

namespace lumora::text {

template <class T, class Work, class Take, class Leftover>
void InOrder(size_t n, size_t threads, size_t window, Work work, Take take, Leftover leftover) {
  auto oneByOne = [&] {
    for (size_t i = 0; i < n; ++i) {
      T r = work(i);
      if (!take(i, r)) return;
    }
  };
  if (threads <= 1 || window <= 1) return oneByOne();
  std::mutex m;
  std::condition_variable room;   // workers wait for an item to start
  std::condition_variable ready;  // the caller waits for the item it takes
  std::map<size_t, T> done;   // results made and not yet taken
  size_t next = 0;            // the next item to start
  size_t taking = 0;          // the item the caller waits for or takes
  bool stopped = false;
  auto loop = [&] {
    AsBackground();
    std::unique_lock lock(m);
    for (;;) {
      room.wait(lock, [&] { return stopped || next >= n || next < taking + window; });
      if (stopped || next >= n) {
        room.notify_all();  // the other workers end too
        return;
      }
      size_t i = next++;
      lock.unlock();
      T r = work(i);
      lock.lock();
      done.emplace(i, std::move(r));
      if (i == taking) ready.notify_one();  // only the item taken next wakes the caller
    }
  };
  std::vector<std::jthread> workers;
  try {
    for (size_t k = 0; k < std::min(threads, n); ++k) workers.emplace_back(loop);
  } catch (const std::system_error&) {  // fewer threads to be had: work with those there are
  }
  if (workers.empty()) return oneByOne();
  for (; taking < n; ) {
    std::unique_lock lock(m);
    ready.wait(lock, [&] { return done.contains(taking); });
    T r = std::move(done.at(taking));
    done.erase(taking);
    lock.unlock();
    bool more = take(taking, r);
    lock.lock();
    ++taking;
    if (!more) stopped = true;
    lock.unlock();
    if (more) room.notify_one();  // one more item may start
    else room.notify_all();
    if (!more) break;
  }
  workers.clear();  // joins: the work in flight finishes
  for (auto& [i, r] : done) leftover(i, r);
}

}  // namespace lumora::text
