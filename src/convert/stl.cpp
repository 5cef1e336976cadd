// EBU-STL output: the cues' text fields first (the GSI block counts them), then the GSI
// block, then the TTI blocks.
#include "convert/stl.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <string>

#include "markup/runs.h"
#include "model/stl_layout.h"
#include "text/codepage.h"
#include "text/format.h"
#include "text/iso6937.h"
#include "text/unicode.h"

namespace lumora::convert {
namespace {

namespace stl = model::stl;

// Together with the final block this lets one cue fill at most 240 blocks; writeSTL refuses a
// longer text.
constexpr int kMaxExtensions = 0xEF;  // extension block numbers 00-EF, then FF

// The first "key=value" line wins, and the "=" must follow the key directly, so "cd" cannot match
// a longer key. A document of another format gives "", which callers treat like an absent field.
std::string headerValue(const model::Document& doc, std::string_view key) {
  if (doc.Format != "stl") return "";
  for (const std::string& line : doc.Header) {
    if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == '=') return line.substr(key.size() + 1);
  }
  return "";
}

// The result doubles as the teletext colour code that textField writes. Names and hexadecimal
// forms are compared after trimming and lower-casing; a colour outside the table, white included,
// falls through to 7, white.
uint8_t teletextColor(std::string_view c) {
  static constexpr std::pair<std::string_view, uint8_t> kNames[] = {
      {"black", 0}, {"#000000", 0}, {"red", 1}, {"#ff0000", 1}, {"#f00", 1}, {"green", 2}, {"lime", 2},
      {"#00ff00", 2}, {"#0f0", 2}, {"yellow", 3}, {"#ffff00", 3}, {"#ff0", 3}, {"blue", 4}, {"#0000ff", 4},
      {"#00f", 4}, {"magenta", 5}, {"fuchsia", 5}, {"#ff00ff", 5}, {"#f0f", 5}, {"cyan", 6}, {"aqua", 6},
      {"#00ffff", 6}, {"#0ff", 6}};
  std::string s = text::ToLowerASCII(text::TrimSpace(c));
  for (const auto& [name, index] : kNames) {
    if (s == name) return index;
  }
  return 7;
}

// Encodes text characters in the document's character code table.
struct TextTable {
  std::optional<text::CodePage> page;  // none for ISO 6937
  std::string cct = "00";

