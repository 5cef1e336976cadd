// Helpers shared by the service's source files; not part of its interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/records.h"
#include "session/session.h"
#include "settings/settings.h"

namespace lumora::app {

inline constexpr std::string_view kAnotherJob = "another job is running";
inline constexpr std::string_view kWaitForJob = "wait for current job";
inline constexpr std::string_view kSelectFile = "select a file";
inline constexpr std::string_view kCanceled = "context canceled";
// A file whose reading or changing ran out of memory fails with this; the job goes on.
inline constexpr std::string_view kOutOfMemory = "not enough memory for this file";

// The first position of page n of a document of count entries, or none when that start
// would be negative or beyond count. Computed without overflow for any page number.
inline std::optional<int64_t> pageStart(int64_t page, int64_t count) {
  if (page < 0 || page > count / kPageSize) return std::nullopt;
  return page * kPageSize;
}

// Scans the file's current document with the settings' limits; sets Issues and FinalCount
// and records the limits.
void rescan(session::File& f, const settings::Settings& prefs);
// The same with the issues of the file's current document already found with those limits.
void recordScan(session::File& f, std::vector<model::Issue> issues,
                const settings::Settings& prefs);
// Whether the file's issues came from a scan with the settings' limits.
bool scannedWith(const session::File& f, const settings::Settings& prefs);
// Whether the file's issues came from any scan at all; an import that defers scans
// (Context::deferImportScans) queues files without one.
inline bool scanned(const session::File& f) { return f.ScannedChars != 0; }
// Scans a file that has never been scanned; every reader of a file's issues calls it first
// (Queue only counts them, and counts none for such a file).
void ensureScanned(session::File& f, const settings::Settings& prefs);

}  // namespace lumora::app
