// TTML output in three profiles: IMSC 1.1 Text ("ttml"), EBU-TT-D ("ebu-tt-d") and DFXP as
// streaming services take it ("dfxp": TTML1 with times in ticks of 10,000,000 a second).
// Each cue is one p with an xml:id, begin and end, a region (top, middle or bottom, from
// {\anN}), the line's alignment, and spans for italics, bold, underline and colour; line
// breaks are br. EBU-TT-D carries styles by reference only, wraps all text in spans and
// writes the ebuttm document metadata; the others write colour inline.
//
// Read from a TTML document, the language, title, cue ids and the style properties no tag
// carries (Header and Fields, see parser/ttml.h) are written back. Internal to convert.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "convert/writer.h"
#include "model/model.h"
#include "text/error.h"

namespace lumora::convert {

enum class TTMLProfile { IMSC, EBUTTD, DFXP };

struct TTMLOptions {
  // "" (times in milliseconds, or ticks for DFXP) or a frame rate: "23.976", "24", "25",
  // "29.97", "30", "50", "59.94", "60"; then IMSC and DFXP times are counted in frames
  // (EBU-TT-D always writes milliseconds, the only form it allows).
  std::string frameRate;
  std::string lang;  // xml:lang when the document has none; "und" when neither has one
};

// The profile a target name stands for, or nothing.
std::optional<TTMLProfile> ttmlProfile(std::string_view target);

Result<void> writeTTML(Chunks& out, TTMLProfile profile, const model::Document& doc,
                       const TTMLOptions& options);

// Whether a frame rate is one writeTTML takes.
bool knownFrameRate(std::string_view rate);

}  // namespace lumora::convert
