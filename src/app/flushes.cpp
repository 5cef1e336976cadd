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
    const uint64_t covered = covered_[file.Device()];
    if (ticket <= covered) {
      file.SetFlushed();
      return {};
    }
    upTo = written_;
    // Alone, a file is flushed by itself: a flush of the file system would also wait for
    // whatever other programs have written there.
    if (upTo - covered <= 1 || failed_.contains(file.Device())) upTo = 0;
  }
  if (upTo == 0) return file.Flush();
  auto whole = file.FlushFileSystem();
  if (whole && *whole) {
    std::lock_guard lock(mu_);
    uint64_t& covered = covered_[file.Device()];
    if (upTo > covered) covered = upTo;
    return {};
  }
  if (!whole) {
    // A failure this flush saw is not reported again to a flush through a file opened after
    // it, which could then seem to cover a file whose writing failed. Each file there is
    // flushed by itself from now on, so each reports its own failure.
    std::lock_guard lock(mu_);
    failed_.insert(file.Device());
  }
  return file.Flush();
}

}  // namespace lumora::app
