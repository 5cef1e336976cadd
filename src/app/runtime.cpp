/*
 * Takes the probe's answers in turn and stops at the first that rules the runtime out; success
 * means the installed version is at least the minimum.
 */
#include "app/runtime.h"

#include <string>

namespace lumora::app {

Result<void> CheckRuntime(RuntimeProbe& probe) {
  const std::string name = probe.Name();
  auto version = probe.Version();
  if (!version) return Wrap(name + " check failed", version.error());
  // An empty version is a successful query that found nothing, so it is handled before Compare is
  // given it.
  if (version->empty()) {
    return Fail(name + " is required. " + probe.InstallAdvice() +
                " and restart Lumora. Nothing is downloaded or installed automatically");
  }
  auto order = probe.Compare(*version, probe.Minimum());
  if (!order) return std::unexpected(order.error());
  if (*order < 0) {
    return Fail(name + " " + *version + " is too old; install a supported runtime separately");
  }
  return {};
}

}  // namespace lumora::app
