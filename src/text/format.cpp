/*
 * Turns strings and numbers into message text. Quote and AppendEscaped share one walk over the
 * runes, and a flag decides whether quotes and backslashes are escaped too. FormatRounded rounds
 * and passes the result to FormatFloat, which takes the shortest digits from the standard library
 * and places the decimal point or exponent itself.
 */
#include "text/format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "text/unicode.h"

namespace lumora::text {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void appendHex(std::string& out, uint32_t v, int digits) {
  for (int i = digits - 1; i >= 0; --i) out.push_back(kHex[(v >> (4 * i)) & 0xF]);
}

void appendEscaped(std::string& out, char32_t r) {
  switch (r) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\v': out += "\\v"; return;
  }
  if (r < 0x20 || r == 0x7F) {
    out += "\\x";
    appendHex(out, r, 2);
  } else if (r < 0x10000) {
    out += "\\u";
    appendHex(out, r, 4);
  } else {
    out += "\\U";
    appendHex(out, r, 8);
  }
}

// The runes of s as Quote writes them between its quotes; with quotes false, `"` and `\`
// stay as they are.
void appendQuoted(std::string& out, std::string_view s, bool quotes) {
  for (size_t i = 0; i < s.size();) {
    Rune r = DecodeRune(s, i);
    // Size 1 means an invalid byte, and the byte itself is shown. A real U+FFFD has size 3 and
    // goes on to the tests below.
    if (r.value == kReplacement && r.size == 1) {
      out += "\\x";
      appendHex(out, static_cast<unsigned char>(s[i]), 2);
    } else if (quotes && (r.value == '"' || r.value == '\\')) {
      out.push_back('\\');
      out.push_back(static_cast<char>(r.value));
    } else if (IsPrint(r.value)) {
      out.append(s.substr(i, r.size));
    } else {
      appendEscaped(out, r.value);
    }
    i += r.size;
  }
}

}  // namespace

std::string Quote(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out.push_back('"');
  appendQuoted(out, s, true);
  out.push_back('"');
  return out;
}

void AppendEscaped(std::string& out, std::string_view s) {
  // Printable ASCII is copied in one go. Quotes and backslashes count as plain because this form
  // leaves them alone. Bytes from 0x80 up fail the test whether char is signed or not.
  bool plain = true;
  for (char c : s) plain = plain && c >= 0x20 && c < 0x7F;
  if (plain) {
    out.append(s);
  } else {
    appendQuoted(out, s, false);
  }
}

std::string Escape(std::string_view s) {
  std::string out;
  AppendEscaped(out, s);
  return out;
}

std::string FormatRounded(double x, int decimals) {
  double scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;  // exact up to 1e15
  double r = std::round(x * scale) / scale;
  // A small negative x rounds to -0, which equals 0 and is replaced here so that no sign is
  // printed.
  return FormatFloat(r == 0 ? 0.0 : r);
}

std::string FormatFloat(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "+Inf" : "-Inf";
  if (x == 0) return std::signbit(x) ? "-0" : "0";
  // Shortest round-trip digits in scientific form: "d.ddde[+-]x".
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  // to_chars writes no terminating null; the string supplies the one atoi needs below.
  std::string sci(buf, res.ptr);
  bool neg = sci[0] == '-';
  if (neg) sci.erase(0, 1);
  size_t e = sci.find('e');
  int exp = std::atoi(sci.c_str() + e + 1);
  // The digits without their point, the first standing for 10^exp: 23.976 is "2.3976e+01", so
  // digits is "23976" and exp is 1.
  std::string digits;
  for (size_t i = 0; i < e; ++i) {
    if (sci[i] != '.') digits.push_back(sci[i]);
  }
  std::string out = neg ? "-" : "";
  if (exp < -4 || exp >= 6) {
    out.push_back(digits[0]);
    if (digits.size() > 1) {
      out.push_back('.');
      out.append(digits, 1);
    }
    out.push_back('e');
    out.push_back(exp < 0 ? '-' : '+');
    int a = std::abs(exp);
    // The exponent has at least two digits: 1500000 has digits "15" and exp 6, giving "1.5e+06".
    if (a < 10) out.push_back('0');
    out += std::to_string(a);
    return out;
  }
  if (exp < 0) {
    out += "0.";
    // For 0.05, exp is -2, so one zero goes between the point and the "5".
    out.append(static_cast<size_t>(-exp - 1), '0');
    out += digits;
  } else if (static_cast<size_t>(exp) + 1 >= digits.size()) {
    out += digits;
    // Zeros fill up to the units place: 1500 has digits "15" and exp 3, so two are added.
    out.append(static_cast<size_t>(exp) + 1 - digits.size(), '0');
  } else {
    // The integer part takes exp + 1 digits: "23976" with exp 1 splits into "23" and "976".
    out.append(digits, 0, static_cast<size_t>(exp) + 1);
    out.push_back('.');
    out.append(digits, static_cast<size_t>(exp) + 1);
  }
  return out;
}

std::string Itoa(int64_t v) {
  // The longest int64_t takes 20 characters with its sign, so to_chars cannot run out of room.
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

}  // namespace lumora::text
