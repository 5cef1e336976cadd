#include "parser/sniff.h"

#include <array>

#include "text/unicode.h"

namespace lumora::parser {
namespace {

struct Named {
  std::string_view ext;
  std::string_view format;  // "" when the content decides
};

constexpr std::array kNamed = {
    Named{"srt", "srt"},   Named{"vtt", "vtt"},         Named{"ass", "ass"},
    Named{"ssa", "ssa"},   Named{"sbv", "sbv"},         Named{"smi", "sami"},
    Named{"sami", "sami"}, Named{"lrc", "lrc"},         Named{"json", "transcript"},
    Named{"mpl", "mpl2"},  Named{"sub", ""},            Named{"txt", ""},
};

bool digits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// "{12}{" or "[12][": a number in brackets followed by another bracket.
bool numberedPair(std::string_view line, char open, char close) {
  if (line.size() < 4 || line[0] != open) return false;
  size_t end = line.find(close);
  return end != std::string_view::npos && digits(line.substr(1, end - 1)) && end + 1 < line.size() &&
         line[end + 1] == open;
}

// "0:00:01:" or "00:00:01=": TMPlayer's start.
bool tmplayer(std::string_view line) {
  size_t a = line.find(':');
  if (a == std::string_view::npos || a == 0 || a > 3 || !digits(line.substr(0, a))) return false;
  if (line.size() < a + 7 || !digits(line.substr(a + 1, 2)) || line[a + 3] != ':' ||
      !digits(line.substr(a + 4, 2))) {
    return false;
  }
  return line[a + 6] == ':' || line[a + 6] == '=';
}

// SubViewer: its header, a "00:00:01.00,00:00:02.00" pair, or SubViewer 1's "[00:00:01]".
bool subviewer(std::string_view line) {
  if (line.starts_with("[INFORMATION]") || line.starts_with("[SUBTITLE]")) return true;
  if (line.size() == 10 && line[0] == '[' && line[9] == ']' && line[3] == ':' && line[6] == ':') return true;
  size_t comma = line.find(',');
  return comma == 11 && line.size() >= 23 && line[2] == ':' && line[5] == ':' && line[8] == '.';
}

}  // namespace

bool knownExtension(std::string_view ext) {
  for (const Named& n : kNamed) {
    if (n.ext == ext) return true;
  }
  return false;
}

Result<std::string> formatByName(std::string_view ext, std::string_view bytes) {
  if (ext == "sub" && bytes.starts_with(std::string_view("\x00\x00\x01\xBA", 4))) {
    return Fail("image subtitles (VobSub) cannot be read as text; this .sub is an MPEG program stream");
  }
  for (const Named& n : kNamed) {
    if (n.ext == ext) return std::string(n.format);
  }
  return Fail("unsupported format: " + std::string(ext));
}

Result<std::string> formatByContent(std::string_view ext, std::string_view text) {
  // The first few lines that hold anything decide.
  int seen = 0;
  size_t pos = 0;
  while (pos < text.size() && seen < 20) {
    size_t nl = text.find('\n', pos);
    std::string_view line = text::TrimSpace(text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos));
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    if (line.empty()) continue;
    ++seen;
    if (numberedPair(line, '{', '}')) return std::string("microdvd");
    if (ext == "sub" && subviewer(line)) return std::string("subviewer");
    if (ext == "txt" && numberedPair(line, '[', ']')) return std::string("mpl2");
    if (ext == "txt" && tmplayer(line)) return std::string("tmplayer");
  }
  // Text in none of them: as unsupported as any other extension.
  return Fail("unsupported format: " + std::string(ext));
}

}  // namespace lumora::parser
