// Internal: the compiled markup patterns.
// The patterns are compiled on first use (function-local statics, thread-safe) and only
// read afterwards.
#pragma once

#include <string_view>
#include <vector>

#include <re2/re2.h>

#include "markup/markup.h"

namespace lumora::markup {

// The whole inner text of a WebVTT timestamp tag: [hours:]mm:ss.ttt.
const re2::RE2& timestampPattern();

// FindAll of the tag pattern and of the token pattern, found by plain comparisons where they
// can be (everything but tags with quotes in them) and by the pattern otherwise.
std::vector<Span> tagSpans(std::string_view text);
std::vector<Span> tokenSpans(std::string_view text);

// Builds a pattern with the options every markup pattern shares (see patterns.cpp).
re2::RE2::Options patternOptions();

}  // namespace lumora::markup
