// Work handed from any thread to the GTK main loop.
//   MainQueue q;                                 // on the main thread, before gtk_main
//   q.Post([] { ... });                          // any thread; runs on the main thread, FIFO
//   auto r = q.Ask<std::string>([](auto done) {  // a worker waits for an answer that the
//     showDialog(..., std::move(done));          // main thread gives later (done may be
//   });                                          // called at once or from a signal)
// Close() (main thread, when the window is gone) drops every task not yet run, ends every
// Ask still waiting with the error "the window is closed", and makes later Posts no-ops,
// so no worker ever waits on a main loop that has stopped.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "text/error.h"

namespace lumora::gtk {

class MainQueue {
 public:
  MainQueue();
  ~MainQueue();
  MainQueue(const MainQueue&) = delete;
  MainQueue& operator=(const MainQueue&) = delete;

  void Post(std::function<void()> task);
  void Close();
  bool OnMainThread() const { return std::this_thread::get_id() == main_; }

  template <class T>
  using Done = std::function<void(Result<T>)>;

  // Runs start(done) on the main thread and waits until done is called (only the first
  // call counts). Called on the main thread itself it fails at once instead of waiting
  // forever.
  template <class T>
  Result<T> Ask(std::function<void(Done<T>)> start);

 private:
  static int drain(void* self);
  // Registers an abort for a waiting Ask; returns its key, or nothing once closed.
  std::optional<int> watch(std::function<void()> abort);
  void unwatch(int key);

  std::thread::id main_;
  std::mutex mu_;
  std::deque<std::function<void()>> tasks_;
  std::map<int, std::function<void()>> waiting_;
  int nextKey_ = 0;
  bool scheduled_ = false;
  unsigned source_ = 0;
  bool closed_ = false;
};

template <class T>
Result<T> MainQueue::Ask(std::function<void(Done<T>)> start) {
  if (OnMainThread()) return Fail("a dialog cannot wait on the window's own thread");
  struct Slot {
    std::mutex mu;
    std::condition_variable cv;
    std::optional<Result<T>> answer;
    void set(Result<T> r) {
      std::lock_guard lock(mu);
      if (!answer) answer = std::move(r);
      cv.notify_all();
    }
  };
  auto slot = std::make_shared<Slot>();
  auto key = watch([slot] { slot->set(Fail("the window is closed")); });
  if (!key) return Fail("the window is closed");
  Post([slot, start = std::move(start)] {
    start([slot](Result<T> r) { slot->set(std::move(r)); });
  });
  std::unique_lock lock(slot->mu);
  slot->cv.wait(lock, [&] { return slot->answer.has_value(); });
  Result<T> out = std::move(*slot->answer);
  lock.unlock();
  unwatch(*key);
  return out;
}

}  // namespace lumora::gtk
