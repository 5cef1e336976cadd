// Time codes written straight into the output buffer: the same text as model::FormatTime
// (the writer's hot path cannot afford a formatted print per time code).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumora::convert {

// Appends FormatTime(ms, format): "H:MM:SS.cc" for ass/ssa, "HH:MM:SS.mmm" for vtt,
// "HH:MM:SS,mmm" otherwise; negative values as 0.
void appendTime(std::string& out, int64_t ms, std::string_view format);

}  // namespace lumora::convert
