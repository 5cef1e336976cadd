// A few worker threads for the page's calls, so a slow call (or one waiting on a dialog)
// never holds up the window or the other calls.
//   WorkerPool pool(4);
//   pool.Submit([] { ... });   // any thread; runs on some worker, roughly in order
// Stop() (also run by the destructor) lets running tasks finish, drops the ones not yet
// started and joins the workers. Tasks must not capture anything that dies before Stop.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lumora::gtk {

class WorkerPool {
 public:
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Returns false (and drops the task) once the pool is stopping.
  bool Submit(std::function<void()> task);
  void Stop();

 private:
  void work(std::stop_token stop);

  std::mutex mu_;
  std::condition_variable_any cv_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::jthread> workers_;
};

}  // namespace lumora::gtk
