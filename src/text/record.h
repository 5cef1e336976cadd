// Records described by a table of their fields, so that their JSON writer and their
// description for the page (TypeScript types written by tools/page_records.cpp) are one list.
//
//   template <> struct text::Described<Row> {
//     static const text::Record<Row>& Get();   // defined beside the record's other code
//   };
//   const Record<Row> r{"Row", "One row.", {
//       Of<Row, &Row::Name>("name"),
//       Of<Row, &Row::Note>("note", Omit::kWhenEmpty, "Left out when empty."),
//   }};
//   text::Json j = text::ToJSON(row);      // {"name": ..., "note": ...} in table order
//   text::AppendJSON(out, row);            // the same text as Dump(ToJSON(row)), built faster
//
// A field's value is read by a member pointer or a captureless lambda. Values: integers,
// doubles, bool, strings (and anything that reads as a std::string_view), lists of values,
// std::optional (left out when empty) and records with their own Described table.
// Tables are static data; everything here is thread-safe.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "text/json.h"

namespace lumora::text {

template <class R>
struct Described;  // static const Record<R>& Get();

template <class T>
concept DescribedRecord = requires { Described<T>::Get(); };

enum class Omit { kNever, kWhenEmpty };  // kWhenEmpty: "", false, [] and nullopt are left out

template <class R>
struct Field {
  std::string_view key;
  std::string_view type;  // the value's TypeScript type
  Json (*value)(const R&);
  void (*text)(std::string&, const R&);  // the value as Dump(value) writes it
  bool (*empty)(const R&);
  Omit omit = Omit::kNever;
  std::string_view doc = {};
  std::string head = {};  // "\"key\":", written before the value
};

template <class R>
struct Record {
  std::string_view name;  // the TypeScript name
  std::string_view doc;
  std::vector<Field<R>> fields;
};

namespace record {

template <class T>
struct isVector : std::false_type {};
template <class T>
struct isVector<std::vector<T>> : std::true_type {};
template <class T>
struct isOptional : std::false_type {};
template <class T>
struct isOptional<std::optional<T>> : std::true_type {};

template <class T>
constexpr bool isText = std::is_convertible_v<const T&, std::string_view> && !std::is_same_v<T, bool>;

// Lists that are not std::vector (model::Fields) iterate as strings.
template <class T>
concept StringList = !isText<T> && requires(const T& t) {
  { *t.begin() } -> std::convertible_to<std::string_view>;
};

// A string as JSON text: printable ASCII other than quote and backslash stands for itself, as
// Dump would write it; anything else goes through Dump.
inline void appendString(std::string& out, std::string_view s) {
  const bool plain = std::all_of(s.begin(), s.end(), [](char c) {
    return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
  });
  if (!plain) {
    out += Dump(Json(s));
    return;
  }
  out += '"';
  out += s;
  out += '"';
}

template <class T>
std::string typeOf();
template <class T>
Json valueOf(const T& v);
template <class T>
void textOf(std::string& out, const T& v);
template <class R>
void recordText(std::string& out, const R& r, std::string_view key, std::string_view valueText);

template <class T>
std::string typeOf() {
  if constexpr (std::is_same_v<T, bool>) return "boolean";
  else if constexpr (std::is_arithmetic_v<T>) return "number";
  else if constexpr (isText<T>) return "string";
  else if constexpr (isOptional<T>::value) return typeOf<typename T::value_type>();
  else if constexpr (isVector<T>::value) return typeOf<typename T::value_type>() + "[]";
  else if constexpr (StringList<T>) return "string[]";
  else return std::string(Described<T>::Get().name);
}

template <class T>
bool emptyOf(const T& v) {
  if constexpr (std::is_same_v<T, bool>) return !v;
  else if constexpr (isText<T>) return std::string_view(v).empty();
  else if constexpr (isOptional<T>::value) return !v.has_value();
  else if constexpr (isVector<T>::value || StringList<T>) return v.empty();
  else return false;
}

template <class T>
Json valueOf(const T& v) {
  if constexpr (std::is_arithmetic_v<T>) return Json(v);
  else if constexpr (isText<T>) return Json(std::string(std::string_view(v)));
  else if constexpr (isOptional<T>::value) return v ? valueOf(*v) : Json(nullptr);
  else if constexpr (isVector<T>::value || StringList<T>) {
    Json a = Json::array();
    for (const auto& item : v) a.push_back(valueOf(item));
    return a;
  } else {
    Json j = Json::object();
    for (const auto& f : Described<T>::Get().fields) {
      if (f.omit == Omit::kWhenEmpty && f.empty(v)) continue;
      j[std::string(f.key)] = f.value(v);
    }
    return j;
  }
}

template <class T>
void textOf(std::string& out, const T& v) {
  if constexpr (std::is_same_v<T, bool>) out += v ? "true" : "false";
  else if constexpr (std::is_integral_v<T>) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
  } else if constexpr (std::is_arithmetic_v<T>) out += Dump(Json(v));
  else if constexpr (isText<T>) appendString(out, v);
  else if constexpr (isOptional<T>::value) {
    if (v) textOf(out, *v);
    else out += "null";
  } else if constexpr (isVector<T>::value || StringList<T>) {
    out += '[';
    bool first = true;
    for (const auto& item : v) {
      if (!first) out += ',';
      first = false;
      textOf(out, item);
    }
    out += ']';
  } else {
    recordText(out, v, {}, {});
  }
}

// The record's text, with valueText in place of the value of the field named key (if any).
template <class R>
void recordText(std::string& out, const R& r, std::string_view key, std::string_view valueText) {
  out += '{';
  bool first = true;
  for (const auto& f : Described<R>::Get().fields) {
    if (f.omit == Omit::kWhenEmpty && f.empty(r)) continue;
    if (!first) out += ',';
    first = false;
    out += f.head;
    if (!key.empty() && f.key == key) out += valueText;
    else f.text(out, r);
  }
  out += '}';
}

}  // namespace record

