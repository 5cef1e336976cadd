// The start-up check of the web runtime the window needs. The probe supplies the runtime's
// name, its lowest supported version, this platform's install advice, the installed
// version and the version comparison. Pure apart from the probe's own queries.
#pragma once

#include "app/shell.h"
#include "text/error.h"

namespace lumora::app {

// Fails with "<name> check failed: <cause>" when the version cannot be queried, with
// "<name> is required. <advice> and restart Lumora. Nothing is downloaded or installed
// automatically" when none is installed, with the comparison's own error, or with
// "<name> <version> is too old; install a supported runtime separately".
Result<void> CheckRuntime(RuntimeProbe& probe);

}  // namespace lumora::app
