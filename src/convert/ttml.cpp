// TTML output: the root with the profile's namespaces and parameters, a head of styles and
// three regions, then one p per cue.
#include "convert/ttml.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "markup/runs.h"
#include "text/format.h"
#include "text/unicode.h"

namespace lumora::convert {
namespace {

// Ticks per second, declared in the root for DFXP and used by its cue times: one millisecond is
// 10,000 ticks.
constexpr int64_t kTickRate = 10'000'000;

// Keeps the counted rate apart from the real one: 29.97 is nominal 30 with `ntsc` set, and fps()
// gives 30 * 1000 / 1001. The root declares the same split as a frame rate and a multiplier.
struct Rate {
  int nominal = 0;     // frames counted per second on the label
  bool ntsc = false;   // x 1000/1001
  double fps() const { return ntsc ? nominal * 1000.0 / 1001 : nominal; }
};

// Matches the exact spelling, so "29.970" is unknown. An empty string gives nullopt as well, which
// writeTTML takes as no frame rate.
std::optional<Rate> rateOf(std::string_view r) {
  static constexpr std::pair<std::string_view, Rate> kRates[] = {
      {"23.976", {24, true}}, {"24", {24, false}},    {"25", {25, false}}, {"29.97", {30, true}},
      {"30", {30, false}},    {"50", {50, false}},    {"59.94", {60, true}}, {"60", {60, false}},
  };
  for (const auto& [name, rate] : kRates) {
    if (name == r) return rate;
  }
  return std::nullopt;
}

// TTML's named colours as the hexadecimal form every profile accepts.
std::string hexColor(std::string_view c) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"transparent", "#00000000"}, {"black", "#000000"},  {"silver", "#c0c0c0"},
      {"gray", "#808080"},          {"grey", "#808080"},   {"white", "#ffffff"},
      {"maroon", "#800000"},        {"red", "#ff0000"},    {"purple", "#800080"},
      {"fuchsia", "#ff00ff"},       {"magenta", "#ff00ff"}, {"green", "#008000"},
      {"lime", "#00ff00"},          {"olive", "#808000"},  {"yellow", "#ffff00"},
      {"navy", "#000080"},          {"blue", "#0000ff"},   {"teal", "#008080"},
      {"aqua", "#00ffff"},          {"cyan", "#00ffff"},
  };
  // Lower-casing gives each colour one spelling, so "Red", "#F00" and "#ff0000" end up sharing one
  // EBU-TT-D style.
  std::string s = text::ToLowerASCII(text::TrimSpace(c));
  for (const auto& [name, hex] : kNames) {
    if (s == name) return std::string(hex);
  }
  bool hex = s.size() > 1 && s[0] == '#' &&
             s.find_first_not_of("0123456789abcdef", 1) == std::string::npos;
  // Each short digit is doubled: "#f80" becomes "#ff8800". Forms with eight digits carry alpha and
  // pass as they are; four digits are refused.
  if (hex && s.size() == 4) return {'#', s[1], s[1], s[2], s[2], s[3], s[3]};
  if (hex && (s.size() == 7 || s.size() == 9)) return s;
  return "";  // not a colour TTML can hold: the text keeps the default
}

// Appends text safe for element content; with `attribute` set, double quotes are escaped too,
// since they would end the value.
void escape(std::string& out, std::string_view s, bool attribute = false) {
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += attribute ? "&quot;" : "\"";
        break;
      // Control characters other than tab are dropped, line feeds included. The unsigned
      // comparison matters: bytes of multi-byte UTF-8 characters could be negative as plain char
      // and would be lost.
      default:
        // XML 1.0 cannot hold most control characters, not even as references.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') break;
        out += c;
    }
  }
}

// Writes the last two digits only, so callers pass values below 100.
void two(std::string& out, int64_t v) {
  out += static_cast<char>('0' + v / 10 % 10);
  out += static_cast<char>('0' + v % 10);
}

// Pads to two digits but does not cut: 100 hours are written as "100".
void hours(std::string& out, int64_t h) {
  if (h < 10) out += '0';
  out += text::Itoa(h);
}

