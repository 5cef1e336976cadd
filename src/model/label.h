// Label: an immutable string for the fixed wording of issues (codes, messages, severities).
// A label made with Static points at text with static storage and costs no allocation, so a
// scan that reports a million issues allocates nothing per issue; any other label owns a
// copy of its text. Either way it reads as a std::string_view and compares by its text.
//
//   model::Label code = model::Label::Static("long_line");   // no copy
//   model::Label message = "invalid timestamp " + quoted;     // an owned copy
//   if (code == "long_line") ...
//
// A plain value: copies are independent (a copy of an owned label owns its own text).
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace lumora::model {

class Label {
 public:
  Label() = default;
  Label(std::string_view text);  // NOLINT: reads like a string
  Label(const std::string& text) : Label(std::string_view(text)) {}  // NOLINT
  Label(const char* text) : Label(std::string_view(text)) {}         // NOLINT
  // text must outlive every copy of the label: a literal or a constexpr table's entry.
  static Label Static(std::string_view text);

  Label(const Label& other);
  Label& operator=(const Label& other);
  Label(Label&& other) noexcept;
  Label& operator=(Label&& other) noexcept;
  ~Label() = default;

  std::string_view view() const { return {data_, size_}; }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }

  friend bool operator==(const Label& a, const Label& b) { return a.view() == b.view(); }
  friend bool operator==(const Label& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const Label& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const Label& a, const char* b) { return a.view() == b; }
  friend std::ostream& operator<<(std::ostream& os, const Label& l) { return os << l.view(); }
  friend std::string operator+(const std::string& a, const Label& b) { return a + std::string(b.view()); }
  friend std::string operator+(const Label& a, const std::string& b) { return std::string(a.view()) + b; }
  friend std::string operator+(const Label& a, const char* b) { return std::string(a.view()) + b; }

 private:
  const char* data_ = "";
  size_t size_ = 0;
  std::unique_ptr<char[]> owned_;  // the text, when the label owns it
};

}  // namespace lumora::model