  // Stops at the first character the table lacks. By then earlier characters are already in `out`,
  // so the caller must drop it on failure. `p` is the entry's number from 1, used in the message
  // alone.
  Result<void> append(std::string& out, std::string_view s, size_t p) const {
    for (size_t i = 0; i < s.size();) {
      text::Rune r = text::DecodeRune(s, i);
      i += static_cast<size_t>(r.size);
      std::optional<std::string> bytes;
      if (page) {
        // Bytes below 0x20 and from 0x80 to 0x9F are control codes inside a text field, so a
        // character that maps to one is refused rather than written as a style or line break.
        if (auto b = text::EncodeByte(*page, r.value); b && *b >= 0x20 && (*b < 0x80 || *b >= 0xA0)) {
          bytes = std::string(1, static_cast<char>(*b));
        }
      } else {
        // A no-break space is written as a plain space instead of failing the cue.
        bytes = text::Iso6937Encode(r.value == U'\u00A0' ? U' ' : r.value);
      }
      if (!bytes) {
        return Fail("entry " + text::Itoa(static_cast<int64_t>(p)) + ": " + text::Quote(text::EncodeRune(r.value)) +
                    " cannot be written in the EBU-STL character code table " + cct);
      }
      out += *bytes;
    }
    return {};
  }
};

struct Layout {
  int vp = 22, jc = 2;
  bool doubleHeight = false;
};

// Where a cue goes: kept from an EBU-STL source when it is still in the half of the screen
// its text asks for, else from {\anN}.
Layout layout(const model::Document& doc, const model::Entry& e, int an, size_t lines) {
  Layout l;
  // `an` follows the numeric keypad, so the remainder gives the column: 1, 4, 7 are left (1), 2,
  // 5, 8 centred (2), 3, 6, 9 right (3).
  l.jc = an % 3 == 1 ? 1 : an % 3 == 0 ? 3 : 2;
  bool top = an >= 7;
  l.doubleHeight = doc.Format == "stl" && e.Fields.size() > 2 && e.Fields[2] == "double";
  int rows = static_cast<int>(lines) * (l.doubleHeight ? 2 : 1);
  // Bottom text ends on row 22: one line starts at 22, two at 21, and two double-height lines take
  // four rows and start at 19.
  l.vp = top ? 1 : 23 - rows;
  if (doc.Format == "stl" && e.Fields.size() >= 2) {
    int vp = std::atoi(std::string(e.Fields[0]).c_str());
    // The source row must lie in the half `an` asks for and leave room for all rows down to 23.
    // Two double-height lines at row 21 would reach 24, so they go to 19 instead. Text that is no
    // number reads as 0 and is refused too.
    if (vp >= 1 && vp <= 23 && (vp <= 11) == top && vp + rows - 1 <= 23) l.vp = vp;
  }
  return l;
}

// The text field of a cue: boxed rows with style codes, joined by CR/LF.
Result<std::string> textField(const model::Document& doc, const model::Entry& e, size_t p, const TextTable& table,
                              Layout& where) {
  markup::StyledLines styled = markup::Runs(e.Text);
  std::vector<std::vector<markup::Run>> lines;
  for (auto& l : styled.lines) {
    // Blank lines are dropped before layout counts the rows, so they neither take a row nor push
    // the cue up.
    if (!text::TrimSpace(markup::PlainText({2, {l}})).empty()) lines.push_back(l);
  }
  where = layout(doc, e, styled.an, lines.size());
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    // A double-height line covers two rows, so it needs two line breaks to clear its lower half.
    if (i > 0) out.append(where.doubleHeight ? 2 : 1, static_cast<char>(stl::kNewline));
    // Teletext attributes end with their row, so double height, box and colour are set again on
    // each line.
    if (where.doubleHeight) out += static_cast<char>(stl::kDoubleHeight);
    // Teletext opens and closes a box with a pair of codes, hence two of each.
    out.append(2, static_cast<char>(stl::kStartBox));
    markup::RunStyle current;
    // A row starts out white, so white text at its start needs no colour code. Going back from red
    // to an uncoloured run does write 7.
    uint8_t color = 7;
    for (const markup::Run& run : lines[i]) {
      uint8_t c = teletextColor(run.style.color.empty() ? "white" : run.style.color);
      if (c != color) {
        // A colour is a spacing attribute: it takes the place of the space before it.
        if (out.ends_with(' ')) out.pop_back();
        out += static_cast<char>(c);
      }
      color = c;
      if (run.style.italic != current.italic) out += static_cast<char>(run.style.italic ? stl::kItalicOn : stl::kItalicOff);
      if (run.style.underline != current.underline) {
        out += static_cast<char>(run.style.underline ? stl::kUnderlineOn : stl::kUnderlineOff);
      }
      current = run.style;
      if (auto ok = table.append(out, run.text, p); !ok) return std::unexpected(ok.error());
    }
    // The next line starts from a plain style again, so italics or underline still on here must be
    // switched off or they would run on into it.
    if (current.italic) out += static_cast<char>(stl::kItalicOff);
    if (current.underline) out += static_cast<char>(stl::kUnderlineOff);
    out.append(2, static_cast<char>(stl::kEndBox));
  }
  return out;
}

// Cuts a text field into blocks of 112 bytes, never between a diacritical mark and its
// letter.
std::vector<std::string> blocks(std::string_view tf, bool marks) {
  std::vector<std::string> out;
  while (tf.size() > stl::kTextSize) {
    size_t cut = stl::kTextSize;
    auto last = static_cast<uint8_t>(tf[cut - 1]);
    // In ISO 6937 the mark comes before its letter. With a mark as byte 112, the block ends after
    // 111 bytes and the mark opens the next one. Code pages use these byte values for whole
    // letters, so `marks` is off for them.
    if (marks && last >= 0xC1 && last <= 0xCF) --cut;
    out.emplace_back(tf.substr(0, cut));
    tf.remove_prefix(cut);
  }
  out.emplace_back(tf);
  return out;
}

struct TimeCode {
  uint8_t h, m, s, f;
};

// Rounds to the nearest frame, halves up: 1500 ms at 25 is 37.5, so frame 38. Negative times count
// as 0.
int64_t frameOf(int64_t ms, int fps) {
  return std::llround(static_cast<double>(std::max<int64_t>(ms, 0)) * fps / 1000);
}