// "HH:MM:SS.mmm".
void clock(std::string& out, int64_t ms) {
  // 3,723,004 ms is written as 01:02:03.004.
  if (ms < 0) ms = 0;
  hours(out, ms / 3'600'000);
  out += ':';
  two(out, ms / 60'000 % 60);
  out += ':';
  two(out, ms / 1000 % 60);
  out += '.';
  out += static_cast<char>('0' + ms / 100 % 10);
  two(out, ms % 100);
}

// A time as media-time frames: whole seconds, then frames counted from that second at the
// effective rate (so a label is never more than half a frame off).
struct FrameLabel {
  int64_t seconds = 0, frame = 0;
};

// Counting frames afresh from each whole second keeps NTSC labels from drifting away from real
// time over a long document.
FrameLabel labelOf(int64_t ms, const Rate& rate) {
  ms = std::max<int64_t>(ms, 0);
  FrameLabel l{ms / 1000, std::llround(static_cast<double>(ms % 1000) * rate.fps() / 1000)};
  // Rounding can reach the nominal rate, which is no valid frame number: 999 ms at 29.97 rounds to
  // frame 30 and becomes frame 0 of the next second.
  if (l.frame >= rate.nominal) l = {l.seconds + 1, 0};
  return l;
}

// The label one frame on.
FrameLabel nextFrame(FrameLabel l, const Rate& rate) {
  return l.frame + 1 >= rate.nominal ? FrameLabel{l.seconds + 1, 0} : FrameLabel{l.seconds, l.frame + 1};
}

void frames(std::string& out, FrameLabel l) {
  hours(out, l.seconds / 3600);
  out += ':';
  two(out, l.seconds / 60 % 60);
  out += ':';
  two(out, l.seconds % 60);
  out += ':';
  two(out, l.frame);
}

// State shared while one document is written. collectStyles fills both style maps before the head
// is written, and cues then look their ids up there; `ids` grows with each cue. `doc` is a
// reference and must outlive the writer.
struct Writer {
  TTMLProfile profile;
  const model::Document& doc;
  std::optional<Rate> rate;
  std::map<std::string, std::string> colorStyles;  // EBU-TT-D: colour -> style id
  std::map<std::string, std::string> extraStyles;  // EBU-TT-D: properties -> style id
  std::unordered_set<std::string> ids;
  bool ebu() const { return profile == TTMLProfile::EBUTTD; }
};

// begin="..." end="...": in frames (a cue shorter than a frame keeps one), ticks or
// milliseconds.
void times(std::string& out, const Writer& w, const model::Entry& e) {
  out += " begin=\"";
  // EBU-TT-D keeps clock times even when a frame rate was given. writeRoot tests the same
  // condition, so frames are declared exactly where they are used.
  if (w.rate && !w.ebu()) {
    FrameLabel from = labelOf(e.Start, *w.rate), to = labelOf(e.End, *w.rate);
    // Two times can round to one label: 1000 and 1010 ms at 25 are both frame 0 of second 1. The
    // end then moves to frame 1, so the cue does not vanish.
    if (to.seconds < from.seconds || (to.seconds == from.seconds && to.frame <= from.frame)) {
      to = nextFrame(from, *w.rate);
    }
    frames(out, from);
    out += "\" end=\"";
    frames(out, to);
  } else if (w.profile == TTMLProfile::DFXP) {
    // A start of 1500 ms is written as 15000000t.
    out += text::Itoa(std::max<int64_t>(e.Start, 0) * (kTickRate / 1000));
    out += "t\" end=\"";
    out += text::Itoa(e.End * (kTickRate / 1000));
    out += 't';
  } else {
    clock(out, e.Start);
    out += "\" end=\"";
    clock(out, e.End);
  }
  out += '"';
}

// The value of the first "name=value" header line, or "" when there is none or the document did
// not come from TTML.
std::string header(const model::Document& doc, std::string_view name) {
  if (doc.Format != "ttml") return "";
  for (const std::string& line : doc.Header) {
    if (line.size() > name.size() && line.starts_with(name) && line[name.size()] == '=') {
      return line.substr(name.size() + 1);
    }
  }
  return "";
}

// The style properties kept from a TTML source, as pairs; EBU-TT-D takes only those its
// profile allows.
std::vector<std::pair<std::string, std::string>> extras(const Writer& w, const model::Entry& e) {
  std::vector<std::pair<std::string, std::string>> out;
  if (w.doc.Format != "ttml" || e.Fields.size() < 2 || e.Fields[1].empty()) return out;
  static constexpr std::array<std::string_view, 5> kEBU = {
      "tts:fontFamily", "tts:fontSize", "tts:lineHeight", "tts:backgroundColor", "tts:padding"};
  // The second field holds "name=value" parts separated by semicolons; parts without "=" or
  // outside the tts: namespace are passed over.
  for (const std::string& part : text::Split(e.Fields[1], ";")) {
    size_t eq = part.find('=');
    if (eq == std::string::npos || !part.starts_with("tts:")) continue;
    std::string name = part.substr(0, eq);
    // joined writes names without escaping, so only letters and colons may pass. Values are
    // escaped there.
    if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ:", 0) !=
        std::string::npos)
      continue;
    if (w.ebu() && std::find(kEBU.begin(), kEBU.end(), name) == kEBU.end()) continue;
    out.emplace_back(name, part.substr(eq + 1));
  }
  return out;
}

