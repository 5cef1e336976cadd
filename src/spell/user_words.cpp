#include "spell/user_words.h"

#include <algorithm>

#include "output/files.h"
#include "text/unicode.h"

namespace lumora::spell {
namespace {

// The words of a personal list's bytes, or why they are no list.
Result<std::vector<std::string>> parseList(std::string_view bytes) {
  if (!text::ValidUTF8(bytes)) return Fail("not UTF-8 text");
  std::vector<std::string> lines = text::Split(bytes, "\n");
  if (lines.back().empty()) lines.pop_back();  // the final line feed
  for (size_t n = 0; n < lines.size(); ++n) {
    if (auto ok = CheckWord(lines[n]); !ok) {
      return Fail("line " + std::to_string(n + 1) + ": " + ok.error().message);
    }
  }
  return lines;
}

}  // namespace

Result<void> CheckWord(std::string_view word) {
  if (word.empty()) return Fail("empty word");
  if (!text::ValidUTF8(word)) return Fail("word is not UTF-8 text");
  for (size_t p = 0; p < word.size();) {
    const text::Rune r = text::DecodeRune(word, p);
    if (text::IsSpace(r.value) || r.value < 0x20 || r.value == 0x7F) {
      return Fail("white space or a control character in a word");
    }
    p += r.size;
  }
  return {};
}

UserWords::UserWords(std::string path) : path_(std::move(path)) {
  if (!path_.empty()) broken_ = Error{"personal word list " + path_ + ": not read yet"};
  publish();
}

Result<void> UserWords::Load() {
  if (path_.empty()) return {};
  auto words =
      output::LoadUserFile<std::vector<std::string>>(path_, "personal word list", parseList);
  std::lock_guard lock(mu_);
  if (words) {
    personal_ = std::move(*words);
    broken_.reset();
  } else {
    personal_.clear();
    broken_ = words.error();
  }
  publish();
  if (broken_) return std::unexpected(*broken_);
  return {};
}

Result<void> UserWords::Ignore(std::string_view word) {
  if (auto ok = CheckWord(word); !ok) return ok;
  std::lock_guard lock(mu_);
  if (ignored_.insert(std::string(word)).second) publish();
  return {};
}

Result<void> UserWords::Add(std::string_view word) {
  if (auto ok = CheckWord(word); !ok) return ok;
  std::lock_guard lock(mu_);
  if (broken_) return std::unexpected(*broken_);
  if (std::ranges::find(personal_, word) != personal_.end()) return {};
  std::vector<std::string> next = personal_;
  next.emplace_back(word);
  if (!path_.empty()) {
    std::string bytes;
    for (const std::string& w : next) bytes.append(w).push_back('\n');
    if (auto ok = output::ReplaceFile(path_, bytes, "words", 0700); !ok) return ok;
  }
  personal_ = std::move(next);
  publish();
  return {};
}

Accepted UserWords::Current() const {
  std::lock_guard lock(mu_);
  return current_;
}

std::vector<std::string> UserWords::Personal() const {
  std::lock_guard lock(mu_);
  return personal_;
}

void UserWords::publish() {
  auto words = std::make_shared<WordSet>(ignored_);
  words->insert(personal_.begin(), personal_.end());
  current_ = {std::move(words), current_.version + 1};
}

}  // namespace lumora::spell
