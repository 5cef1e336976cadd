#include "text/background.h"

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace lumora::text {

namespace {
constexpr int kLower = 5;
}  // namespace

void AsBackground() {
#ifdef __linux__
  // On Linux a priority set for a thread's own id is that thread's alone.
  const auto self = static_cast<id_t>(::gettid());
  errno = 0;
  const int now = ::getpriority(PRIO_PROCESS, self);
  if (now == -1 && errno != 0) return;
  (void)::setpriority(PRIO_PROCESS, self, now + kLower);  // refused: the thread stays as it is
#endif
}

}  // namespace lumora::text
