#include "hosts/cli/interrupts.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <system_error>

namespace lumora::cli {
namespace {

sigset_t handled() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

Interrupts::Interrupts(std::function<void()> cancel) : cancel_(std::move(cancel)) {
  sigset_t set = handled();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  try {
    watcher_ = std::thread([this] { watch(); });
  } catch (const std::system_error&) {
    // No thread to wait in: the signals keep their default action (they end the process).
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  }
}

Interrupts::~Interrupts() {
  if (!watcher_.joinable()) return;
  closing_ = true;
  pthread_kill(watcher_.native_handle(), SIGTERM);  // wakes the waiting thread
  watcher_.join();
  sigset_t set = handled();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void Interrupts::watch() {
  sigset_t set = handled();
  for (int count = 0;; ++count) {
    int sig = 0;
    if (sigwait(&set, &sig) != 0) continue;
    if (closing_) return;
    if (count > 0) _exit(128 + sig);
    cancel_();
  }
}

}  // namespace lumora::cli