// Serves both as attribute text, with a space before each name, and as the key of `extraStyles`.
// collectStyles and writeCue must build it the same way or the lookup fails.
std::string joined(const std::vector<std::pair<std::string, std::string>>& props) {
  std::string out;
  for (const auto& [name, value] : props) {
    out += ' ';
    out += name;
    out += "=\"";
    escape(out, value, true);
    out += '"';
  }
  return out;
}

// EBU-TT-D styles only by reference: every colour and set of kept properties gets one.
void collectStyles(Writer& w) {
  if (!w.ebu()) return;
  for (const model::Entry& e : w.doc.Entries) {
    if (auto props = extras(w, e); !props.empty()) {
      std::string key = joined(props);
      if (!w.extraStyles.contains(key)) {
        // The size is read before the insertion, so ids run x1, x2 and so on, and equal sets of
        // properties share one.
        w.extraStyles.emplace(key, "x" + text::Itoa(static_cast<int64_t>(w.extraStyles.size() + 1)));
      }
    }
    // A cheap test that spares most cues the markup parse: "olor" covers both "color" and "Color",
    // "c&" the override tags. A cue skipped here adds no colour style, so new colour syntax has to
    // be let through.
    if (e.Text.find("olor") == std::string::npos && e.Text.find("c&") == std::string::npos) continue;
    for (const auto& line : markup::Runs(e.Text).lines) {
      for (const markup::Run& r : line) {
        std::string c = hexColor(r.style.color);
        if (!c.empty() && !w.colorStyles.contains(c)) {
          w.colorStyles.emplace(c, "c" + text::Itoa(static_cast<int64_t>(w.colorStyles.size() + 1)));
        }
      }
    }
  }
}

void writeRoot(std::string& out, const Writer& w, const TTMLOptions& o) {
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<tt xmlns=\"http://www.w3.org/ns/ttml\" xmlns:ttp=\"http://www.w3.org/ns/ttml#parameter\""
         " xmlns:tts=\"http://www.w3.org/ns/ttml#styling\" xmlns:ttm=\"http://www.w3.org/ns/ttml#metadata\"";
  if (w.ebu()) out += " xmlns:ebuttm=\"urn:ebu:tt:metadata\" xmlns:ebutts=\"urn:ebu:tt:style\"";
  // The source's language comes first, then the option, then "und", the standard tag for
  // undetermined.
  std::string lang = header(w.doc, "lang");
  if (lang.empty()) lang = o.lang.empty() ? "und" : o.lang;
  out += " xml:lang=\"";
  escape(out, lang, true);
  out += "\" ttp:timeBase=\"media\"";
  if (w.profile == TTMLProfile::IMSC) {
    out += " ttp:contentProfiles=\"http://www.w3.org/ns/ttml/profile/imsc1.1/text\"";
  } else if (w.profile == TTMLProfile::DFXP) {
    out += " ttp:profile=\"http://www.w3.org/ns/ttml/profile/dfxp-presentation\"";
    out += " ttp:tickRate=\"" + text::Itoa(kTickRate) + "\"";
  } else {
    out += " ttp:cellResolution=\"50 30\"";
  }
  // Players compute the effective rate from both values: 30 with 1000 1001 gives 29.97.
  if (w.rate && !w.ebu()) {
    out += " ttp:frameRate=\"" + text::Itoa(w.rate->nominal) + "\"";
    if (w.rate->ntsc) out += " ttp:frameRateMultiplier=\"1000 1001\"";
  }
  out += ">\n";
}

void writeMetadata(std::string& out, const Writer& w) {
  std::string title = header(w.doc, "title");
  // EBU-TT-D needs the block for its conformance entry even without a title; the other profiles
  // would get an empty one.
  if (!w.ebu() && title.empty()) return;
  out += "    <metadata>\n";
  if (!title.empty()) {
    out += "      <ttm:title>";
    escape(out, title);
    out += "</ttm:title>\n";
  }
  if (w.ebu()) {
    out += "      <ebuttm:documentMetadata>\n"
           "        <ebuttm:conformsToStandard>urn:ebu:tt:distribution:2018-04</ebuttm:conformsToStandard>\n"
           "      </ebuttm:documentMetadata>\n";
  }
  out += "    </metadata>\n";
}

