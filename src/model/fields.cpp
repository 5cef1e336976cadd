// Building the one-buffer form of Fields; reading is inline in the header.
#include "model/fields.h"

#include <algorithm>
#include <cassert>

namespace lumora::model {
namespace {

size_t widthFor(size_t count, size_t bytes) {
  size_t m = std::max(count, bytes);
  if (m <= 0xFF) return 1;
  if (m <= 0xFFFF) return 2;
  if (m <= 0xFFFFFFFF) return 4;
  return 8;
}

void store(char* p, size_t w, size_t v) {
  switch (w) {
    case 1:
      *p = static_cast<char>(static_cast<unsigned char>(v));
      break;
    case 2: {
      auto x = static_cast<uint16_t>(v);
      std::memcpy(p, &x, 2);
      break;
    }
    case 4: {
      auto x = static_cast<uint32_t>(v);
      std::memcpy(p, &x, 4);
      break;
    }
    default: {
      auto x = static_cast<uint64_t>(v);
      std::memcpy(p, &x, 8);
      break;
    }
  }
}

static_assert(std::forward_iterator<Fields::iterator>);

}  // namespace

Fields::Fields(std::initializer_list<std::string_view> values)
    : buf_(encode(std::span(values.begin(), values.size()))) {}

Fields::Fields(std::span<const std::string_view> values) : buf_(encode(values)) {}

Fields::Fields(const std::vector<std::string>& values) {
  std::vector<std::string_view> v(values.begin(), values.end());
  buf_ = encode(v);
}

std::string Fields::encode(std::span<const std::string_view> values) {
  std::string out;
  if (values.empty()) return out;
  size_t bytes = 0;
  for (std::string_view v : values) bytes += v.size();
  size_t n = values.size(), w = widthFor(n, bytes);
  // Written in place, without zero-filling first: the parser builds one of these per cue.
  // The size passed to the callback is not used: g++ 12's library passes the grown capacity.
  size_t size = 1 + w * (n + 1) + bytes;
  out.resize_and_overwrite(size, [&](char* p, size_t) {
    p[0] = static_cast<char>(w);
    store(p + 1, w, n);
    char* ends = p + 1 + w;
    char* data = ends + n * w;
    size_t end = 0;
    for (size_t i = 0; i < n; ++i) {
      if (!values[i].empty()) std::memcpy(data + end, values[i].data(), values[i].size());
      end += values[i].size();
      store(ends + i * w, w, end);
    }
    return size;
  });
  return out;
}

std::vector<std::string_view> Fields::views() const {
  return std::vector<std::string_view>(begin(), end());
}

void Fields::push_back(std::string_view value) {
  std::vector<std::string_view> v = views();
  v.push_back(value);
  buf_ = encode(v);  // value may point into buf_: encode before replacing it
}

void Fields::pop_back() {
  assert(!empty());
  std::vector<std::string_view> v = views();
  v.pop_back();
  buf_ = encode(v);
}

void Fields::set(size_t i, std::string_view value) {
  assert(i < size());
  std::vector<std::string_view> v = views();
  v[i] = value;
  buf_ = encode(v);
}

size_t Fields::heapBytes() const {
  // A string keeps up to 15 bytes inside the object; beyond that its capacity and a NUL.
  return buf_.capacity() > 15 ? buf_.capacity() + 1 : 0;
}

}  // namespace lumora::model
