/*
 * Numbers messages and hands them to blocked readers, with one mutex over the backlog, the counter
 * and the closed flag. Each reader passes its own position to Wait, and reading removes nothing,
 * so several connections can get the same message.
 */
#include "hosts/devhost/events.h"

namespace lumora::devhost {

void Hub::Publish(std::string data) {
  {
    std::lock_guard lock(mu_);
    messages_.push_back({++last_, std::move(data)});
    while (messages_.size() > backlog_) messages_.pop_front();
  }
  changed_.notify_all();
}

std::vector<StreamMessage> Hub::Wait(uint64_t after, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mu_);
  changed_.wait_for(lock, timeout, [&] { return closed_ || last_ > after; });
  std::vector<StreamMessage> out;
  // Closing wins over messages still held.
  if (closed_) return out;
  // A reader too far behind gets what is left: after 5000 messages with a backlog of 4096, the
  // oldest held is 905.
  for (const StreamMessage& m : messages_) {
    if (m.id > after) out.push_back(m);
  }
  return out;
}

uint64_t Hub::Last() {
  std::lock_guard lock(mu_);
  return last_;
}

void Hub::Close() {
  {
    std::lock_guard lock(mu_);
    closed_ = true;
  }
  changed_.notify_all();
}

bool Hub::Closed() {
  std::lock_guard lock(mu_);
  return closed_;
}

std::string EventStreamText(const StreamMessage& m) {
  return "id: " + std::to_string(m.id) + "\ndata: " + m.data + "\n\n";
}

}  // namespace lumora::devhost
