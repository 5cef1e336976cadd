// JSON helpers shared by every record that crosses to the page or to a file.
//   Dump(j, indent)  never throws: invalid UTF-8 in strings is written as U+FFFD.
//   Reader           reads a record sent by the page: keys match field names without regard
//                    to letter case (the last matching key wins), unknown keys are ignored,
//                    null leaves the field as it is, a value of the wrong type is an error
//                    naming the field.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "text/error.h"

namespace lumora::text {

using Json = nlohmann::ordered_json;

// Serialises j; indent < 0 is the compact form. Non-ASCII is written as UTF-8.
std::string Dump(const Json& j, int indent = -1);
// x as JSON in its shortest form: a whole value without a fraction (20, not 20.0).
Json Number(double x);
// Dump(object) with one more member, key, whose value is JSON text already written (by Dump).
// object must be an object. Lets a large value be sent again without being built anew.
std::string DumpWith(const Json& object, std::string_view key, std::string_view valueText);
// The deepest nesting of arrays and objects that ParseJSON accepts. Every reader of outside
// JSON goes through ParseJSON, and the library's copies, comparisons and writers recurse once
// per level, so an unbounded depth could overflow the stack.
inline constexpr int kMaxDepth = 512;
// Parses text; a syntax error is "invalid JSON: <detail>", nesting deeper than kMaxDepth is
// "invalid JSON: nested deeper than 512 levels" (checked before anything is built).
Result<Json> ParseJSON(std::string_view text);

// A JSON number as a 64-bit whole number: kNotWhole for anything but a whole number
// (a fraction, a string, ...), kOutOfRange for a whole number beyond int64_t, however it was
// written (1180591620717411303424 and 1e30 both are).
enum class WholeError { kNotWhole, kOutOfRange };
std::expected<int64_t, WholeError> Whole(const Json& v);

// One value read as the records from the page are read (null is the caller's to handle):
// the value, or a Mismatch naming what was wanted and the JSON type met (for a list, the
// item's). outOfRange marks a whole number beyond int64_t, scalar or item.
struct Mismatch {
  std::string_view want;  // "a string", "true or false", "a whole number", "a list of ..."
  std::string got;        // TypeName of the value or item met; for a whole number, a number
                          // as written (NotWhole)
  bool outOfRange = false;
};
template <class T>
using Value = std::expected<T, Mismatch>;
Value<std::string> AsString(const Json& v);
Value<bool> AsBool(const Json& v);
Value<int64_t> AsWhole(const Json& v);
Value<std::vector<std::string>> AsStrings(const Json& v);
Value<std::vector<int64_t>> AsWholes(const Json& v);

class Reader {
 public:
  // what names the record in messages ("operation", "settings"). j must be an object or null
  // (null reads as an empty object); anything else is an error.
  static Result<Reader> Of(const Json& j, std::string_view what);

  // Each Get leaves out untouched when the key is absent or null.
  Result<void> Get(std::string_view key, std::string& out) const;
  Result<void> Get(std::string_view key, bool& out) const;
  Result<void> Get(std::string_view key, int64_t& out) const;
  Result<void> Get(std::string_view key, int& out) const;
  Result<void> Get(std::string_view key, double& out) const;
  Result<void> Get(std::string_view key, std::vector<std::string>& out) const;
  Result<void> Get(std::string_view key, std::vector<int64_t>& out) const;
  // The raw value (nullptr when absent or null).
  const Json* Find(std::string_view key) const;

 private:
  Reader(const Json* j, std::string what) : j_(j), what_(std::move(what)) {}
  Result<void> typeError(std::string_view key, const Json& v, std::string_view want) const;
  // Stores a converted value, or fails as a Get does: out of range for a scalar, the type
  // otherwise.
  template <class T>
  Result<void> store(std::string_view key, Value<T> got, T& out) const;
  const Json* j_;
  std::string what_;
};

// The JSON type name used in messages: "string", "number", "bool", "array", "object", "null".
std::string_view TypeName(const Json& v);
// What a value given for a whole number was, for messages: a number as written (1.5, 1000.0),
// anything else its TypeName.
std::string NotWhole(const Json& v);

}  // namespace lumora::text
