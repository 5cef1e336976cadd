/*
 * Keeps data_ and size_ matched to owned_, which is null for static or empty text.
 */
#include "model/label.h"

#include <cstring>
#include <utility>

namespace lumora::model {

Label::Label(std::string_view text) : size_(text.size()) {
  if (text.empty()) return;
  owned_ = std::make_unique_for_overwrite<char[]>(text.size());
  std::memcpy(owned_.get(), text.data(), text.size());
  data_ = owned_.get();
}

Label Label::Static(std::string_view text) {
  Label l;
  l.data_ = text.data();
  l.size_ = text.size();
  return l;
}

// Borrowed text can share its pointer, but owned text needs a new array because the source frees
// its own.
Label::Label(const Label& other) : Label() {
  if (other.owned_) *this = Label(other.view());
  else data_ = other.data_, size_ = other.size_;
}

Label& Label::operator=(const Label& other) {
  if (this != &other) *this = Label(other);
  return *this;
}

// The source is reset to "" since its pointer would otherwise still refer to the array that moved
// here.
Label::Label(Label&& other) noexcept
    : data_(std::exchange(other.data_, "")),
      size_(std::exchange(other.size_, 0)),
      owned_(std::move(other.owned_)) {}

Label& Label::operator=(Label&& other) noexcept {
  if (this == &other) return *this;
  data_ = std::exchange(other.data_, "");
  size_ = std::exchange(other.size_, 0);
  owned_ = std::move(other.owned_);
  return *this;
}

}  // namespace lumora::model