void writeHead(std::string& out, const Writer& w) {
  out += "  <head>\n";
  writeMetadata(out, w);
  // writeCue and runStyle refer to these ids by name, so renaming one means changing them too.
  // "s0" centres the text and makes it white, which is why there is no style for the middle
  // column.
  out += "    <styling>\n"
         "      <style xml:id=\"s0\" tts:fontFamily=\"proportionalSansSerif\" tts:fontSize=\"100%\""
         " tts:lineHeight=\"125%\" tts:textAlign=\"center\" tts:color=\"#ffffff\""
         " tts:backgroundColor=\"#00000000\"/>\n"
         "      <style xml:id=\"left\" tts:textAlign=\"left\"/>\n"
         "      <style xml:id=\"right\" tts:textAlign=\"right\"/>\n"
         "      <style xml:id=\"i\" tts:fontStyle=\"italic\"/>\n"
         "      <style xml:id=\"b\" tts:fontWeight=\"bold\"/>\n"
         "      <style xml:id=\"u\" tts:textDecoration=\"underline\"/>\n";
  // The map is ordered by colour, so ids need not appear in numerical order. The colour needs no
  // escaping, as hexColor returns only "#" and hexadecimal digits here.
  for (const auto& [color, id] : w.colorStyles) {
    out += "      <style xml:id=\"" + id + "\" tts:color=\"" + color + "\"/>\n";
  }
  for (const auto& [props, id] : w.extraStyles) {
    // `props` comes from joined, already escaped and starting with a space.
    out += "      <style xml:id=\"" + id + "\"" + props + "/>\n";
  }
  // The three regions cover the same box and differ only in where text gathers in it. The body and
  // div opened here are closed by writeTTML after the last cue.
  out += "    </styling>\n"
         "    <layout>\n"
         "      <region xml:id=\"bottom\" tts:origin=\"10% 10%\" tts:extent=\"80% 80%\" tts:displayAlign=\"after\"/>\n"
         "      <region xml:id=\"middle\" tts:origin=\"10% 10%\" tts:extent=\"80% 80%\" tts:displayAlign=\"center\"/>\n"
         "      <region xml:id=\"top\" tts:origin=\"10% 10%\" tts:extent=\"80% 80%\" tts:displayAlign=\"before\"/>\n"
         "    </layout>\n"
         "  </head>\n"
         "  <body style=\"s0\">\n"
         "    <div>\n";
}

