// Fields: the raw values kept with one cue (srt: the settings after the times; vtt: the
// identifier and the settings; ass/ssa: one value per column of the event format).
// All values live in one buffer, so a cue's fields cost one allocation, or none when they
// are short enough to sit inside the object. Values are any bytes, NUL included.
// Reads like a vector of strings whose elements are views: size(), empty(), [i], iteration
// and ==. Changes go through push_back, pop_back and set, each of which rewrites the buffer
// (linear in its length). A view stays valid until the value is changed or destroyed.
// A plain value: copies are independent; no shared state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::model {

class Fields {
 public:
  class iterator;
  using const_iterator = iterator;
  using value_type = std::string_view;
  using size_type = size_t;

  Fields() = default;
  Fields(std::initializer_list<std::string_view> values);
  explicit Fields(std::span<const std::string_view> values);
  explicit Fields(const std::vector<std::string>& values);

  size_t size() const { return buf_.empty() ? 0 : load(buf_.data() + 1, width()); }
  bool empty() const { return buf_.empty(); }
  // REQUIRES: i < size().
  std::string_view operator[](size_t i) const;
  iterator begin() const;
  iterator end() const;

  void push_back(std::string_view value);
  // REQUIRES: !empty().
  void pop_back();
  // Replaces value i, which may be shorter or longer than before. REQUIRES: i < size().
  void set(size_t i, std::string_view value);

  // Bytes this value holds on the heap (0 while the buffer fits inside the object).
  size_t heapBytes() const;

  // Equal values have equal buffers: the encoding is a function of the values alone.
  bool operator==(const Fields&) const = default;

 private:
  // Layout of buf_ (empty for no values): one byte w (1, 2, 4 or 8), the count in w bytes,
  // each value's end offset into the data in w bytes, then the values' bytes back to back.
  // w is the smallest width that holds both the count and the data's length.
  static std::string encode(std::span<const std::string_view> values);
  std::vector<std::string_view> views() const;

  size_t width() const { return static_cast<unsigned char>(buf_[0]); }
  static size_t load(const char* p, size_t w) {
    switch (w) {
      case 1:
        return static_cast<unsigned char>(*p);
      case 2: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
      }
      case 4: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
      }
      default: {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return static_cast<size_t>(v);
      }
    }
  }

  std::string buf_;
};

class Fields::iterator {
 public:
  using iterator_concept = std::forward_iterator_tag;
  using iterator_category = std::input_iterator_tag;  // yields views by value
  using value_type = std::string_view;
  using difference_type = std::ptrdiff_t;
  using reference = std::string_view;
  using pointer = void;

  iterator() = default;
  iterator(const Fields* f, size_t i) : f_(f), i_(i) {}
  std::string_view operator*() const { return (*f_)[i_]; }
  iterator& operator++() {
    ++i_;
    return *this;
  }
  iterator operator++(int) {
    iterator old = *this;
    ++i_;
    return old;
  }
  bool operator==(const iterator& o) const { return i_ == o.i_; }

 private:
  const Fields* f_ = nullptr;
  size_t i_ = 0;
};

inline std::string_view Fields::operator[](size_t i) const {
  const char* p = buf_.data();
  size_t w = width();
  size_t n = load(p + 1, w);
  const char* ends = p + 1 + w;
  const char* data = ends + n * w;
  size_t start = i == 0 ? 0 : load(ends + (i - 1) * w, w);
  return {data + start, load(ends + i * w, w) - start};
}

inline Fields::iterator Fields::begin() const { return {this, 0}; }
inline Fields::iterator Fields::end() const { return {this, size()}; }

}  // namespace lumora::model