// Frame 38 at 25 becomes 00:00:01:13. A time that reaches 24:00:00, even by rounding, has no time
// code.
std::optional<TimeCode> timeCode(int64_t frames, int fps) {
  int64_t seconds = frames / fps;
  if (seconds >= 24 * 3600) return std::nullopt;
  return TimeCode{static_cast<uint8_t>(seconds / 3600), static_cast<uint8_t>(seconds / 60 % 60),
                  static_cast<uint8_t>(seconds % 60), static_cast<uint8_t>(frames % fps)};
}

// Fills the whole block with the unused code first, so a short text is already padded. `text` must
// hold at most 112 bytes, as blocks ensures, or the block would grow.
void appendTTI(std::string& out, int sn, uint8_t ebn, TimeCode in, TimeCode to, const Layout& l,
               std::string_view text) {
  std::string b(stl::kTTISize, static_cast<char>(stl::kUnused));
  b[0] = 0;
  // The subtitle number goes low byte first: 258 is written as 02 01.
  b[1] = static_cast<char>(sn & 0xFF);
  b[2] = static_cast<char>(sn >> 8);
  b[3] = static_cast<char>(ebn);
  b[4] = 0;
  uint8_t times[8] = {in.h, in.m, in.s, in.f, to.h, to.m, to.s, to.f};
  for (int i = 0; i < 8; ++i) b[5 + i] = static_cast<char>(times[i]);
  b[13] = static_cast<char>(l.vp);
  b[14] = static_cast<char>(l.jc);
  b[15] = 0;
  b.replace(16, text.size(), text);
  out += b;
}

std::string todayText() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  auto two = [](int v) { return std::string{static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)}; };
  return two(tm.tm_year % 100) + two(tm.tm_mon + 1) + two(tm.tm_mday);
}

std::string twoDigits(const TimeCode& t) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d%02d", t.h, t.m, t.s, t.f);
  return buf;
}

// The GSI block: computed fields, then the options', then the source's, then defaults.
Result<std::string> gsiBlock(const model::Document& doc, const STLOptions& o, const std::map<std::string, std::string>& computed) {
  std::map<std::string, std::string> v = {
      {"cpn", "850"}, {"dsc", "1"}, {"cct", "00"}, {"lc", "00"}, {"rn", "00"}, {"tng", "001"}, {"mnc", "40"},
      {"mnr", "23"}, {"tcs", "1"}, {"tcp", "00000000"}, {"tnd", "1"}, {"dsn", "1"}};
  std::string today = o.today.empty() ? todayText() : o.today;
  v["cd"] = v["rd"] = today;
  for (const stl::GSIField& f : stl::kGSI) {
    // Empty source values are skipped, so they cannot wipe out a default.
    if (std::string s = headerValue(doc, f.key); !s.empty()) v[std::string(f.key)] = s;
  }
  // A source's creation date is kept while the revision date moves to today; the options below can
  // still replace both.
  if (doc.Format == "stl" && !headerValue(doc, "cd").empty()) v["rd"] = today;
  for (const auto& [key, value] : o.gsi) v[key] = value;
  // Applied last, so the counts and first time code match the blocks written whatever the source
  // or options say.
  for (const auto& [key, value] : computed) v[key] = value;
  std::string_view pageName = stl::codePageName(v["cpn"]);
  if (pageName.empty()) return Fail("GSI field CPN: unknown code page " + text::Quote(v["cpn"]));
  auto page = text::LoadCodePage(std::string(pageName));
  if (!page) return Fail("GSI field CPN: code page " + std::string(pageName) + " is not installed");
  // Starting from spaces pads short fields and leaves unset ones blank.
  std::string block(stl::kGSISize, ' ');
  for (const stl::GSIField& f : stl::kGSI) {
    if (f.key.empty()) continue;
    std::string bytes;
    for (size_t i = 0; i < v[std::string(f.key)].size();) {
      text::Rune r = text::DecodeRune(v[std::string(f.key)], i);
      i += static_cast<size_t>(r.size);
      auto b = text::EncodeByte(*page, r.value);
      if (!b) {
        return Fail("GSI field " + text::ToUpper(f.key) + ": " + text::Quote(text::EncodeRune(r.value)) +
                    " cannot be written in code page " + v["cpn"]);
      }
      bytes += static_cast<char>(*b);
    }
    // Measured in encoded bytes; a longer value would overwrite the next field.
    if (bytes.size() > f.length) {
      return Fail("GSI field " + text::ToUpper(f.key) + " holds at most " + text::Itoa(static_cast<int64_t>(f.length)) +
                  " characters: " + text::Quote(v[std::string(f.key)]));
    }
    block.replace(f.offset, bytes.size(), bytes);
  }
  return block;
}

}  // namespace

