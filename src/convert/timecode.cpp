#include "convert/timecode.h"

#include <charconv>

namespace lumora::convert {
namespace {

void two(std::string& out, int64_t v) {
  out += static_cast<char>('0' + v / 10);
  out += static_cast<char>('0' + v % 10);
}

}  // namespace

void appendTime(std::string& out, int64_t ms, std::string_view format) {
  if (ms < 0) ms = 0;
  int64_t hours = ms / 3'600'000;
  int64_t minutes = ms / 60'000 % 60;
  int64_t seconds = ms / 1000 % 60;
  int64_t millis = ms % 1000;
  bool script = format == "ass" || format == "ssa";
  if (!script && hours < 10) out += '0';
  char buf[24];
  auto end = std::to_chars(buf, buf + sizeof buf, hours).ptr;
  out.append(buf, end);
  out += ':';
  two(out, minutes);
  out += ':';
  two(out, seconds);
  if (script) {
    out += '.';
    two(out, millis / 10);
    return;
  }
  out += format == "vtt" ? '.' : ',';
  out += static_cast<char>('0' + millis / 100);
  two(out, millis % 100);
}

}  // namespace lumora::convert
