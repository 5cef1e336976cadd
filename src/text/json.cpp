/*
 * Writes and parses JSON, and reads typed fields out of objects with error texts that name the
 * object and key. A Reader looks a key up with Find, hands the value to an As function, and store
 * either moves the result into the caller's variable or turns the mismatch into a message. A
 * missing or null key counts as success and leaves the variable as it was, so callers set their
 * defaults before reading.
 */
#include "text/json.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "text/unicode.h"

namespace lumora::text {

std::string Dump(const Json& j, int indent) {
  // The replace handler turns invalid UTF-8 into U+FFFD, where the library's default would throw.
  // Other non-ASCII text stays as UTF-8.
  return j.dump(indent, ' ', false, Json::error_handler_t::replace);
}

Json Number(double x) {
  // Whole values are stored as integers so that 1500.0 prints as 1500. Below 2^53 a double holds
  // every whole number exactly; larger ones, fractions and non-finite values stay floats. Negative
  // zero becomes plain 0.
  if (std::isfinite(x) && std::trunc(x) == x && std::fabs(x) < 9007199254740992.0) {
    return Json(static_cast<int64_t>(x));
  }
  return Json(x);
}

// Splices a member with ready-made value text onto the end of a dumped object, keeping that text's
// exact spelling. The object must not already hold the key, and valueText must itself be valid
// JSON, as neither is checked here.
std::string DumpWith(const Json& object, std::string_view key, std::string_view valueText) {
  std::string head = Dump(object);
  head.pop_back();  // the closing brace
  std::string keyText = Dump(Json(key));
  std::string out;
  out.reserve(head.size() + keyText.size() + valueText.size() + 3);
  out += head;
  // An empty object leaves just the opening brace, after which a comma would be invalid.
  if (!object.empty()) out += ',';
  out += keyText;
  out += ':';
  out += valueText;
  out += '}';
  return out;
}

namespace {

// The deepest nesting in text, counting brackets outside strings. Cheaper than a parse, and
// never below the depth the parser would reach: it stops at the first error, and up to there
// both count the same brackets.
int depthOf(std::string_view text) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // Skips the escaped character, so an escaped quote does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    // For [{"a":"["}] the result is 2: the bracket inside the string is not counted.
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
    else if (c == ']' || c == '}') --depth;
  }
  return deepest;
}

}  // namespace

Result<Json> ParseJSON(std::string_view text) {
  // Text nested too deeply is refused before any value is built from it.
  if (depthOf(text) > kMaxDepth) {
    return Fail("invalid JSON: nested deeper than " + std::to_string(kMaxDepth) + " levels");
  }
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    return Fail(std::string("invalid JSON: ") + e.what());
  }
}

std::expected<int64_t, WholeError> Whole(const Json& v) {
  constexpr uint64_t kMax = uint64_t(std::numeric_limits<int64_t>::max());
  // This test has to come first: the library also counts unsigned values as integers, and reading
  // one above the int64 maximum as signed would wrap it to a negative number.
  if (v.is_number_unsigned()) {
    if (v.get<uint64_t>() > kMax) return std::unexpected(WholeError::kOutOfRange);
    return static_cast<int64_t>(v.get<uint64_t>());
  }
  if (v.is_number_integer()) return v.get<int64_t>();
  if (!v.is_number_float()) return std::unexpected(WholeError::kNotWhole);
  // The reader gives a whole number too long for 64 bits as a float.
  double d = v.get<double>();
  if (!std::isfinite(d) || std::trunc(d) != d) return std::unexpected(WholeError::kNotWhole);
  // Within these bounds, -2^63 and 2^63, a whole number would have been read as an integer.
  // -9223372036854775809 rounds to exactly -2^63 as a double, so the strict comparison sends it to
  // out of range, as it does 1e30.
  if (d > -9223372036854775808.0 && d < 9223372036854775808.0) {
    return std::unexpected(WholeError::kNotWhole);  // written with a fraction or exponent: 5.0, 1e3
  }
  return std::unexpected(WholeError::kOutOfRange);
}

std::string NotWhole(const Json& v) {
  // A number is shown by its text, such as 1.5, because "not number" would not tell what is wrong
  // with it.
  if (v.is_number()) return v.dump();
  return std::string(TypeName(v));
}

std::string_view TypeName(const Json& v) {
  switch (v.type()) {
    case Json::value_t::string: return "string";
    case Json::value_t::boolean: return "bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "number";
    case Json::value_t::array: return "array";
    case Json::value_t::object: return "object";
    default: return "null";
  }
}

Result<Reader> Reader::Of(const Json& j, std::string_view what) {
  // Null reads as an object without keys. The empty object is static because the Reader keeps a
  // pointer; for the same reason j must outlive the Reader.
  static const Json kEmpty = Json::object();
  if (j.is_null()) return Reader(&kEmpty, std::string(what));
  if (!j.is_object()) {
    return Fail(std::string(what) + ": expected an object, not " + std::string(TypeName(j)));
  }
  return Reader(&j, std::string(what));
}

