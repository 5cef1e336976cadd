/*
 * Recognises formats by the shape of a file's first lines, without parsing a cue. The line-based
 * checks share anyLine, which turns the bytes into plain text, trims each line and passes it to a
 * small matcher; one match settles it. The MPEG and JSON checks look at the head as a whole. No
 * state is kept between calls.
 */
#include "format/everyday_sniff.h"

#include <string>

namespace lumora::format {
namespace {

bool digits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// "{12}{" or "[12][": a number in brackets followed by another bracket.
bool numberedPair(std::string_view line, char open, char close) {
  // For "{12}{34}Hi" end is 3, the digits are "12" and line[4] must be "{". "{}{5}" fails because
  // digits refuses an empty string.
  if (line.size() < 4 || line[0] != open) return false;
  size_t end = line.find(close);
  return end != std::string_view::npos && digits(line.substr(1, end - 1)) && end + 1 < line.size() &&
         line[end + 1] == open;
}

bool tmplayer(std::string_view line) {
  size_t a = line.find(':');
  if (a == std::string_view::npos || a == 0 || a > 3 || !digits(line.substr(0, a))) return false;
  // In "0:00:01=Hi" a is 1, so minutes start at 2, seconds at 5 and the closing mark is at 7. The
  // size check keeps these reads in range.
  if (line.size() < a + 7 || !digits(line.substr(a + 1, 2)) || line[a + 3] != ':' || !digits(line.substr(a + 4, 2))) {
    return false;
  }
  return line[a + 6] == ':' || line[a + 6] == '=';
}

bool subviewer(std::string_view line) {
  if (line.starts_with("[INFORMATION]") || line.starts_with("[SUBTITLE]")) return true;
  if (line.size() == 10 && line[0] == '[' && line[9] == ']' && line[3] == ':' && line[6] == ':') return true;
  // Two 11-character times and a comma make 23. Only the separators are tested, not the digits.
  return line.size() >= 23 && line.find(',') == 11 && line[2] == ':' && line[5] == ':' && line[8] == '.';
}

// The head as text to look at: without a UTF-8 mark; UTF-16 with a mark as its low bytes.
std::string text(std::string_view head) {
  if (head.starts_with("\xEF\xBB\xBF")) return std::string(head.substr(3));
  bool le = head.starts_with("\xFF\xFE"), be = head.starts_with("\xFE\xFF");
  if (!le && !be) return std::string(head);
  std::string out;
  // The low byte comes first in little-endian pairs and second in big-endian ones, so the start is
  // 2 or 3.
  for (size_t i = 2 + (be ? 1 : 0); i < head.size(); i += 2) out += head[i];
  return out;
}

template <class F>
bool anyLine(std::string_view head, F&& matches) {
  std::string t = text(head);
  std::string_view s = t;
  int seen = 0;
  while (!s.empty() && seen < 20) {
    size_t nl = s.find('\n');
    std::string_view line = s.substr(0, nl);
    s = nl == std::string_view::npos ? std::string_view{} : s.substr(nl + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    // Blank lines are skipped before the count, so they don't use up the 20.
    if (line.empty()) continue;
    ++seen;
    if (matches(line)) return true;
  }
  return false;
}

}  // namespace

// The length is explicit because the literal starts with a zero byte: without it the prefix would
// be empty and match every file.
bool SniffVobSub(std::string_view head) { return head.starts_with(std::string_view("\x00\x00\x01\xBA", 4)); }
bool SniffMicroDVD(std::string_view head) {
  return anyLine(head, [](std::string_view l) { return numberedPair(l, '{', '}'); });
}
bool SniffSubViewer(std::string_view head) { return anyLine(head, subviewer); }
bool SniffMPL2(std::string_view head) {
  return anyLine(head, [](std::string_view l) { return numberedPair(l, '[', ']'); });
}
bool SniffTMPlayer(std::string_view head) { return anyLine(head, tmplayer); }
bool SniffTranscript(std::string_view head) {
  std::string t = text(head);
  size_t open = t.find_first_not_of(" \t\r\n");
  // An opening "[" is accepted as well as "{", and the quoted key must lie within the head.
  return open != std::string::npos && (t[open] == '{' || t[open] == '[') && t.find("\"segments\"") != std::string::npos;
}

}  // namespace lumora::format
