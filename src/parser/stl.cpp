// The EBU-STL reader: the GSI block's fields and counts, then TTI blocks joined into
// subtitles and their text fields decoded into styled cue text.
#include "parser/stl.h"

#include <cmath>
#include <string>
#include <vector>

#include "model/stl_layout.h"
#include "parser/issues.h"
#include "parser/styled.h"
#include "text/codepage.h"
#include "text/format.h"
#include "text/iso6937.h"
#include "text/unicode.h"

namespace lumora::parser {
namespace {

namespace stl = model::stl;

struct Reader {
  model::Document& doc;
  std::string_view bytes;
  double fps = 25;
  bool teletext = true;
  int topRows = 11;                    // a vertical position up to this is the top half
  std::optional<text::CodePage> page;  // of the text; none for ISO 6937
};

std::string_view field(std::string_view gsi, const stl::GSIField& f) { return gsi.substr(f.offset, f.length); }

std::string where(const stl::GSIField& f) {
  return "GSI field " + text::ToUpper(f.key) + " (bytes " + text::Itoa(static_cast<int64_t>(f.offset)) + "-" +
         text::Itoa(static_cast<int64_t>(f.offset + f.length - 1)) + ")";
}

std::string decodeWith(const text::CodePage& page, std::string_view raw) {
  std::string out;
  for (char c : raw) {
    char32_t r = page[static_cast<uint8_t>(c)];
    text::AppendRune(out, r == 0 ? U'\uFFFD' : r);
  }
  return out;
}

std::optional<int64_t> number(std::string_view s) {
  s = text::TrimSpace(s);
  if (s.empty() || s.size() > 9) return std::nullopt;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

// The GSI fields into Header, the frame rate, display standard and text table.
std::optional<Error> readGSI(Reader& r) {
  std::string_view gsi = r.bytes.substr(0, stl::kGSISize);
  std::string cpn(field(gsi, *stl::gsiField("cpn")));
  std::string_view name = stl::codePageName(cpn);
  auto page = text::LoadCodePage(std::string(name.empty() ? "CP850" : name));
  if (!page) return Error{"EBU-STL: the code page CP850 is not installed"};
  if (name.empty()) {
    addIssue(r.doc, Problem::STLNotice,
             where(*stl::gsiField("cpn")) + ": unknown code page " + text::Quote(cpn) + "; read as 850");
  }
  for (const stl::GSIField& f : stl::kGSI) {
    if (f.key.empty() || f.key == "spare" || f.key == "uda") continue;
    std::string value(text::TrimRightSpace(decodeWith(*page, field(gsi, f))));
    if (!value.empty()) r.doc.Header.push_back(std::string(f.key) + "=" + value);
  }
  std::string_view dfc = field(gsi, *stl::gsiField("dfc"));
  static constexpr std::pair<std::string_view, double> kRates[] = {
      {"STL25.01", 25}, {"STL30.01", 30}, {"STL24.01", 24}, {"STL23.01", 24000.0 / 1001}, {"STL50.01", 50}};
  bool known = false;
  for (auto [format, fps] : kRates) {
    if (dfc == format) {
      r.fps = fps;
      known = true;
    }
  }
  if (!known) {
    return Error{"not an EBU-STL file: " + where(*stl::gsiField("dfc")) + " is " + text::Quote(dfc) +
                 ", not STL25.01 or STL30.01"};
  }
  char dsc = gsi[stl::gsiField("dsc")->offset];
  r.teletext = dsc == '1' || dsc == '2';
  if (dsc != ' ' && dsc != '0' && !r.teletext) {
    addIssue(r.doc, Problem::STLNotice, where(*stl::gsiField("dsc")) + ": unknown display standard " +
                                            text::Quote(std::string(1, dsc)) + "; read as open subtitles");
  }
  auto mnr = number(field(gsi, *stl::gsiField("mnr")));
  r.topRows = r.teletext ? 11 : static_cast<int>(mnr.value_or(23) / 2);
  std::string cct(field(gsi, *stl::gsiField("cct")));
  if (cct != "00") {
    std::string_view table = stl::textTableName(cct);
    if (!table.empty()) r.page = text::LoadCodePage(std::string(table));
    if (!r.page) {
      addIssue(r.doc, Problem::STLNotice, where(*stl::gsiField("cct")) + ": unknown character code table " +
                                              text::Quote(cct) + "; read as ISO 6937 (00)");
    }
  }
  return std::nullopt;
}

// One line of text being decoded: pieces in their styles, trimmed when the line ends.
struct Piece {
  std::string text;
  RunStyle style;
};

void flushLine(StyledText& out, std::vector<Piece>& line, bool& any) {
  while (!line.empty() && text::TrimSpace(line.back().text).empty()) line.pop_back();
  size_t first = 0;
  while (first < line.size() && text::TrimSpace(line[first].text).empty()) ++first;
  if (first < line.size()) {
    line[first].text = std::string(text::TrimLeftSpace(line[first].text));
    line.back().text = std::string(text::TrimRightSpace(line.back().text));
    if (any) out.lineBreak();
    for (size_t i = first; i < line.size(); ++i) out.append(line[i].text, line[i].style);
    any = true;
  }
  line.clear();
}

void add(std::vector<Piece>& line, const RunStyle& s, char32_t c) {
  if (line.empty() || !(line.back().style == s)) line.push_back({"", s});
  text::AppendRune(line.back().text, c);
}

// The text field's bytes (every block of the subtitle, in order) as cue text.
std::string decodeText(const Reader& r, std::string_view tf, int an, bool& doubleHeight) {
  StyledText out;
  std::vector<Piece> line;
  RunStyle s;
  bool any = false;
  for (size_t i = 0; i < tf.size(); ++i) {
    auto b = static_cast<uint8_t>(tf[i]);
    if (b < 0x20) {
      // Teletext spacing attributes show as a space, uncoloured unless the colour goes on;
      // a colour starts after it.
      RunStyle next = s;
      if (b <= 0x07) next.color = b == 7 ? "" : std::string(stl::kColors[b]);
      RunStyle space = s;
      if (space.color != next.color) space.color.clear();
      add(line, space, U' ');
      s = next;
      if (b == stl::kDoubleHeight) doubleHeight = true;
    } else if (b == stl::kNewline) {
      flushLine(out, line, any);
      s.color.clear();  // every teletext row starts in white
    } else if (b >= 0x80 && b <= 0x9F) {
      if (b == stl::kItalicOn || b == stl::kItalicOff) s.italic = b == stl::kItalicOn;
      if (b == stl::kUnderlineOn || b == stl::kUnderlineOff) s.underline = b == stl::kUnderlineOn;
    } else if (r.page) {
      char32_t c = (*r.page)[b];
      add(line, s, c == 0 ? U'\uFFFD' : c);
    } else if (b >= 0xC1 && b <= 0xCF && i + 1 < tf.size()) {
      char32_t base = text::Iso6937Byte(static_cast<uint8_t>(tf[i + 1]));
      auto composed = text::Iso6937Compose(b, base);
      add(line, s, composed.value_or(base == 0 ? U'\uFFFD' : base));
      ++i;
    } else {
      char32_t c = text::Iso6937Byte(b);
      add(line, s, c == 0 ? U'\uFFFD' : c);
    }
  }
  flushLine(out, line, any);
  return out.finish(an);
}

// A time code's four bytes (hours, minutes, seconds, frames) in ms, or nothing.
std::optional<int64_t> timeCode(const Reader& r, std::string_view tc) {
  auto h = static_cast<uint8_t>(tc[0]), m = static_cast<uint8_t>(tc[1]), s = static_cast<uint8_t>(tc[2]),
       f = static_cast<uint8_t>(tc[3]);
  if (h > 23 || m > 59 || s > 59 || f >= std::ceil(r.fps)) return std::nullopt;
  return ((h * 60 + m) * 60 + s) * 1000LL + std::llround(f * 1000 / r.fps);
}

std::string timeText(std::string_view tc) {
  std::string out;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) out += ':';
    out += text::Itoa(static_cast<uint8_t>(tc[i]));
  }
  return out;
}

// A subtitle being gathered from its blocks.
struct Pending {
  bool open = false;
  int number = 0;  // SN
  size_t block = 0;
  std::string_view first;  // its first block
  std::string text;
};

void finish(Reader& r, Pending& p) {
  if (!p.open) return;
  p.open = false;
  std::string_view b = p.first;
  auto vp = static_cast<uint8_t>(b[13]), jc = static_cast<uint8_t>(b[14]);
  bool top = vp <= r.topRows;
  int an = (top ? 7 : 1) + (jc == 1 ? 0 : jc == 3 ? 2 : 1);
  model::Entry e;
  e.Index = static_cast<int64_t>(r.doc.Entries.size()) + 1;
  e.Line = static_cast<int64_t>(p.block) + 1;
  auto in = timeCode(r, b.substr(5, 4)), out = timeCode(r, b.substr(9, 4));
  for (auto [tc, name] : {std::pair{in, "TCI"}, {out, "TCO"}}) {
    if (tc) continue;
    addIssue(r.doc, Problem::InvalidTimeCode,
             std::string(name) + " " + timeText(b.substr(std::string_view(name) == "TCI" ? 5 : 9, 4)) +
                 " in TTI block " + text::Itoa(static_cast<int64_t>(p.block) + 1) + " (byte " +
                 text::Itoa(static_cast<int64_t>(stl::kGSISize + p.block * stl::kTTISize)) + ")");
    e.Invalid = true;
  }
  e.Start = in.value_or(0);
  e.End = out.value_or(0);
  bool doubleHeight = false;
  e.Text = decodeText(r, p.text, an, doubleHeight);
  e.Fields = model::Fields{text::Itoa(vp), text::Itoa(jc), doubleHeight ? "double" : ""};
  r.doc.Entries.push_back(std::move(e));
}

void readBlocks(Reader& r, size_t count) {
  Pending p;
  for (size_t i = 0; i < count; ++i) {
    std::string_view b = r.bytes.substr(stl::kGSISize + i * stl::kTTISize, stl::kTTISize);
    auto ebn = static_cast<uint8_t>(b[3]);
    if (ebn == stl::kUserData || b[15] != 0) continue;  // user data and comments
    int sn = static_cast<uint8_t>(b[1]) | static_cast<uint8_t>(b[2]) << 8;
    if (p.open && sn != p.number) {
      addIssue(r.doc, Problem::STLNotice,
               "TTI block " + text::Itoa(static_cast<int64_t>(p.block) + 1) + ": subtitle " + text::Itoa(p.number) +
                   " has no last extension block (EBN FF)");
      finish(r, p);
    }
    if (!p.open) p = Pending{true, sn, i, b, ""};
    p.text.append(b.substr(16));
    if (ebn == stl::kLastBlock) finish(r, p);
  }
  if (p.open) {
    addIssue(r.doc, Problem::STLNotice, "TTI block " + text::Itoa(static_cast<int64_t>(p.block) + 1) +
                                            ": subtitle " + text::Itoa(p.number) +
                                            " has no last extension block (EBN FF)");
    finish(r, p);
  }
}

// The GSI's counts against what the file holds.
void checkCounts(Reader& r, size_t blocks, size_t extra) {
  std::string_view gsi = r.bytes.substr(0, stl::kGSISize);
  if (extra != 0) {
    addIssue(r.doc, Problem::STLNotice, text::Itoa(static_cast<int64_t>(extra)) +
                                            " bytes after the last whole TTI block ignored");
  }
  const stl::GSIField& tnb = *stl::gsiField("tnb");
  auto said = number(field(gsi, tnb));
  if (!said || *said != static_cast<int64_t>(blocks)) {
    addIssue(r.doc, Problem::STLNotice, where(tnb) + " says " + text::Quote(field(gsi, tnb)) +
                                            " TTI blocks; the file holds " + text::Itoa(static_cast<int64_t>(blocks)));
  }
  const stl::GSIField& tns = *stl::gsiField("tns");
  auto subtitles = number(field(gsi, tns));
  if (!subtitles || *subtitles != static_cast<int64_t>(r.doc.Entries.size())) {
    addIssue(r.doc, Problem::STLNotice, where(tns) + " says " + text::Quote(field(gsi, tns)) +
                                            " subtitles; the file holds " +
                                            text::Itoa(static_cast<int64_t>(r.doc.Entries.size())));
  }
}

}  // namespace

std::optional<Error> parseSTL(model::Document& doc, std::string_view bytes) {
  if (bytes.size() < stl::kGSISize) {
    return Error{"not an EBU-STL file: " + text::Itoa(static_cast<int64_t>(bytes.size())) +
                 " bytes, fewer than the 1024 of a GSI block"};
  }
  Reader r{doc, bytes, 25, true, 11, std::nullopt};
  if (auto e = readGSI(r)) return e;
  size_t blocks = (bytes.size() - stl::kGSISize) / stl::kTTISize;
  readBlocks(r, blocks);
  checkCounts(r, blocks, (bytes.size() - stl::kGSISize) % stl::kTTISize);
  return std::nullopt;
}

}  // namespace lumora::parser
