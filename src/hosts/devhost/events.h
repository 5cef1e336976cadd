// The stream of messages from the host to the page (service events and simulated drops),
// shared by every open event-stream connection. Each message gets the next number; a
// bounded backlog lets a reconnecting page pick up what it missed (Last-Event-ID).
// Thread-safe: Publish never blocks for long; Wait blocks the calling connection's thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace lumora::devhost {

struct StreamMessage {
  uint64_t id = 0;
  std::string data;  // one line of JSON
};

class Hub {
 public:
  explicit Hub(size_t backlog = 4096) : backlog_(backlog) {}

  // Appends a message (data must hold no line break) and wakes every waiting connection.
  void Publish(std::string data);

  // The messages numbered after `after`, waiting up to `timeout` for one to come. Empty when
  // the time ran out or the hub was closed.
  std::vector<StreamMessage> Wait(uint64_t after, std::chrono::milliseconds timeout);

  // The number of the last message published (0 before the first).
  uint64_t Last();

  // Wakes every waiting connection for good; used when the host stops.
  void Close();
  bool Closed();

 private:
  std::mutex mu_;
  std::condition_variable changed_;
  std::deque<StreamMessage> messages_;
  uint64_t last_ = 0;
  size_t backlog_;
  bool closed_ = false;
};

// The text/event-stream form of one message: "id: N\ndata: ...\n\n".
std::string EventStreamText(const StreamMessage& m);

}  // namespace lumora::devhost
