#include "text/json.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "text/unicode.h"

namespace lumora::text {

std::string Dump(const Json& j, int indent) {
  return j.dump(indent, ' ', false, Json::error_handler_t::replace);
}

Json Number(double x) {
  if (std::isfinite(x) && std::trunc(x) == x && std::fabs(x) < 9007199254740992.0) {
    return Json(static_cast<int64_t>(x));
  }
  return Json(x);
}

std::string DumpWith(const Json& object, std::string_view key, std::string_view valueText) {
  std::string head = Dump(object);
  head.pop_back();  // the closing brace
  std::string keyText = Dump(Json(key));
  std::string out;
  out.reserve(head.size() + keyText.size() + valueText.size() + 3);
  out += head;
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
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
    else if (c == ']' || c == '}') --depth;
  }
  return deepest;
}

}  // namespace

Result<Json> ParseJSON(std::string_view text) {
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
  if (v.is_number_unsigned()) {
    if (v.get<uint64_t>() > kMax) return std::unexpected(WholeError::kOutOfRange);
    return static_cast<int64_t>(v.get<uint64_t>());
  }
  if (v.is_number_integer()) return v.get<int64_t>();
  if (!v.is_number_float()) return std::unexpected(WholeError::kNotWhole);
  // The reader gives a whole number too long for 64 bits as a float.
  double d = v.get<double>();
  if (!std::isfinite(d) || std::trunc(d) != d) return std::unexpected(WholeError::kNotWhole);
  if (d > -9223372036854775808.0 && d < 9223372036854775808.0) {
    return std::unexpected(WholeError::kNotWhole);  // written with a fraction or exponent: 5.0, 1e3
  }
  return std::unexpected(WholeError::kOutOfRange);
}

std::string NotWhole(const Json& v) {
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
  for (auto it = j_->begin(); it != j_->end(); ++it) {
    if (it.key() == key) exact = &it.value();
    else if (EqualFoldASCII(it.key(), key)) found = &it.value();
  }
  if (exact) found = exact;
  if (found && found->is_null()) return nullptr;
  return found;
}

Result<void> Reader::typeError(std::string_view key, const Json& v, std::string_view want) const {
  return Fail(what_ + ": " + std::string(key) + " must be " + std::string(want) + ", not " +
              std::string(TypeName(v)));
}

Result<void> Reader::Get(std::string_view key, std::string& out) const {
  const Json* v = Find(key);
  if (!v) return {};
  if (!v->is_string()) return typeError(key, *v, "a string");
  out = v->get<std::string>();
  return {};
}

Result<void> Reader::Get(std::string_view key, bool& out) const {
  const Json* v = Find(key);
  if (!v) return {};
  if (!v->is_boolean()) return typeError(key, *v, "true or false");
  out = v->get<bool>();
  return {};
}

Result<void> Reader::Get(std::string_view key, int64_t& out) const {
  const Json* v = Find(key);
  if (!v) return {};
  auto whole = Whole(*v);
  if (whole) {
    out = *whole;
    return {};
  }
  if (whole.error() == WholeError::kOutOfRange) {
    return Fail(what_ + ": " + std::string(key) + " is out of range");
  }
  return Fail(what_ + ": " + std::string(key) + " must be a whole number, not " + NotWhole(*v));
}

Result<void> Reader::Get(std::string_view key, int& out) const {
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
  if (!v->is_number()) return typeError(key, *v, "a number");
  out = v->get<double>();
  return {};
}

Result<void> Reader::Get(std::string_view key, std::vector<std::string>& out) const {
  const Json* v = Find(key);
  if (!v) return {};
  if (!v->is_array()) return typeError(key, *v, "a list of strings");
  std::vector<std::string> got;
  for (const auto& item : *v) {
    if (!item.is_string()) return typeError(key, item, "a list of strings");
    got.push_back(item.get<std::string>());
  }
  out = std::move(got);
  return {};
}

Result<void> Reader::Get(std::string_view key, std::vector<int64_t>& out) const {
  const Json* v = Find(key);
  if (!v) return {};
  if (!v->is_array()) return typeError(key, *v, "a list of whole numbers");
  std::vector<int64_t> got;
  for (const auto& item : *v) {
    auto whole = Whole(item);
    if (!whole) {
      return Fail(what_ + ": " + std::string(key) + " must be a list of whole numbers, not " +
                  NotWhole(item));
    }
    got.push_back(*whole);
  }
  out = std::move(got);
  return {};
}

}  // namespace lumora::text
