// Mojibake: UTF-8 text that was once read as Windows-1252 and written out again, so that
// each of its non-ASCII characters became two to four ("Ã©" for "é", "â€™" for "’").
// A run counts as mojibake only when its characters, turned back into Windows-1252 bytes,
// form one strict UTF-8 sequence of a character in the ranges such text is made of (Latin,
// Greek, Cyrillic, general punctuation, currency and letter-like signs, music notes); correct
// Portuguese, French and German text never does. Pure functions; thread-safe.
//
//   analyzer::HasMojibake("CafÃ©")      -> true
//   analyzer::UndoMojibake("CafÃ©")     -> "Café" (every other byte as it was)
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumora::analyzer {

bool HasMojibake(std::string_view text);

// The text with every mojibake run turned back into its character, or none when it holds none.
std::optional<std::string> UndoMojibake(std::string_view text);

}  // namespace lumora::analyzer
