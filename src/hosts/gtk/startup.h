// What the program does when it cannot start: one line on standard error, with the local
// date and time first, and (when a display is available) a native error box.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "app/shell.h"
#include "text/error.h"

namespace lumora::gtk {

// "2024/05/01 14:03:09 <message>" for the given local time (no final line feed).
std::string StartupLine(const std::tm& local, std::string_view message);

// Writes StartupLine(now, message) and a line feed to standard error.
void LogStartupFailure(std::string_view message);

// Shows a modal error box captioned "Lumora could not start" with the message and waits
// until it is dismissed. Requires an initialised GTK.
void ShowStartupError(std::string_view message);

// Compares dotted version texts numerically, part by part ("2.40.0" < "2.40.10"); a missing
// part counts as 0. <0, 0, >0 as a is older than, equal to or newer than b. A part that is
// not a plain decimal number fails with "invalid version %q".
Result<int> CompareVersions(std::string_view a, std::string_view b);

// The WebKitGTK library the process runs with (not the one it was built against).
class WebKitProbe final : public app::RuntimeProbe {
 public:
  std::string Name() const override;
  std::string Minimum() const override;
  std::string InstallAdvice() const override;
  Result<std::string> Version() override;
  Result<int> Compare(std::string_view a, std::string_view b) override;
};

}  // namespace lumora::gtk
