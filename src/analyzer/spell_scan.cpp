// The spelling check. Each valid cue's plain text (see Plain; character references decoded)
// is split into words (spell::Words). A capitalised word that opens a sentence is taken as
// its lower-case form when that form appears elsewhere in the document, so "Teh" opening a
// sentence and "teh" inside one are one unknown word, while a name like "Paris" keeps its
// capital. Every distinct word is looked up once per scan, and the unknown words'
// suggestions are asked for in one call; a cue gets one finding per distinct unknown word,
// in the order the words come.
#include <algorithm>
#include <deque>
#include <string>
#include <unordered_map>

#include "analyzer/analyzer.h"
#include "markup/entities.h"
#include "spell/words.h"
#include "text/format.h"
#include "text/unicode.h"

namespace lumora::analyzer {
namespace {

constexpr std::string_view kSpellingCode = "spelling";

// Each distinct word's verdict: whether it was looked up and is unknown, and its message
// when unknown (empty when known).
struct Verdict {
  bool asked = false;
  bool unknown = false;
  bool listed = false;  // among the words judge has suggestions made for
  model::Label message;
};
using Verdicts = std::unordered_map<std::string_view, Verdict>;

// A word of a cue and its verdict (nodes of an unordered_map never move).
struct Found {
  std::string_view text;
  Verdict* verdict;
};

struct Collected {
  std::deque<std::string> texts;  // the plain texts that words point into
  std::vector<Found> words;       // every cue's words, cue after cue
  std::vector<std::pair<size_t, size_t>> cues;  // position, end of its words in words
  Verdicts verdicts;
};

std::string_view plainText(std::string_view text, std::deque<std::string>& texts) {
  const bool tagged = text.find_first_of("<{") != std::string_view::npos;
  if (!tagged && text.find('&') == std::string_view::npos) return text;
  std::string plain = tagged ? Plain(text) : std::string(text);
  if (plain.find('&') != std::string::npos) plain = markup::DecodeEntities(plain);
  return texts.emplace_back(std::move(plain));
}

// Every valid cue's words; each word but a capitalised sentence opener gets its verdict
// slot at once, looked up when first seen (an unknown one's suggestions are asked for ahead,
// so they can be made while the scan goes on); openers are left for foldOpeners.
Collected collect(const model::Document& doc, const spell::Checker& speller) {
  Collected c;
  for (size_t p = 0; p < doc.Entries.size(); ++p) {
    const model::Entry& e = doc.Entries[p];
    if (e.Invalid) continue;
    for (const spell::Word& w : spell::Words(plainText(e.Text, c.texts))) {
      if (w.sentenceStart && spell::Capitalised(w.text)) {
        c.words.push_back({w.text, nullptr});
        continue;
      }
      auto [it, fresh] = c.verdicts.try_emplace(w.text);
      if (fresh) {
        it->second.asked = true;
        it->second.unknown = !speller.Known(w.text);
        if (it->second.unknown) speller.Prefetch(w.text);
      }
      c.words.push_back({w.text, &it->second});
    }
    if (c.cues.empty() ? !c.words.empty() : c.words.size() > c.cues.back().second) {
      c.cues.emplace_back(p, c.words.size());
    }
  }
  return c;
}

// Points each capitalised sentence opener at its lower-case form where that form is seen.
void foldOpeners(Collected& c) {
  for (Found& w : c.words) {
    if (w.verdict != nullptr) continue;
    auto it = c.verdicts.find(spell::LowerFirst(w.text));
    if (it != c.verdicts.end()) w.text = it->first;
    w.verdict = it != c.verdicts.end() ? &it->second : &c.verdicts[w.text];
  }
}

// The message for an unknown word: Unknown word "teh" (suggestions: the, tea).
std::string message(std::string_view word, const std::vector<std::string>& suggestions) {
  std::string m = "Unknown word " + text::Quote(word);
  if (suggestions.empty()) return m + " (no suggestions)";
  return m + " (suggestions: " + text::Join(suggestions, ", ") + ")";
}

constexpr std::string_view kUnknownHead = "Unknown word \"";
constexpr std::string_view kNone = "\" (no suggestions)";
constexpr std::string_view kSome = "\" (suggestions: ";

// Looks up the words not looked up yet (openers of their own), then has the unknown words'
// suggestions made together (side by side where the checker can), and writes their messages.
void judge(Collected& c, const spell::Checker& speller) {
  std::vector<std::string_view> unknown;
  std::vector<Verdict*> slots;
  for (const Found& w : c.words) {
    Verdict& v = *w.verdict;
    if (!v.asked) {
      v.asked = true;
      v.unknown = !speller.Known(w.text);
    }
    if (!v.unknown || v.listed) continue;
    v.listed = true;
    unknown.push_back(w.text);
    slots.push_back(&v);
  }
  const std::vector<std::vector<std::string>> suggestions = speller.SuggestEach(unknown);
  for (size_t i = 0; i < unknown.size(); ++i) slots[i]->message = message(unknown[i], suggestions[i]);
}

}  // namespace

std::vector<model::Issue> Scan(const model::Document& doc, int64_t maxChars, double cps,
                               const profile::Profile* profile, const spell::Checker* speller) {
  std::vector<model::Issue> out = Scan(doc, maxChars, cps, profile);
  if (speller == nullptr) return out;
  Collected c = collect(doc, *speller);
  foldOpeners(c);
  judge(c, *speller);
  std::vector<std::string_view> reported;  // the current cue's findings so far
  size_t from = 0;
  for (const auto& [position, end] : c.cues) {
    reported.clear();
    for (size_t i = from; i < end; ++i) {
      const Found& w = c.words[i];
      const Verdict& v = *w.verdict;
      if (v.message.empty() || std::ranges::find(reported, w.text) != reported.end()) continue;
      reported.push_back(w.text);
      out.push_back({model::Label::Static(kSpellingCode), static_cast<int64_t>(position) + 1,
                     v.message, model::Label::Static("warning")});
    }
    from = end;
  }
  return out;
}

// A word needs no escape in its quoted form (letters, marks and apostrophes only), so the
// word is what stands between the quotes.
std::optional<Misspelling> ReadSpelling(std::string_view m) {
  if (!m.starts_with(kUnknownHead)) return std::nullopt;
  m.remove_prefix(kUnknownHead.size());
  if (m.ends_with(kNone)) {
    m.remove_suffix(kNone.size());
    if (m.find_first_of("\"\\") != std::string_view::npos) return std::nullopt;
    return Misspelling{std::string(m), {}};
  }
  const size_t cut = m.find(kSome);
  if (cut == std::string_view::npos || !m.ends_with(')')) return std::nullopt;
  Misspelling out{std::string(m.substr(0, cut)), {}};
  if (out.word.find_first_of("\"\\") != std::string::npos) return std::nullopt;
  m = m.substr(cut + kSome.size());
  m.remove_suffix(1);
  for (size_t from = 0;;) {
    const size_t comma = m.find(", ", from);
    out.suggestions.emplace_back(m.substr(from, comma - from));
    if (comma == std::string_view::npos) break;
    from = comma + 2;
  }
  return out;
}

}  // namespace lumora::analyzer
