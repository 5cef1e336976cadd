#include "hosts/gtk/mainloop.h"

#include <glib.h>

namespace lumora::gtk {

MainQueue::MainQueue() : main_(std::this_thread::get_id()) {}

MainQueue::~MainQueue() {
  Close();
  std::lock_guard lock(mu_);
  if (scheduled_) g_source_remove(source_);
}

void MainQueue::Post(std::function<void()> task) {
  std::lock_guard lock(mu_);
  if (closed_) return;
  tasks_.push_back(std::move(task));
  if (!scheduled_) {
    scheduled_ = true;
    source_ = g_idle_add_full(G_PRIORITY_DEFAULT, &MainQueue::drain, this, nullptr);
  }
}

// Each pass runs the tasks queued when it began, in order, then lets the main loop handle
// input and drawing before the next pass; the order of posting is the order of running.
int MainQueue::drain(void* self) {
  auto* q = static_cast<MainQueue*>(self);
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(q->mu_);
    batch.swap(q->tasks_);
  }
  for (auto& task : batch) task();
  std::lock_guard lock(q->mu_);
  if (!q->tasks_.empty()) return G_SOURCE_CONTINUE;
  q->scheduled_ = false;
  return G_SOURCE_REMOVE;
}

void MainQueue::Close() {
  std::map<int, std::function<void()>> waiting;
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mu_);
    closed_ = true;
    waiting.swap(waiting_);
    dropped.swap(tasks_);
  }
  for (auto& [key, abort] : waiting) abort();
  // The idle source may still be scheduled; it finds the queue empty and removes itself.
}

std::optional<int> MainQueue::watch(std::function<void()> abort) {
  std::lock_guard lock(mu_);
  if (closed_) return std::nullopt;
  int key = nextKey_++;
  waiting_.emplace(key, std::move(abort));
  return key;
}

void MainQueue::unwatch(int key) {
  std::lock_guard lock(mu_);
  waiting_.erase(key);
}

}  // namespace lumora::gtk