// A field whose value is get(r): a member pointer or a captureless lambda. type overrides the
// TypeScript type derived from the value's C++ type (a union of names, say).
template <class R, auto Get>
Field<R> Of(std::string_view key, Omit omit = Omit::kNever, std::string_view doc = {},
            std::string_view type = {}) {
  using T = std::remove_cvref_t<std::invoke_result_t<decltype(Get), const R&>>;
  static const std::string derived = record::typeOf<T>();
  return Field<R>{
      .key = key,
      .type = type.empty() ? std::string_view(derived) : type,
      .value = [](const R& r) { return record::valueOf<T>(std::invoke(Get, r)); },
      .text = [](std::string& out, const R& r) { record::textOf<T>(out, std::invoke(Get, r)); },
      .empty = [](const R& r) { return record::emptyOf<T>(std::invoke(Get, r)); },
      .omit = omit,
      .doc = doc,
      .head = "\"" + std::string(key) + "\":",  // keys are plain ASCII names
  };
}

// The record as JSON, fields in table order.
template <DescribedRecord R>
Json ToJSON(const R& r) {
  return record::valueOf(r);
}

// Appends the text of Dump(ToJSON(r)) to out.
template <DescribedRecord R>
void AppendJSON(std::string& out, const R& r) {
  record::textOf(out, r);
}

// The same with valueText, JSON text already written, as the value of the field named key:
// a large value that is kept as text is not built again.
template <DescribedRecord R>
void AppendJSON(std::string& out, const R& r, std::string_view key, std::string_view valueText) {
  record::recordText(out, r, key, valueText);
}

// The record's TypeScript interface, "export interface Name { ... }", its fields in table
// order, each with its doc comment; a field left out when empty is optional.
template <DescribedRecord R>
std::string TypeScript() {
  const Record<R>& r = Described<R>::Get();
  std::string out;
  if (!r.doc.empty()) out += "/** " + std::string(r.doc) + " */\n";
  out += "export interface " + std::string(r.name) + " {\n";
  for (const Field<R>& f : r.fields) {
    if (!f.doc.empty()) out += "  /** " + std::string(f.doc) + " */\n";
    out += "  " + std::string(f.key) + (f.omit == Omit::kWhenEmpty ? "?: " : ": ");
    out += std::string(f.type) + ";\n";
  }
  return out + "}\n";
}

}  // namespace lumora::text
