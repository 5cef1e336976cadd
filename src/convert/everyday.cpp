// The writers of the everyday formats: SBV, MicroDVD, MPL2, SubViewer 2, LRC and SAMI.
// Each writes its own frame (the document's own header when it was read from that
// format), then one line or block per cue, with the markup the format carries: MicroDVD
// {y:i}-style codes and {c:$BBGGRR} colours, MPL2 "/" italics, SAMI's HTML; everything else
// is written as plain text.
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "convert/convert.h"
#include "convert/writer.h"
#include "format/format.h"
#include "markup/markup.h"
#include "text/format.h"
#include "text/unicode.h"

namespace lumora::convert {
namespace {

// Appends v in decimal.
void appendInt(std::string& out, int64_t v) {
  char buf[24];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// Appends v as at least two digits.
void appendTwo(std::string& out, int64_t v) {
  if (v < 10) out += '0';
  appendInt(out, v);
}

// "[mm:ss.xx]" (minutes unbounded), centiseconds truncated.
void appendLRCTime(std::string& out, int64_t ms) {
  if (ms < 0) ms = 0;
  out += '[';
  appendTwo(out, ms / 60000);
  out += ':';
  appendTwo(out, ms / 1000 % 60);
  out += '.';
  appendTwo(out, ms % 1000 / 10);
  out += ']';
}

// "H:MM:SS.mmm" (SBV) or "HH:MM:SS.cc" (SubViewer, centiseconds truncated).
void appendClock(std::string& out, int64_t ms, bool centis) {
  if (ms < 0) ms = 0;
  int64_t f = ms % 1000;
  if (centis) {
    appendTwo(out, ms / 3600000);
  } else {
    appendInt(out, ms / 3600000);
  }
  out += ':';
  appendTwo(out, ms / 60000 % 60);
  out += ':';
  appendTwo(out, ms / 1000 % 60);
  out += '.';
  if (centis) {
    appendTwo(out, f / 10);
  } else {
    out += static_cast<char>('0' + f / 100);
    appendTwo(out, f % 100);
  }
}

// The cue's text as the SRT family marks it up, whatever format it was read from: the text
// itself unless it comes from a script, else the converted text kept in storage.
std::string_view tagged(const model::Document& doc, const model::Entry& e, std::string& storage) {
  if (!format::IsScript(doc.Format)) return e.Text;
  storage = CueText(e.Text, doc.Format, "srt");
  return storage;
}

std::string plain(std::string_view text) { return markup::StripHTML(text); }

// The text without its tags when they are all bold, italic and underline switches, which
// StripHTML would drop the same way; false when another tag needs StripHTML.
bool dropSwitches(std::string_view text, std::string& out) {
  static constexpr std::string_view kSwitches[] = {"<i>", "</i>", "<b>", "</b>", "<u>", "</u>"};
  out.clear();
  for (size_t pos = 0;;) {
    size_t lt = text.find('<', pos);
    out.append(text.substr(pos, lt == std::string_view::npos ? std::string_view::npos : lt - pos));
    if (lt == std::string_view::npos) return true;
    size_t n = 0;
    for (std::string_view w : kSwitches) {
      if (text.substr(lt, w.size()) == w) n = w.size();
    }
    if (n == 0) return false;
    pos = lt + n;
  }
}

// Appends text without its tags, each line feed written as sep.
void appendPlain(std::string& out, std::string_view text, std::string_view sep) {
  std::string stripped;
  if (text.find('<') != std::string_view::npos) {
    if (!dropSwitches(text, stripped)) stripped = plain(text);
    text = stripped;
  }
  for (;;) {
    size_t nl = text.find('\n');
    out.append(text.substr(0, nl));
    if (nl == std::string_view::npos) return;
    out.append(sep);
    text.remove_prefix(nl + 1);
  }
}

// Calls f(line) for each line of text.
template <class F>
void eachLine(std::string_view text, F&& f) {
  for (;;) {
    size_t nl = text.find('\n');
    f(text.substr(0, nl));
    if (nl == std::string_view::npos) return;
    text.remove_prefix(nl + 1);
  }
}

// s wrapped whole in <tag>...</tag>, with no other such tag inside: the inside, else nothing.
std::optional<std::string_view> wrapped(std::string_view s, std::string_view open, std::string_view close) {
  if (!s.starts_with(open) || !s.ends_with(close) || s.size() < open.size() + close.size()) return std::nullopt;
  std::string_view inside = s.substr(open.size(), s.size() - open.size() - close.size());
  if (inside.find(open) != std::string_view::npos || inside.find(close) != std::string_view::npos) return std::nullopt;
  return inside;
}

// The MicroDVD codes of the tags that wrap text whole ({y:i}; {Y:i} for a whole cue), and
// the text inside them, still tagged.
struct Coded {
  std::string codes;
  std::string_view rest;
};

Coded leadingCodes(std::string_view text, bool whole) {
  struct Switch {
    std::string_view open, close;
    char code;
  };
  static constexpr Switch kSwitches[] = {{"<i>", "</i>", 'i'}, {"<b>", "</b>", 'b'}, {"<u>", "</u>", 'u'}};
  Coded out;
  for (bool found = true; found;) {
    found = false;
    for (const Switch& w : kSwitches) {
      if (auto in = wrapped(text, w.open, w.close)) {
        out.codes += '{';
        out.codes += whole ? 'Y' : 'y';
        out.codes += ':';
        out.codes += w.code;
        out.codes += '}';
        text = *in;
        found = true;
      }
    }
    if (text.starts_with("<font color=\"#") && text.size() > 22 && text.substr(20, 2) == "\">" &&
        text.ends_with("</font>")) {
      std::string_view rgb = text.substr(14, 6);
      out.codes += std::string("{") + (whole ? 'C' : 'c') + ":$" + std::string(rgb.substr(4, 2)) +
                   std::string(rgb.substr(2, 2)) + std::string(rgb.substr(0, 2)) + "}";
      text = text.substr(22, text.size() - 22 - 7);
      found = true;
    }
  }
  out.rest = text;
  return out;
}

// A cue's text in MicroDVD: the codes of the whole cue, then each line with its own codes
// and no other tags, "|" between lines.
std::string microdvdText(std::string_view text) {
  Coded cue = leadingCodes(text, true);
  std::string out = std::move(cue.codes);
  bool first = true;
  eachLine(cue.rest, [&](std::string_view l) {
    if (!first) out += '|';
    first = false;
    Coded line = leadingCodes(l, false);
    out += line.codes;
    appendPlain(out, line.rest, "");
  });
  return out;
}

double frameRateOf(const model::Document& doc) {
  if (doc.Format == "microdvd" && !doc.Header.empty()) {
    std::string_view h = doc.Header[0];
    size_t at = h.rfind('}');
    std::string rate(h.substr(at == std::string_view::npos ? 0 : at + 1));
    for (char& c : rate) {
      if (c == ',') c = '.';
    }
    double v = 0;
    auto [end, ec] = std::from_chars(rate.data(), rate.data() + rate.size(), v);
    if (ec == std::errc() && v > 0) return v;
  }
  return 23.976;
}

}  // namespace

Result<void> writeMicroDVD(Chunks& out, std::string_view, const model::Document& doc, const WriteOptions&) {
  double fps = frameRateOf(doc);
  std::string& s = out.text();
  s += doc.Format == "microdvd" && !doc.Header.empty() ? doc.Header[0] : "{1}{1}" + text::FormatFloat(fps);
  s += '\n';
  for (const model::Entry& e : doc.Entries) {
    auto frame = [&](int64_t ms) { return std::llround(static_cast<double>(ms) * fps / 1000.0); };
    s += '{';
    appendInt(s, frame(e.Start));
    s += "}{";
    appendInt(s, frame(e.End));
    s += '}';
    std::string storage;
    std::string_view cue = tagged(doc, e, storage);
    if (cue.find('<') == std::string_view::npos) {
      appendPlain(s, cue, "|");
    } else {
      s += microdvdText(cue);
    }
    s += '\n';
    if (auto ok = out.Cut(); !ok) return ok;
  }
  return out.Finish();
}

static std::string mpl2Text(std::string_view text) {
  std::string out;
  bool italicCue = wrapped(text, "<i>", "</i>").has_value();
  std::string_view body = italicCue ? *wrapped(text, "<i>", "</i>") : text;
  bool first = true;
  eachLine(body, [&](std::string_view l) {
    if (!first) out += '|';
    first = false;
    auto in = wrapped(l, "<i>", "</i>");
    if (italicCue || in) out += '/';
    out += plain(in ? *in : l);
  });
  return out;
}

Result<void> writeMPL2(Chunks& out, std::string_view, const model::Document& doc, const WriteOptions&) {
  std::string& s = out.text();
  for (const model::Entry& e : doc.Entries) {
    s += '[';
    appendInt(s, (e.Start + 50) / 100);
    s += "][";
    appendInt(s, (e.End + 50) / 100);
    s += ']';
    std::string storage;
    std::string_view cue = tagged(doc, e, storage);
    if (cue.find('<') == std::string_view::npos) {
      appendPlain(s, cue, "|");
    } else {
      s += mpl2Text(cue);
    }
    s += '\n';
    if (auto ok = out.Cut(); !ok) return ok;
  }
  return out.Finish();
}

Result<void> writeSBV(Chunks& out, std::string_view, const model::Document& doc, const WriteOptions&) {
  std::string& s = out.text();
  for (const model::Entry& e : doc.Entries) {
    appendClock(s, e.Start, false);
    s += ',';
    appendClock(s, e.End, false);
    s += '\n';
    std::string storage;
    s += tagged(doc, e, storage);
    s += "\n\n";
    if (auto ok = out.Cut(); !ok) return ok;
  }
  return out.Finish();
}

constexpr std::string_view kSubViewerHeader =
    "[INFORMATION]\n[TITLE]\n[AUTHOR]\n[SOURCE]\n[PRG]\n[FILEPATH]\n[DELAY]0\n[CD TRACK]0\n"
    "[COMMENT]\n[END INFORMATION]\n[SUBTITLE]\n[COLF]&H000000,[STYLE]no,[SIZE]18,[FONT]Arial\n";

Result<void> writeSubViewer(Chunks& out, std::string_view, const model::Document& doc, const WriteOptions&) {
  std::string& s = out.text();
  if (doc.Format == "subviewer" && !doc.Header.empty() && doc.Header[0] == "[INFORMATION]") {
    for (const std::string& line : doc.Header) s += line + "\n";
  } else {
    s += kSubViewerHeader;
  }
  s += '\n';
  for (const model::Entry& e : doc.Entries) {
    appendClock(s, e.Start, true);
    s += ',';
    appendClock(s, e.End, true);
    s += '\n';
    std::string storage;
    appendPlain(s, tagged(doc, e, storage), "[br]");
    s += "\n\n";
    if (auto ok = out.Cut(); !ok) return ok;
  }
  return out.Finish();
}

Result<void> writeLRC(Chunks& out, std::string_view, const model::Document& doc, const WriteOptions&) {
  std::string& s = out.text();
  if (doc.Format == "lrc") {
    for (const std::string& line : doc.Header) s += line + "\n";
  }
  const auto& es = doc.Entries;
  for (size_t i = 0; i < es.size(); ++i) {
    appendLRCTime(s, es[i].Start);
    std::string storage;
    appendPlain(s, tagged(doc, es[i], storage), " ");
    s += '\n';
    // The end, where the next line does not start at once.
    if (i + 1 == es.size() || es[i + 1].Start / 10 > es[i].End / 10) {
      appendLRCTime(s, es[i].End);
      s += '\n';
    }
    if (auto ok = out.Cut(); !ok) return ok;
  }
  return out.Finish();
}

// SAMI text: tags kept, lines joined by <br>, and "&" escaped where it would start a
// character reference (before a letter or "#"); a lone "&" stays, as the players that do
// not decode references show it.
static void appendSAMI(std::string& out, std::string_view text) {
  for (size_t pos = 0;;) {
    size_t at = text.find_first_of("&\n", pos);
    out.append(text.substr(pos, at == std::string_view::npos ? std::string_view::npos : at - pos));
    if (at == std::string_view::npos) return;
    char next = at + 1 < text.size() ? text[at + 1] : ' ';
    bool reference = next == '#' || ((next | 0x20) >= 'a' && (next | 0x20) <= 'z');
    out += text[at] == '\n' ? "<br>" : reference ? "&amp;" : "&";
    pos = at + 1;
  }
}

Result<void> writeSAMI(Chunks& out, std::string_view, const model::Document& doc, const WriteOptions&) {
  std::string klass = doc.Format == "sami" && !doc.Header.empty() ? doc.Header[0] : "ENCC";
  std::string& s = out.text();
  s += "<SAMI>\n<HEAD>\n<TITLE></TITLE>\n<STYLE TYPE=\"text/css\">\n<!--\n"
       "P { margin-left: 8pt; margin-right: 8pt; text-align: center; font-family: Arial, sans-serif; }\n";
  s += "." + klass + (klass == "ENCC" ? " { Name: English; lang: en-US; SAMIType: CC; }\n"
                                      : " { Name: " + klass + "; SAMIType: CC; }\n");
  s += "-->\n</STYLE>\n</HEAD>\n<BODY>\n";
  const std::string paragraph = "><P Class=" + klass + ">";
  const auto& es = doc.Entries;
  for (size_t i = 0; i < es.size(); ++i) {
    std::string storage;
    s += "<SYNC Start=";
    appendInt(s, es[i].Start);
    s += paragraph;
    appendSAMI(s, tagged(doc, es[i], storage));
    s += '\n';
    if (i + 1 == es.size() || es[i + 1].Start > es[i].End) {
      s += "<SYNC Start=";
      appendInt(s, es[i].End);
      s += paragraph;
      s += "&nbsp;\n";
    }
    if (auto ok = out.Cut(); !ok) return ok;
  }
  s += "</BODY>\n</SAMI>\n";
  return out.Finish();
}

}  // namespace lumora::convert