Result<void> writeSTL(Chunks& chunks, const model::Document& doc, const STLOptions& options) {
  if (options.frameRate != "25" && options.frameRate != "30") {
    return Fail("unsupported EBU-STL frame rate " + text::Quote(options.frameRate) + "; use 25 or 30");
  }
  int fps = options.frameRate == "30" ? 30 : 25;
  TextTable table;
  std::string cct = headerValue(doc, "cct");
  // The last "cct" wins, as in gsiBlock. It is needed before any text is encoded.
  for (const auto& [key, value] : options.gsi) {
    if (key == "cct") cct = value;
  }
  if (!cct.empty() && cct != "00") {
    std::string_view name = stl::textTableName(cct);
    if (!name.empty()) table.page = text::LoadCodePage(std::string(name));
    if (!table.page) return Fail("GSI field CCT: unknown character code table " + text::Quote(cct));
    table.cct = cct;
  }
  // The subtitle number has two bytes in a TTI block.
  if (doc.Entries.size() > 0xFFFF) return Fail("EBU-STL holds at most 65,535 subtitles");
  // Held back until the end, because the GSI block comes first and needs their count.
  std::string ttis;
  size_t count = 0;
  std::optional<TimeCode> first;
  for (size_t i = 0; i < doc.Entries.size(); ++i) {
    const model::Entry& e = doc.Entries[i];
    Layout where;
    auto tf = textField(doc, e, i + 1, table, where);
    if (!tf) return std::unexpected(tf.error());
    // A cue shorter than a frame keeps one.
    int64_t from = frameOf(e.Start, fps);
    // A cue from 1000 to 1010 ms is frame 25 at both ends at 25 fps, so its end moves to 26.
    auto in = timeCode(from, fps), out = timeCode(std::max(frameOf(e.End, fps), from + 1), fps);
    if (!in || !out) return Fail("entry " + text::Itoa(static_cast<int64_t>(i + 1)) + " ends after 23:59:59, beyond an EBU-STL time code");
    // The first cue in document order, not the earliest one.
    if (!first) first = in;
    std::vector<std::string> parts = blocks(*tf, !table.page);
    if (parts.size() > kMaxExtensions + 1) {
      return Fail("entry " + text::Itoa(static_cast<int64_t>(i + 1)) + " has more text than EBU-STL's extension blocks hold");
    }
    for (size_t k = 0; k < parts.size(); ++k) {
      uint8_t ebn = k + 1 == parts.size() ? stl::kLastBlock : static_cast<uint8_t>(k);
      appendTTI(ttis, static_cast<int>(i + 1), ebn, *in, *out, where, parts[k]);
      ++count;
    }
  }
  if (count > 99999) return Fail("EBU-STL holds at most 99,999 TTI blocks");
  auto pad = [](size_t n, size_t width) {
    std::string s = text::Itoa(static_cast<int64_t>(n));
    return std::string(width - std::min(width, s.size()), '0') + s;
  };
  std::map<std::string, std::string> computed = {
      {"dfc", fps == 30 ? "STL30.01" : "STL25.01"}, {"tnb", pad(count, 5)}, {"tns", pad(doc.Entries.size(), 5)},
      {"tcf", twoDigits(first.value_or(TimeCode{0, 0, 0, 0}))}, {"cct", table.cct}};
  auto gsi = gsiBlock(doc, options, computed);
  if (!gsi) return std::unexpected(gsi.error());
  std::string& out = chunks.text();
  out += *gsi;
  // Hands over 512 blocks at a time; the last append stops at the end of the data.
  for (size_t at = 0; at < ttis.size(); at += stl::kTTISize * 512) {
    out.append(ttis, at, stl::kTTISize * 512);
    if (auto ok = chunks.Cut(); !ok) return ok;
  }
  return chunks.Finish();
}

Result<void> writeSTLFile(Chunks& out, std::string_view, const model::Document& doc,
                          const WriteOptions& options) {
  // An empty frame rate keeps the default of 25, and the unset date means today's.
  STLOptions o;
  if (!options.frameRate.empty()) o.frameRate = options.frameRate;
  o.gsi = options.gsi;
  return writeSTL(out, doc, o);
}

}  // namespace lumora::convert
