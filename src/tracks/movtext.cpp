// mov_text (3GPP timed text, "tx3g") samples: a 16-bit big-endian length, that many bytes
// of UTF-8 text, then boxes; the 'styl' box gives bold, italic and underline to runs of
// characters. Other boxes (highlight, karaoke, links) are dropped.
#include <cstdint>
#include <vector>

#include "text/unicode.h"
#include "tracks/tracks.h"

namespace lumora::tracks {
namespace {

constexpr uint8_t kBold = 1, kItalic = 2, kUnderline = 4;

struct Run {
  uint16_t start, end;  // characters
  uint8_t face;
};

uint32_t be(std::string_view s, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
  return v;
}

std::vector<Run> styles(std::string_view boxes) {
  std::vector<Run> runs;
  while (boxes.size() >= 8) {
    uint32_t size = be(boxes, 0, 4);
    if (size < 8 || size > boxes.size()) break;
    if (boxes.substr(4, 4) == "styl" && size >= 10) {
      uint32_t count = be(boxes, 8, 2);
      for (uint32_t i = 0; i < count && 10 + (i + 1) * 12 <= size; ++i) {
        size_t at = 10 + i * 12;
        runs.push_back({static_cast<uint16_t>(be(boxes, at, 2)),
                        static_cast<uint16_t>(be(boxes, at + 2, 2)),
                        static_cast<uint8_t>(be(boxes, at + 6, 1))});
      }
    }
    boxes.remove_prefix(size);
  }
  return runs;
}

void tags(std::string& out, uint8_t face, bool open) {
  static constexpr std::pair<uint8_t, std::string_view> kTags[] = {
      {kBold, "b"}, {kItalic, "i"}, {kUnderline, "u"}};
  for (int k = 0; k < 3; ++k) {
    const auto& [bit, name] = kTags[open ? k : 2 - k];
    if (face & bit) out += std::string(open ? "<" : "</") + std::string(name) + ">";
  }
}

void put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v >> 8 & 0xff);
  out += static_cast<char>(v & 0xff);
}

}  // namespace

std::string MovTextToSRT(std::string_view sample) {
  if (sample.size() < 2) return "";
  size_t length = std::min<size_t>(be(sample, 0, 2), sample.size() - 2);
  std::string_view body = sample.substr(2, length);
  std::vector<Run> runs = styles(sample.substr(2 + length));
  std::string out;
  size_t chars = 0;
  for (size_t i = 0; i <= body.size();) {
    for (const Run& r : runs) {
      if (r.end == chars && r.end > r.start) tags(out, r.face, false);
    }
    for (const Run& r : runs) {
      if (r.start == chars && r.end > r.start) tags(out, r.face, true);
    }
    if (i == body.size()) break;
    text::Rune rune = text::DecodeRune(body, i);
    out.append(body.substr(i, static_cast<size_t>(rune.size)));
    i += static_cast<size_t>(rune.size);
    ++chars;
  }
  return out;
}

std::string SRTToMovText(std::string_view cue, std::string_view header) {
  // The sample description's default style (font, size, colour) for the runs: its style
  // record sits after the display flags, justification, background colour and text box.
  std::string style = std::string("\x00\x01", 2) + "\x12" + std::string("\xff\xff\xff\xff", 4);
  if (header.size() >= 30) {
    style = std::string(header.substr(22, 2)) + std::string(header.substr(25, 5));
  }
  std::string plain;
  std::vector<Run> runs;
  uint8_t face = 0;
  size_t chars = 0, runStart = 0;
  auto flip = [&](uint8_t next) {
    if (face != 0 && chars > runStart) {
      runs.push_back({static_cast<uint16_t>(runStart), static_cast<uint16_t>(chars), face});
    }
    face = next;
    runStart = chars;
  };
  std::string_view rest = cue;
  while (!rest.empty()) {
    if (rest.front() == '<') {
      size_t close = rest.find('>');
      if (close != std::string_view::npos) {
        std::string t = text::ToLower(rest.substr(0, close + 1));
        uint8_t bit = t == "<b>" || t == "</b>" ? kBold : t == "<i>" || t == "</i>" ? kItalic
                      : t == "<u>" || t == "</u>"                   ? kUnderline
                                                                    : 0;
        if (bit != 0) flip(t[1] == '/' ? face & ~bit : face | bit);
        rest.remove_prefix(close + 1);
        continue;
      }
    }
    size_t at = 0;
    text::Rune rune = text::DecodeRune(rest, at);
    plain.append(rest.substr(0, static_cast<size_t>(rune.size)));
    rest.remove_prefix(static_cast<size_t>(rune.size));
    ++chars;
  }
  flip(0);
  plain = plain.substr(0, 0xffff);
  std::string out;
  put16(out, static_cast<uint32_t>(plain.size()));
  out += plain;
  if (!runs.empty()) {
    uint32_t size = 10 + 12 * static_cast<uint32_t>(runs.size());
    put16(out, size >> 16);
    put16(out, size & 0xffff);
    out += "styl";
    put16(out, static_cast<uint32_t>(runs.size()));
    for (const Run& r : runs) {
      put16(out, r.start);
      put16(out, r.end);
      out += style.substr(0, 2);  // font ID
      out += static_cast<char>(r.face);
      out += style.substr(2);     // size, colour
    }
  }
  return out;
}

}  // namespace lumora::tracks
