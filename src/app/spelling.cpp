// Spelling: which dictionary a file is checked with, and the user's accepted words.
#include "app/app.h"
#include "app/internal.h"
#include "app/pairing.h"

namespace lumora::app {

std::optional<spell::Speller> spellerFor(const model::Document& doc, const settings::Settings& s,
                                         const spell::Accepted& words) {
  if (s.Spelling.empty()) return std::nullopt;
  spell::Catalog& installed = spell::Installed();
  Result<spell::DictionaryPtr> dict = std::unexpected(Error{""});
  if (std::string tag = LanguageTag(doc.Path); !tag.empty()) dict = installed.Load(tag);
  if (!dict) dict = installed.Load(s.Spelling);
  if (!dict) return std::nullopt;  // uninstalled since it was chosen: no spelling
  return spell::Speller(*dict, words.words);
}

std::vector<model::Issue> scanWith(const model::Document& doc, const settings::Settings& s,
                                   const spell::Accepted& words) {
  const std::optional<spell::Speller> speller = spellerFor(doc, s, words);
  const profile::ProfilePtr p = profile::Lookup(s.Profile);
  return analyzer::Scan(doc, s.MaxChars, s.CPS, p.get(),
                        speller ? &*speller : nullptr);
}

std::string App::personalListPath() {
  auto folder = settings::Folder();
  return folder ? *folder + "/" + std::string(spell::kPersonalFile) : "";
}

std::vector<std::string> App::SpellingLanguages() { return spell::Installed().Languages(); }

Result<void> App::IgnoreWord(const std::string& word) { return userWords_.Ignore(word); }

Result<void> App::AddWord(const std::string& word) { return userWords_.Add(word); }

}  // namespace lumora::app