// Tests for a name XML accepts as an id: letters or "_" first, then also digits, "-" and ".". "a1"
// passes, "1a" and "a:b" do not. Bytes from 0x80 up are let through one by one, so the whole must
// then prove to be valid UTF-8.
bool ncName(std::string_view id) {
  if (id.empty()) return false;
  auto nameChar = [](unsigned char c, bool first) {
    if (c >= 0x80 || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    return !first && ((c >= '0' && c <= '9') || c == '-' || c == '.');
  };
  for (size_t i = 0; i < id.size(); ++i) {
    if (!nameChar(static_cast<unsigned char>(id[i]), i == 0)) return false;
  }
  return text::ValidUTF8(id);
}

// The cue's id from its TTML source when it is a usable, unused name, else "subN".
std::string cueId(Writer& w, const model::Entry& e, size_t p) {
  std::string id;
  if (w.doc.Format == "ttml" && !e.Fields.empty() && ncName(e.Fields[0])) id = e.Fields[0];
  if (id.empty() || w.ids.contains(id)) {
    id = "sub" + text::Itoa(static_cast<int64_t>(p));
    // If an earlier cue brought the id "sub3" from its source, the third cue becomes "sub3-2",
    // then "sub3-3" and so on until one is free among the cues.
    for (int n = 2; w.ids.contains(id); ++n) id = "sub" + text::Itoa(static_cast<int64_t>(p)) + "-" + text::Itoa(n);
  }
  w.ids.insert(id);
  return id;
}

// The style references of a run (EBU-TT-D) or its inline attributes (the others).
std::string runStyle(const Writer& w, const markup::RunStyle& s, bool& inlined) {
  std::string refs;
  auto add = [&](std::string_view id) {
    if (!refs.empty()) refs += ' ';
    refs += id;
  };
  if (s.italic) add("i");
  if (s.bold) add("b");
  if (s.underline) add("u");
  std::string color = hexColor(s.color);
  // Leaves the attribute's quote open so that a colour id can still join the list; it is closed
  // below.
  std::string out = refs.empty() && !(w.ebu() && !color.empty()) ? "" : " style=\"" + refs;
  inlined = false;
  if (!color.empty() && w.ebu()) {
    auto it = w.colorStyles.find(color);
    if (it != w.colorStyles.end()) out += (refs.empty() ? "" : " ") + it->second;
  }
  if (!out.empty()) out += '"';
  if (!color.empty() && !w.ebu()) {
    out += " tts:color=\"" + color + "\"";
    inlined = true;
  }
  return out;
}

void writeRuns(std::string& out, const Writer& w, const markup::StyledLines& lines) {
  for (size_t i = 0; i < lines.lines.size(); ++i) {
    if (i > 0) out += "<br/>";
    for (const markup::Run& r : lines.lines[i]) {
      bool inlined = false;
      std::string style = runStyle(w, r.style, inlined);
      // EBU-TT-D does not allow bare text in a p, so even plain runs get a span there. Elsewhere
      // only styled runs do.
      bool span = w.ebu() || !style.empty();
      if (span) out += "<span" + style + ">";
      escape(out, r.text);
      if (span) out += "</span>";
    }
  }
}

void writeCue(std::string& out, Writer& w, const model::Entry& e, size_t p) {
  markup::StyledLines lines = markup::Runs(e.Text);
  int an = lines.an;
  const char* region = an >= 7 ? "top" : an >= 4 ? "middle" : "bottom";
  // 0 is left, 1 centre and 2 right: 7 gives 0, 9 gives 2.
  int column = (an - 1) % 3;
  out += "      <p xml:id=\"";
  escape(out, cueId(w, e, p), true);
  out += '"';
  times(out, w, e);
  out += " region=\"";
  out += region;
  out += '"';
  auto props = extras(w, e);
  std::string refs = column == 0 ? "left" : column == 2 ? "right" : "";
  if (w.ebu() && !props.empty()) {
    // at() throws for an unknown key, so collectStyles must have seen this same document first.
    refs += (refs.empty() ? "" : " ") + w.extraStyles.at(joined(props));
  }
  if (!refs.empty()) out += " style=\"" + refs + "\"";
  // The other profiles may carry the kept properties inline on the p itself.
  if (!w.ebu()) out += joined(props);
  out += '>';
  writeRuns(out, w, lines);
  out += "</p>\n";
}

}  // namespace

std::optional<TTMLProfile> ttmlProfile(std::string_view target) {
  if (target == "ttml") return TTMLProfile::IMSC;
  if (target == "ebu-tt-d") return TTMLProfile::EBUTTD;
  if (target == "dfxp") return TTMLProfile::DFXP;
  return std::nullopt;
}

// Empty is accepted and means times in milliseconds, or in ticks for DFXP.
bool knownFrameRate(std::string_view rate) { return rate.empty() || rateOf(rate).has_value(); }

Result<void> writeTTML(Chunks& chunks, TTMLProfile profile, const model::Document& doc,
                       const TTMLOptions& options) {
  if (!knownFrameRate(options.frameRate)) {
    return Fail("unsupported frame rate " + text::Quote(options.frameRate));
  }
  Writer w{profile, doc, rateOf(options.frameRate), {}, {}, {}};
  // Has to come before writeHead, which lists the collected styles, and before any cue refers to
  // them.
  collectStyles(w);
  std::string& out = chunks.text();
  writeRoot(out, w, options);
  writeHead(out, w);
  for (size_t i = 0; i < doc.Entries.size(); ++i) {
    writeCue(out, w, doc.Entries[i], i + 1);
    // Gives the output a chance to be passed on after each cue; a failure there ends the writing
    // at once.
    if (auto ok = chunks.Cut(); !ok) return ok;
  }
  out += "    </div>\n  </body>\n</tt>\n";
  return chunks.Finish();
}

Result<void> writeTTMLProfile(Chunks& out, std::string_view target, const model::Document& doc,
                              const WriteOptions& options) {
  auto profile = ttmlProfile(target);
  if (!profile) return Fail("unsupported output format");
  // No language is passed, so the root has the source's or "und".
  return writeTTML(out, *profile, doc, TTMLOptions{options.frameRate, ""});
}

}  // namespace lumora::convert
