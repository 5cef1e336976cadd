// The spelling check. Each valid cue's plain text (see Plain; character references decoded)
// is split into words (spell::Words). A capitalised word that opens a sentence is taken as
// its lower-case form when that form appears elsewhere in the document, so "Teh" opening a
// sentence and "teh" inside one are one unknown word, while a name like "Paris" keeps its
// capital. Every distinct word is looked up once per scan; a cue gets one finding per
// distinct unknown word, in the order the words come.
#include <algorithm>
#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "analyzer/analyzer.h"
#include "markup/entities.h"
#include "spell/words.h"
#include "text/format.h"
#include "text/unicode.h"

namespace lumora::analyzer {
namespace {

constexpr std::string_view kSpellingCode = "spelling";

// One cue's words, over its plain text (held in texts, or the cue's own text).
struct CueWords {
  size_t position;
  std::vector<spell::Word> words;
};

struct Collected {
  std::deque<std::string> texts;  // the plain texts that words point into
  std::vector<CueWords> cues;
  std::unordered_set<std::string_view> seen;  // every word but capitalised openers
};

std::string_view plainText(std::string_view text, std::deque<std::string>& texts) {
  const bool tagged = text.find_first_of("<{") != std::string_view::npos;
  if (!tagged && text.find('&') == std::string_view::npos) return text;
  std::string plain = tagged ? Plain(text) : std::string(text);
  if (plain.find('&') != std::string::npos) plain = markup::DecodeEntities(plain);
  return texts.emplace_back(std::move(plain));
}

Collected collect(const model::Document& doc) {
  Collected c;
  for (size_t p = 0; p < doc.Entries.size(); ++p) {
    const model::Entry& e = doc.Entries[p];
    if (e.Invalid) continue;
    CueWords cue{p, spell::Words(plainText(e.Text, c.texts))};
    if (cue.words.empty()) continue;
    for (const spell::Word& w : cue.words) {
      if (!w.sentenceStart || !spell::Capitalised(w.text)) c.seen.insert(w.text);
    }
    c.cues.push_back(std::move(cue));
  }
  return c;
}

// Points each capitalised sentence opener at its lower-case form where that form is seen.
void foldOpeners(Collected& c) {
  for (CueWords& cue : c.cues) {
    for (spell::Word& w : cue.words) {
      if (!w.sentenceStart || !spell::Capitalised(w.text)) continue;
      std::string lower = spell::LowerFirst(w.text);
      auto it = c.seen.find(lower);
      if (it != c.seen.end()) w.text = *it;
    }
  }
}

// The message for an unknown word: Unknown word "teh" (suggestions: the, tea).
std::string message(std::string_view word, const std::vector<std::string>& suggestions) {
  std::string m = "Unknown word " + text::Quote(word);
  if (suggestions.empty()) return m + " (no suggestions)";
  return m + " (suggestions: " + text::Join(suggestions, ", ") + ")";
}

}  // namespace

std::vector<model::Issue> Scan(const model::Document& doc, int64_t maxChars, double cps,
                               const profile::Profile* profile, const spell::Checker* speller) {
  std::vector<model::Issue> out = Scan(doc, maxChars, cps, profile);
  if (speller == nullptr) return out;
  Collected c = collect(doc);
  foldOpeners(c);
  // The message of each unknown word; an empty one for a known word.
  std::unordered_map<std::string_view, model::Label> verdicts;
  std::vector<std::string_view> reported;  // the current cue's findings so far
  for (const CueWords& cue : c.cues) {
    reported.clear();
    for (const spell::Word& w : cue.words) {
      auto [it, fresh] = verdicts.try_emplace(w.text);
      if (fresh && !speller->Known(w.text)) it->second = message(w.text, speller->Suggest(w.text));
      if (it->second.empty() || std::ranges::find(reported, w.text) != reported.end()) continue;
      reported.push_back(w.text);
      out.push_back({model::Label::Static(kSpellingCode), static_cast<int64_t>(cue.position) + 1,
                     it->second, model::Label::Static("warning")});
    }
  }
  return out;
}

}  // namespace lumora::analyzer
