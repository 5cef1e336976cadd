#include "app/flushes.h"

namespace lumora::app {

uint64_t GroupFlush::Written() {
  std::lock_guard lock(mu_);
  return ++written_;
}

Result<void> GroupFlush::Durable(output::NewFile& file, uint64_t ticket) {
  if (file.Flushed()) return {};
  uint64_t upTo = 0;  // every ticket given before the flush starts is of a file written whole
  {
    std::lock_guard lock(mu_);
    if (ticket <= covered_[file.Device()]) {
      file.SetFlushed();
      return {};
    }
    upTo = written_;
  }
  auto whole = file.FlushFileSystem();
  if (whole && *whole) {
    std::lock_guard lock(mu_);
    uint64_t& covered = covered_[file.Device()];
    if (upTo > covered) covered = upTo;
    return {};
  }
  return file.Flush();
}

}  // namespace lumora::app
