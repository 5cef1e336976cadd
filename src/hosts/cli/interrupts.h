// Ctrl-C (SIGINT) and SIGTERM during a command cancel the running job, so the job stops
// between files instead of dying in the middle of a write; a second signal ends the process
// at once. Construct on the main thread before any other thread starts: the signals are
// blocked for every thread created afterwards and taken by one waiting thread.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace lumora::cli {

class Interrupts {
 public:
  explicit Interrupts(std::function<void()> cancel);
  ~Interrupts();
  Interrupts(const Interrupts&) = delete;
  Interrupts& operator=(const Interrupts&) = delete;

 private:
  void watch();
  std::function<void()> cancel_;
  std::atomic<bool> closing_{false};
  std::thread watcher_;
};

}  // namespace lumora::cli
