// The words a user accepts besides the dictionary's: a personal word list kept in a file
// (UTF-8, one word a line, each line ending in a line feed) and words ignored for the
// session only. Thread-safe.
//
// A personal list that cannot be read or is broken (not UTF-8, an empty line, white space
// or a control character in a word) is reported by Load and then left as it is: Add refuses
// to write over it until a Load succeeds. A missing file is an empty list. Add replaces the
// file through a temporary "words-*" sibling (output::ReplaceFile), as the settings are saved.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "spell/spell.h"
#include "text/error.h"

namespace lumora::spell {

// The list's file name in the configuration folder.
inline constexpr std::string_view kPersonalFile = "words.txt";

// The accepted words at one moment, and a number that changes whenever they do.
struct Accepted {
  WordSetPtr words;  // never null
  uint64_t version = 0;
};

class UserWords {
 public:
  // path: the personal list's file; "" keeps a list in memory only.
  explicit UserWords(std::string path = "");
  // Reads the personal list again (the session's ignored words stay). On failure the
  // personal words are none, and the error names the file: "personal word list PATH: ...".
  Result<void> Load();
  // Accepts word for this session. A word with white space or a control character fails.
  Result<void> Ignore(std::string_view word);
  // Adds word to the personal list and saves it; a word already there changes nothing.
  // Fails, leaving the file alone, while the list is broken or unread.
  Result<void> Add(std::string_view word);
  Accepted Current() const;
  // The personal list's words in the order of the file.
  std::vector<std::string> Personal() const;

 private:
  void publish();  // requires mu_
  std::string path_;
  mutable std::mutex mu_;
  std::vector<std::string> personal_;
  WordSet ignored_;
  std::optional<Error> broken_;  // why the personal list may not be written
  Accepted current_;
};

// Whether word may be stored: not empty, valid UTF-8, no white space or control character.
Result<void> CheckWord(std::string_view word);

}  // namespace lumora::spell
