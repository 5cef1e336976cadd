// The text of a cue the way a subtitler writes it, from what the engine read of each line of
// its picture: the usual OCR confusions repaired by a table of rules, two lines kept as two
// lines, dialogue dashes as "- ", italics as <i>, a picture at the top as "{\an8}". Plain
// functions without the engine; thread-safe.
//
//   std::string line = ocr::RepairLine("lt's rnine.", "eng", known);  // "It's mine."
//   std::string text = ocr::CueText({{"It's mine.", true}}, true);   // "{\an8}<i>It's mine.</i>"
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::ocr {

// Whether the spelling dictionary knows a word; empty: every rule that needs a judge is
// left alone.
using Known = std::function<bool(std::string_view word)>;

// One confusion rule: its name, and the rewrites of a word it offers (none when it does not
// apply). A rule that is not Judged takes its first rewrite; a Judged one applies only to a
// word the dictionary does not know, and takes the first rewrite the dictionary knows.
struct WordRule {
  std::string_view Name;
  std::string_view Language;  // the only language it applies to; "" for all
  bool Judged;
  bool SentenceStart;  // applies only to the first word of a sentence
  std::vector<std::string> (*Rewrite)(std::string_view word);
};
// The table of word rules, in the order they are tried.
std::span<const WordRule> WordRules();

// One line as the engine read it, repaired: word rules, then quotes and apostrophes, the
// dialogue dash, and the language's spacing of punctuation ("fra": a space before ? ! : ;
// and after , . ? ! ; elsewhere none before . , ! ? : ;).
std::string RepairLine(std::string_view line, std::string_view language, const Known& known);

struct ReadLine {
  std::string Text;  // repaired
  bool Italic = false;
};
// The cue's text: lines joined by "\n"; all lines italic: one <i>...</i> round them, else
// each italic line in its own; top: "{\an8}" first. Empty lines are dropped.
std::string CueText(std::span<const ReadLine> lines, bool top);

// Whether a picture at y (its top) of height h on a frame of frameHeight is placed at the top.
bool AtTop(int y, int h, int frameHeight);

}  // namespace lumora::ocr