const Json* Reader::Find(std::string_view key) const {
  const Json* found = nullptr;
  const Json* exact = nullptr;
  // Runs over all keys, as an exact match may come after one that differs in letter case. Without
  // an exact match, the last such key in iteration order wins.
  for (auto it = j_->begin(); it != j_->end(); ++it) {
    if (it.key() == key) exact = &it.value();
    else if (EqualFoldASCII(it.key(), key)) found = &it.value();
  }
  if (exact) found = exact;
  // Tested after the choice, so an exact key holding null hides a differently cased key with a
  // value.
  if (found && found->is_null()) return nullptr;
  return found;
}

Result<void> Reader::typeError(std::string_view key, const Json& v, std::string_view want) const {
  return Fail(what_ + ": " + std::string(key) + " must be " + std::string(want) + ", not " +
              std::string(TypeName(v)));
}

namespace {

std::unexpected<Mismatch> mismatch(std::string_view want, const Json& got) {
  return std::unexpected(Mismatch{want, std::string(TypeName(got))});
}

// A list read item by item with one item's reader; the first item that does not fit is the
// list's mismatch.
template <class T, class Item>
Value<std::vector<T>> listOf(const Json& v, std::string_view want, Item item) {
  if (!v.is_array()) return mismatch(want, v);
  std::vector<T> out;
  out.reserve(v.size());
  for (const Json& each : v) {
    auto got = item(each);
    // Keeps the list's wording with the item's type: ["a", 1] read as strings reports "a list of
    // strings" and "number".
    if (!got) return std::unexpected(Mismatch{want, std::move(got.error().got), got.error().outOfRange});
    out.push_back(std::move(*got));
  }
  return out;
}

}  // namespace

Value<std::string> AsString(const Json& v) {
  if (!v.is_string()) return mismatch("a string", v);
  return v.get<std::string>();
}

Value<bool> AsBool(const Json& v) {
  if (!v.is_boolean()) return mismatch("true or false", v);
  return v.get<bool>();
}

Value<int64_t> AsWhole(const Json& v) {
  auto whole = Whole(v);
  if (whole) return *whole;
  return std::unexpected(Mismatch{"a whole number", NotWhole(v),
                                  whole.error() == WholeError::kOutOfRange});
}

Value<std::vector<std::string>> AsStrings(const Json& v) {
  return listOf<std::string>(v, "a list of strings", AsString);
}

Value<std::vector<int64_t>> AsWholes(const Json& v) {
  return listOf<int64_t>(v, "a list of whole numbers", AsWhole);
}

// Writes to out only on success, so a failed read leaves the caller's value untouched.
template <class T>
Result<void> Reader::store(std::string_view key, Value<T> got, T& out) const {
  if (got) {
    out = std::move(*got);
    return {};
  }
  // Lists of whole numbers go on to the message below, which ends like "must be a list of whole
  // numbers, not 9223372036854775808".
  if (got.error().outOfRange && !std::is_same_v<T, std::vector<int64_t>>) {
    return Fail(what_ + ": " + std::string(key) + " is out of range");
  }
  return Fail(what_ + ": " + std::string(key) + " must be " + std::string(got.error().want) +
              ", not " + std::string(got.error().got));
}

Result<void> Reader::Get(std::string_view key, std::string& out) const {
  const Json* v = Find(key);
  return v ? store(key, AsString(*v), out) : Result<void>{};
}

Result<void> Reader::Get(std::string_view key, bool& out) const {
  const Json* v = Find(key);
  return v ? store(key, AsBool(*v), out) : Result<void>{};
}

Result<void> Reader::Get(std::string_view key, int64_t& out) const {
  const Json* v = Find(key);
  return v ? store(key, AsWhole(*v), out) : Result<void>{};
}

Result<void> Reader::Get(std::string_view key, int& out) const {
  // Starting from out makes a missing key pass the range test and write the same value back.
  int64_t wide = out;
  if (auto r = Get(key, wide); !r) return r;
  if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) {
    return Fail(what_ + ": " + std::string(key) + " is out of range");
  }
  out = static_cast<int>(wide);
  return {};
}

Result<void> Reader::Get(std::string_view key, double& out) const {
  const Json* v = Find(key);
  if (!v) return {};
  // Integers are accepted too and converted to double.
  if (!v->is_number()) return typeError(key, *v, "a number");
  out = v->get<double>();
  return {};
}

Result<void> Reader::Get(std::string_view key, std::vector<std::string>& out) const {
  const Json* v = Find(key);
  return v ? store(key, AsStrings(*v), out) : Result<void>{};
}

// A list item out of range is told as a wrong type, as it always was for records.
Result<void> Reader::Get(std::string_view key, std::vector<int64_t>& out) const {
  const Json* v = Find(key);
  return v ? store(key, AsWholes(*v), out) : Result<void>{};
}

}  // namespace lumora::text
