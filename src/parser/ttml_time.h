// TTML time expressions: clock times ("01:02:03.5", "01:02:03:12", "01:02:03:12.1") and
// offsets ("1.5s", "90f", "500ms", "2h", "7m", "10000000t"), read under the document's
// timing parameters. Internal to the parser; pure.
#pragma once

#include <optional>
#include <string_view>

namespace lumora::parser {

// The timing parameters of a TTML document (the ttp: attributes of its root element).
struct TimeParams {
  double frameRate = 30;      // ttp:frameRate
  double subFrameRate = 1;    // ttp:subFrameRate
  double rateMultiplier = 1;  // ttp:frameRateMultiplier numerator / denominator
  double tickRate = 1;        // ttp:tickRate, or frameRate x subFrameRate when it is absent
  bool smpte = false;         // ttp:timeBase="smpte": clock times are time-code labels
  bool dropNTSC = false;      // ttp:dropMode="dropNTSC" (with smpte): 29.97 drop-frame labels
  // Frames per second of media time: frameRate x multiplier.
  double effectiveRate() const { return frameRate * rateMultiplier; }
};

// The time an expression stands for, in milliseconds (not rounded), or nothing when it is
// not a TTML time expression (an empty text, a unit other than h m s ms f t, minutes past
// 59 or seconds past 60, frames at or beyond the frame rate, white space inside).
std::optional<double> ttmlTime(std::string_view expr, const TimeParams& params);

}  // namespace lumora::parser
