// Find and replace over the text of every entry of a document (markup included; Fields and
// everything else are never searched). Matches come from one compiled pattern and the
// find-all rule of matches.h, so the count is exactly the number of replacements made.
// RE2 keeps every search linear in the text's length, whatever the pattern.
#pragma once

#include <re2/re2.h>

#include <cstdint>
#include <memory>
#include <string_view>

#include "model/model.h"
#include "repair/operation.h"
#include "text/error.h"

namespace lumora::repair {

// The pattern for op's Find, Regex, CaseSensitive and WholeWord: a literal Find has its
// fourteen special characters escaped; whole words wrap it in \b(?:...)\b; case-insensitive
// puts (?i) in front of all. Fails with "find text cannot be empty" or
// "invalid regular expression: <compiler's message>".
Result<std::unique_ptr<RE2>> expression(const Operation& op);

// Whether text has a match of re, as Replace counts them.
bool HasMatch(const RE2& re, std::string_view text);

// Counts the matches in every entry's Text and, when apply is true, replaces them: with
// Regex, Replace is a template (matches.h); without, it is inserted as typed. Returns the
// total count. Fails only as expression does, before any entry is looked at.
Result<int64_t> Replace(model::Document& doc, bool apply, const Operation& op);

}  // namespace lumora::repair
