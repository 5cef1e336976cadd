#include "convert/timecode.h"

#include <charconv>

namespace lumora::convert {
namespace {

char* two(char* p, int64_t v) {
  p[0] = static_cast<char>('0' + v / 10);
  p[1] = static_cast<char>('0' + v % 10);
  return p + 2;
}

}  // namespace

// The time code is built in a local buffer and appended once: two per cue, so one
// capacity check instead of a dozen.
void appendTime(std::string& out, int64_t ms, format::TimeStyle style) {
  if (ms < 0) ms = 0;
  int64_t hours = ms / 3'600'000;
  int64_t minutes = ms / 60'000 % 60;
  int64_t seconds = ms / 1000 % 60;
  int64_t millis = ms % 1000;
  bool script = style == format::TimeStyle::Centiseconds;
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

}  // namespace lumora::convert
