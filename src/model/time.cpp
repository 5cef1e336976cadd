// Time codes, the duplicate key and the suffix rule.
#include <algorithm>
#include <charconv>

#include "format/format.h"
#include "model/cue_key.h"
#include "model/model.h"
#include "text/format.h"
#include "text/unicode.h"

namespace lumora::model {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char* two(char* p, int64_t v) {
  p[0] = static_cast<char>('0' + v / 10);
  p[1] = static_cast<char>('0' + v % 10);
  return p + 2;
}

int64_t digits(std::string_view s) {
  int64_t v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

// Matches ^(\d{1,6}):([0-5]\d):([0-5]\d)[,.](\d{2,3})$ by hand: it runs for every cue read.
bool matchTime(std::string_view s, int64_t& ms) {
  size_t colon = s.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 6) return false;
  std::string_view h = s.substr(0, colon), rest = s.substr(colon + 1);
  for (char c : h) {
    if (!isDigit(c)) return false;
  }
  if (rest.size() < 8 || rest.size() > 9) return false;  // MM:SS.ff or MM:SS.fff
  auto two = [](std::string_view p) {
    return p[0] >= '0' && p[0] <= '5' && isDigit(p[1]);
  };
  if (!two(rest.substr(0, 2)) || rest[2] != ':' || !two(rest.substr(3, 2))) return false;
  if (rest[5] != ',' && rest[5] != '.') return false;
  std::string_view frac = rest.substr(6);
  for (char c : frac) {
    if (!isDigit(c)) return false;
  }
  int64_t f = digits(frac) * (frac.size() == 2 ? 10 : 1);
  ms = ((digits(h) * 60 + digits(rest.substr(0, 2))) * 60 + digits(rest.substr(3, 2))) * 1000 + f;
  return true;
}

}  // namespace

Result<int64_t> Time(std::string_view text) {
  std::string_view t = text::TrimSpace(text);
  int64_t ms = 0;
  if (std::count(t.begin(), t.end(), ':') != 1) {  // read in place: the case of every cue
    if (!matchTime(t, ms)) return Fail("invalid timestamp " + text::Quote(t));
    return ms;
  }
  std::string s = "00:" + std::string(t);
  if (!matchTime(s, ms)) return Fail("invalid timestamp " + text::Quote(s));
  return ms;
}

std::string FormatTime(int64_t ms, std::string_view format) {
  std::string out;
  AppendTime(out, ms, format::TimeOf(format));
  return out;
}

// The time code is built in a local buffer and appended once: one capacity check instead of a
// dozen.
void AppendTime(std::string& out, int64_t ms, format::TimeStyle style) {
  if (ms < 0) ms = 0;
  const int64_t hours = ms / 3'600'000, minutes = ms / 60'000 % 60, seconds = ms / 1000 % 60;
  const int64_t millis = ms % 1000;
  const bool script = style == format::TimeStyle::Centiseconds;
  char buf[40];
  char* p = buf;
  if (!script && hours < 10) *p++ = '0';
  p = std::to_chars(p, buf + 24, hours).ptr;
  *p++ = ':';
  p = two(p, minutes);
  *p++ = ':';
  p = two(p, seconds);
  if (script) {
    *p++ = '.';
    p = two(p, millis / 10);
  } else {
    *p++ = style == format::TimeStyle::Dot ? '.' : ',';
    *p++ = static_cast<char>('0' + millis / 100);
    p = two(p, millis % 100);
  }
  out.append(buf, p);
}

std::string DuplicateKey(const Entry& e, const Document& d) {
  const CueKey rule(d);
  std::string key = text::Itoa(e.Start) + "/" + text::Itoa(e.End) + "/" + text::Quote(e.Text) + "/[";
  bool first = true;
  for (size_t i = 0; i < e.Fields.size(); ++i) {
    if (!rule.Counted(i)) continue;
    if (!first) key.push_back(' ');
    first = false;
    key += text::Quote(e.Fields[i]);
  }
  key.push_back(']');
  return key;
}

bool ValidSuffix(std::string_view s) {
  if (s.empty()) return false;
  if (s.back() == '.' || s.back() == ' ') return false;
  for (char c : s) {
    if (static_cast<unsigned char>(c) < 32) return false;
    if (std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) return false;
  }
  return true;
}

}  // namespace lumora::model
