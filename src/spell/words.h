// Splitting a cue's plain text (tags already removed) into the words a spell checker reads.
// Pure; thread-safe.
//
//   Words("Hi. Don't go") -> {"Hi", start}, {"Don't", start}, {"go"}
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumora::spell {

struct Word {
  std::string_view text;  // a piece of the text given to Words
  bool sentenceStart;     // the first word of the text or of a sentence in it
};

// A word is a run of letters and combining marks; an apostrophe (' or U+2019) between two
// letters belongs to it ("don't", "aujourd'hui"). A run with a digit in it is not checked
// ("3D", "mp3"), nor are the rune after a backslash (the "\N" line break of ASS text) and a
// run glued to "@" or "/" (addresses, paths), nor a run with a rune of a script written
// without spaces between words (Chinese, Japanese, Thai, Lao, Khmer, Myanmar, Tibetan),
// which spaces cannot cut into words. A sentence starts at the beginning, after
// ".", "!", "?" or "…", and at a line that opens with a dialogue dash.
std::vector<Word> Words(std::string_view plain);

// Whether word is capitalised: an upper-case first letter and no other upper-case letter.
bool Capitalised(std::string_view word);
// word with its first letter in lower case.
std::string LowerFirst(std::string_view word);

}  // namespace lumora::spell
