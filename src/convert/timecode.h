// Time codes written straight into the output buffer: the same text as model::FormatTime
// (the writer's hot path cannot afford a formatted print per time code).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "format/format.h"

namespace lumora::convert {

// Appends FormatTime(ms, format) for a format of time-code style `style`: "H:MM:SS.cc" for
// Centiseconds, "HH:MM:SS.mmm" for Dot, "HH:MM:SS,mmm" otherwise; negative values as 0.
void appendTime(std::string& out, int64_t ms, format::TimeStyle style);
// The same for a format's name (format::TimeOf), for callers that have no row at hand.
inline void appendTime(std::string& out, int64_t ms, std::string_view format) {
  appendTime(out, ms, format::TimeOf(format));
}

}  // namespace lumora::convert
