// Message placeholders that must print exactly as the system's messages expect.
//   Quote(s)       %q: double-quoted with backslash escapes (see below)
//   Escape(s)      %q's escapes without the quotes, for text shown on a terminal
//   FormatFloat(x) %g: shortest round-trip digits, exponent form when exp < -4 or >= 6
//   FormatRounded(x, decimals)  FormatFloat of x rounded to a number of decimal places
// Pure functions; thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumora::text {

// Double-quotes s. `"` and `\` are escaped; printable runes (categories L, M, N, P, S and
// the ASCII space) stay; \a \b \f \n \r \t \v for those controls; other runes below U+0020
// and U+007F become \xHH; bytes that are not valid UTF-8 become \xHH; other non-printable
// runes become \uHHHH or \UHHHHHHHH.
std::string Quote(std::string_view s);

// s as Quote writes it between its quotes, except that `"` and `\` stay as they are: every
// control character, invalid byte and other non-printable rune becomes its escape. For
// showing outside text (a path, a cue's text) to a person on a terminal, where a control
// character could move the cursor or retitle the window; not meant to be read back.
std::string Escape(std::string_view s);
// Escape(s) appended to out.
void AppendEscaped(std::string& out, std::string_view s);

// Shortest decimal form of x that reads back as x: "1500", "23.976", "1.5e+06", "1e-05",
// "NaN", "+Inf", "-Inf", "-0".
std::string FormatFloat(double x);

// FormatFloat of x rounded half away from zero to decimals (0..15) decimal places, a zero
// without its sign: FormatRounded(13.1000001, 1) is "13.1", FormatRounded(-0.2, 0) is "0".
std::string FormatRounded(double x, int decimals);

// Decimal form of an integer ("%d").
std::string Itoa(int64_t v);

}  // namespace lumora::text
