// The media analyses the service keeps, so the page, a preview and an apply never decode the
// same file twice. An analysis is kept under its file's path, size and modification time:
// one whose file has changed since is not found again. The few most recently kept stay
// (each is about 6 MiB per hour of media, mostly the finest peaks). Thread-safe.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "media/media.h"
#include "text/error.h"

namespace lumora::app {

class MediaCache {
 public:
  struct Key {
    std::string path;  // absolute
    int64_t size = 0;
    int64_t modifiedNs = 0;
    bool operator==(const Key&) const = default;
  };
  static constexpr size_t kKeep = 8;

  // The key of the file at path as it is now; fails when it cannot be examined.
  static Result<Key> KeyOf(const std::string& path);
  // The analysis kept for the file at path as it is now, or null.
  std::shared_ptr<const media::Analysis> Find(const std::string& path) const;
  // Keeps a under key (taken before the decode began), dropping the oldest beyond kKeep.
  void Put(Key key, std::shared_ptr<const media::Analysis> a);

 private:
  mutable std::mutex mu_;
  std::deque<std::pair<Key, std::shared_ptr<const media::Analysis>>> kept_;  // oldest first
};

}  // namespace lumora::app
