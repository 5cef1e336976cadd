// A scripted Shell for service tests: dialogs answer from queues the test fills (an
// unscripted dialog answers as if cancelled), every dialog asked is recorded, and every
// event is captured. WaitFinal blocks, with a generous deadline, until a job's final event.
// Thread-safe: jobs emit from their own threads.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/shell.h"
#include "text/json.h"

namespace lumora::app::testing {

class FakeShell final : public Shell {
 public:
  // Answers for the next dialogs of each kind, in order.
  void QueueOpenFiles(Result<std::vector<std::string>> a) { push(openFiles_, std::move(a)); }
  void QueueFolder(Result<std::string> a) { push(folders_, std::move(a)); }
  void QueueSaveFile(Result<std::string> a) { push(saves_, std::move(a)); }
  void QueueMessage(Result<std::string> a) { push(messages_, std::move(a)); }

  // Called on the emitting thread for every event, before it is recorded as seen by
  // WaitFinal; lets a test act at an exact step of a job (cancel it, hold it).
  void OnEvent(std::function<void(const text::Json&)> hook) {
    std::lock_guard lock(mu_);
    hook_ = std::move(hook);
  }

  Result<std::vector<std::string>> OpenFiles(const OpenFilesDialog& d) override {
    std::lock_guard lock(mu_);
    openDialogs.push_back(d);
    return pop(openFiles_, std::vector<std::string>{});
  }
  Result<std::string> ChooseFolder(const FolderDialog& d) override {
    std::lock_guard lock(mu_);
    folderDialogs.push_back(d);
    return pop(folders_, std::string());
  }
  Result<std::string> SaveFile(const SaveFileDialog& d) override {
    std::lock_guard lock(mu_);
    saveDialogs.push_back(d);
    return pop(saves_, std::string());
  }
  Result<std::string> Message(const MessageDialog& d) override {
    std::lock_guard lock(mu_);
    messageDialogs.push_back(d);
    return pop(messages_, d.cancelButton);
  }

  void Emit(std::string_view name, const text::Json& payload) override {
    std::function<void(const text::Json&)> hook;
    {
      std::lock_guard lock(mu_);
      hook = hook_;
    }
    if (hook) hook(payload);
    std::lock_guard lock(mu_);
    names_.emplace_back(name);
    events_.push_back(payload);
    if (payload.value("finished", false)) ++finals_;
    cv_.notify_all();
  }

  // Waits until n final events have been seen in all; the n-th final event, or null when
  // the deadline passed.
  text::Json WaitFinal(size_t n = 1) {
    std::unique_lock lock(mu_);
    bool seen = cv_.wait_for(lock, std::chrono::seconds(60), [&] { return finals_ >= n; });
    if (!seen) return nullptr;
    size_t count = 0;
    for (const text::Json& e : events_) {
      if (e.value("finished", false) && ++count == n) return e;
    }
    return nullptr;
  }

  std::vector<text::Json> Events() {
    std::lock_guard lock(mu_);
    return events_;
  }
  std::vector<std::string> EventNames() {
    std::lock_guard lock(mu_);
    return names_;
  }
  void ClearEvents() {
    std::lock_guard lock(mu_);
    events_.clear();
    names_.clear();
    finals_ = 0;
  }

  // Dialogs asked so far (read them when no job is running).
  std::vector<OpenFilesDialog> openDialogs;
  std::vector<FolderDialog> folderDialogs;
  std::vector<SaveFileDialog> saveDialogs;
  std::vector<MessageDialog> messageDialogs;

 private:
  template <class T>
  void push(std::deque<Result<T>>& q, Result<T> a) {
    std::lock_guard lock(mu_);
    q.push_back(std::move(a));
  }
  template <class T>
  static Result<T> pop(std::deque<Result<T>>& q, T cancelled) {
    if (q.empty()) return cancelled;
    Result<T> a = std::move(q.front());
    q.pop_front();
    return a;
  }

  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Result<std::vector<std::string>>> openFiles_;
  std::deque<Result<std::string>> folders_, saves_, messages_;
  std::function<void(const text::Json&)> hook_;
  std::vector<std::string> names_;
  std::vector<text::Json> events_;
  size_t finals_ = 0;
};

}  // namespace lumora::app::testing
