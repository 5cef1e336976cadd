// Markup-safe text rules for editing: re-flowing a cue's lines (Wrap), cutting a cue in two
// (Split) and telling whether a cue may be merged (MergeSafe). Words are the texts between
// the gaps of markup::Boundaries, so no word and no markup token is ever cut; widths are
// markup::Visible counts. Failures are error values with fixed messages; the input is never
// changed. Pure functions; thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/error.h"

namespace lumora::markup {

// Re-flows text to at most maxChars visible characters per line and maxLines lines, keeping
// existing line breaks (written with the text's own "\r\n" or "\n"). Fails with
// "malformed or unsupported markup; review it before wrapping",
// "a dialogue word exceeds the line limit" or "needs %d lines; raise the max lines limit".
Result<std::string> Wrap(std::string_view text, int64_t maxChars, int64_t maxLines);

// The two texts a cue splits into.
struct Halves {
  std::string first;
  std::string second;
  bool operator==(const Halves&) const = default;
};

// Cuts text at its middle word gap; spans open at the cut are closed in the first half and
// reopened at the start of the second. Fails with the fixed messages of the split rules
// ("entry needs at least two dialogue words", "unbalanced formatting", ...).
Result<Halves> Split(std::string_view text);

// True when the text may be joined with others: no override blocks, no timestamp tags,
// balanced voice spans and nothing suspicious.
bool MergeSafe(std::string_view text);

}  // namespace lumora::markup
