// Error values shared by every module: a failing function returns
// std::expected<T, Error>; nothing throws across a module boundary.
#pragma once

#include <expected>
#include <string>
#include <utility>

namespace lumora {

struct Error {
  std::string message;
  bool operator==(const Error&) const = default;
};

template <class T>
using Result = std::expected<T, Error>;

// An unexpected value carrying message: `return Fail("select a file");`
inline std::unexpected<Error> Fail(std::string message) {
  return std::unexpected(Error{std::move(message)});
}

// Wraps an inner error: "outer: inner".
inline std::unexpected<Error> Wrap(std::string_view outer, const Error& inner) {
  return Fail(std::string(outer) + ": " + inner.message);
}

}  // namespace lumora
