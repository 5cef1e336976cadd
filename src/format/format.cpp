/*
 * Holds the table of subtitle formats and answers questions about it: what a file is, what can be
 * written, which names to list. Lookups are linear scans over constant rows, and the pointers and
 * spans they hand out stay valid for the whole run. Detection combines the extension with the
 * sniffs, so among rows sharing an extension the table order decides which is tried first. The
 * folder-walk questions use the same sniffs but are stricter than detection, which can fall back
 * to a row without one.
 */
#include "format/format.h"

#include <algorithm>
#include <array>

#include "format/everyday_sniff.h"
#include "format/sniff.h"

namespace lumora::format {
namespace {

// UTF-8, UTF-16LE, then the code pages of text::CodePages() in its order (a unit test keeps
// the two lists the same).
constexpr std::array<std::string_view, 28> kEncodings = {
    "UTF-8",        "UTF-16LE",     "Windows-1252", "Windows-1250", "Windows-1251", "Windows-1253",
    "Windows-1254", "Windows-1255", "Windows-1256", "Windows-1257", "Windows-1258", "Windows-874",
    "ISO-8859-1",   "ISO-8859-2",   "ISO-8859-5",   "ISO-8859-7",   "ISO-8859-8",   "ISO-8859-9",
    "ISO-8859-15",  "KOI8-R",       "KOI8-U",       "IBM866",       "GB18030",      "Big5",
    "Shift_JIS",    "EUC-JP",       "EUC-KR",       "CP949"};
// XML that declares itself UTF-8; SCC's hexadecimal words, the same bytes in either; EBU-STL's
// bytes, coded by its own tables, handed on as they are.
constexpr std::array<std::string_view, 1> kUTF8 = {"UTF-8"};
constexpr std::array<std::string_view, 2> kASCII = {"UTF-8", "Windows-1252"};

// The rows hold spans into these arrays, not copies, so the arrays need static storage. Spellings
// must be lower case and without a dot, because Reads compares them exactly.
constexpr std::array<std::string_view, 1> kSRT = {"srt"};
constexpr std::array<std::string_view, 1> kVTT = {"vtt"};
constexpr std::array<std::string_view, 1> kASS = {"ass"};
constexpr std::array<std::string_view, 1> kSSA = {"ssa"};
constexpr std::array<std::string_view, 1> kSBV = {"sbv"};
constexpr std::array<std::string_view, 1> kSub = {"sub"};
// Shares .sub with VobSub and SubViewer, and .txt with MPL2 and TMPlayer. Each of those rows has a
// sniff, so a .sub or .txt file that fits none of them is left undetected.
constexpr std::array<std::string_view, 2> kSubTxt = {"sub", "txt"};
constexpr std::array<std::string_view, 2> kMPL2 = {"txt", "mpl"};
constexpr std::array<std::string_view, 1> kTxt = {"txt"};
constexpr std::array<std::string_view, 2> kSAMI = {"smi", "sami"};
constexpr std::array<std::string_view, 1> kLRC = {"lrc"};
constexpr std::array<std::string_view, 1> kJSON = {"json"};
constexpr std::array<std::string_view, 3> kTTML = {"ttml", "xml", "dfxp"};
constexpr std::array<std::string_view, 1> kXML = {"xml"};
constexpr std::array<std::string_view, 1> kDFXP = {"dfxp"};
constexpr std::array<std::string_view, 1> kSCC = {"scc"};
constexpr std::array<std::string_view, 1> kSTL = {"stl"};
constexpr std::array<std::string_view, 1> kSUP = {"sup"};
constexpr std::array<std::string_view, 1> kIDX = {"idx"};

// From here to kPictureLoss, the names ending in Loss fill a row's LosesFrom, while kScriptTimes
// and the names ending in To fill LosesTo. Swapping them would show the warning for the wrong
// direction of a conversion.
constexpr std::string_view kScriptLoss =
    "ASS/SSA style definitions, positioning, karaoke and drawing features may be lost. "
    "Basic bold, italic and underline are converted.";
constexpr std::string_view kScriptTimes =
    "ASS/SSA times have centisecond precision; milliseconds are rounded down.";
constexpr std::string_view kVTTLoss =
    "WebVTT cue identifiers, positioning, regions and CSS will be lost.";
constexpr std::string_view kTTMLLoss =
    "TTML regions other than top and bottom, and styles other than italic, bold, underline "
    "and colour, may be lost.";
constexpr std::string_view kTTMLTo =
    "Only italic, bold, underline, colour and a top, middle or bottom position are written; "
    "other styling is dropped.";
constexpr std::string_view kEBUTo =
    "EBU-TT-D keeps italic, bold, underline, colour and position; times are written in "
    "milliseconds.";
constexpr std::string_view kSCCLoss =
    "Caption rows and columns other than top and bottom, and roll-up and paint-on timing, "
    "may be lost.";
constexpr std::string_view kSCCTo =
    "SCC holds 4 rows of 32 characters from the CEA-608 character set: longer lines are "
    "re-wrapped, bold is dropped, and times move to 29.97 fps frames.";
constexpr std::string_view kSTLLoss =
    "EBU-STL rows other than top and bottom, boxing and background colours may be lost.";
constexpr std::string_view kSTLTo =
    "EBU-STL times are whole frames; bold is dropped and characters outside ISO 6937 are "
    "refused.";
constexpr std::string_view kPictureLoss =
    "The pictures are read as text by OCR and written as text; check the words marked for "
    "review.";

using enum FormatFamily;
using T = TimeStyle;

// Unlike the texts above, this one and the four Loss texts after it fill LosesTo: they warn about
// converting to the format, and the LosesFrom of those rows is empty.
constexpr std::string_view kFramesLoss =
    "MicroDVD times are frames at the file's frame rate (23.976 when it has none); styling "
    "beyond italic, bold, underline and colour is lost.";
constexpr std::string_view kMPL2Loss = "MPL2 keeps tenths of a second and italics only.";
constexpr std::string_view kSubViewerLoss = "SubViewer keeps hundredths of a second and no styling.";
constexpr std::string_view kLRCLoss =
    "LRC keeps one line per cue, hundredths of a second and no styling; overlapping cues end "
    "where the next begins.";
constexpr std::string_view kSAMILoss = "SAMI keeps bold, italic, underline and font tags only.";


// The order of the command line's lists; Menu orders the page's and the dialogs'. EBU-TT-D
// and DFXP are profiles of TTML that are only written: every TTML file, whatever its
// profile, is read as "ttml" (its sniff comes first for .xml and .dfxp), and an .xml file
// that is not TTML falls to the EBU-TT-D row, which reads nothing.
// Among the formats of one extension the strictest sniff comes first.
constexpr std::array<Format, 20> kFormats = {{
    {"srt", kSRT, Blocks, T::Comma, false, true, nullptr, "blocks", "blocks", "SubRip", 1,
     kEncodings, "", ""},
    {"vtt", kVTT, Blocks, T::Dot, true, true, nullptr, "blocks", "blocks", "WebVTT", 4,
     kEncodings, kVTTLoss, ""},
    {"ass", kASS, Script, T::Centiseconds, true, true, nullptr, "script", "script",
     "Advanced SubStation Alpha", 2, kEncodings, kScriptLoss, kScriptTimes},
    {"ssa", kSSA, Script, T::Centiseconds, true, true, nullptr, "script", "script",
     "SubStation Alpha", 3, kEncodings, kScriptLoss, kScriptTimes},
    {"ttml", kTTML, Xml, T::Dot, true, true, SniffTTML, "ttml", "ttml", "TTML (IMSC 1.1 Text)", 5,
     kUTF8, kTTMLLoss, kTTMLTo},
    {"ebu-tt-d", kXML, Xml, T::Dot, true, true, nullptr, "", "ebu-tt-d", "EBU-TT-D", 6, kUTF8,
     kTTMLLoss, kEBUTo},
    {"dfxp", kDFXP, Xml, T::Dot, true, true, nullptr, "", "dfxp", "DFXP (TTML1)", 7, kUTF8,
     kTTMLLoss, kTTMLTo},
    {"scc", kSCC, Frames, T::Dot, true, true, SniffSCC, "scc", "scc", "Scenarist SCC (CEA-608)", 8,
     kASCII, kSCCLoss, kSCCTo},
    {"stl", kSTL, Binary, T::Dot, true, true, SniffSTL, "stl", "stl", "EBU-STL", 9, kUTF8,
     kSTLLoss, kSTLTo},
    // Pictures: read by OCR (ocr::Open), never written.
    {"sup", kSUP, Image, T::Comma, false, true, nullptr, "image", "", "Blu-ray PGS", 10,
     kEncodings, kPictureLoss, ""},
    // The .idx names the palette and language; its pictures are in the .sub beside it.
    {"idx", kIDX, Image, T::Comma, false, true, nullptr, "image", "", "DVD VobSub", 11,
     kEncodings, kPictureLoss, ""},
    {"sbv", kSBV, Blocks, T::Dot, false, false, nullptr, "sbv", "sbv", "YouTube SBV", 12,
     kEncodings, "", ""},
    {"vobsub", kSub, Image, T::Frames, false, true, SniffVobSub, "", "", "VobSub", 21, kEncodings, "", ""},
    {"microdvd", kSubTxt, Frames, T::Frames, false, false, SniffMicroDVD, "microdvd", "microdvd",
     "MicroDVD", 13, kEncodings, "", kFramesLoss},
    {"subviewer", kSub, Blocks, T::Centiseconds, false, false, SniffSubViewer, "subviewer",
     "subviewer", "SubViewer", 14, kEncodings, "", kSubViewerLoss},
    {"mpl2", kMPL2, Blocks, T::Centiseconds, false, false, SniffMPL2, "mpl2", "mpl2", "MPL2", 15,
     kEncodings, "", kMPL2Loss},
    {"tmplayer", kTxt, Blocks, T::Centiseconds, false, false, SniffTMPlayer, "tmplayer", "",
     "TMPlayer", 16, kEncodings, "", ""},
    {"sami", kSAMI, Blocks, T::Dot, false, false, nullptr, "sami", "sami", "SAMI", 17, kEncodings,
     "", kSAMILoss},
    {"lrc", kLRC, Blocks, T::Centiseconds, false, false, nullptr, "lrc", "lrc", "LRC lyrics", 18,
     kEncodings, "", kLRCLoss},
    {"transcript", kJSON, Blocks, T::Dot, false, false, SniffTranscript, "transcript", "",
     "Speech-to-text transcript (JSON)", 19, kEncodings, "", ""},
}};

// An unknown name gives false rather than an error, so callers need not check the name first.
bool inFamily(std::string_view name, FormatFamily family) {
  const Format* f = Find(name);
  return f != nullptr && f->Family == family;
}

// The items joined with ", " and last before the final one.
std::string joined(const std::vector<std::string>& items, std::string_view last) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    // The separator goes before each item but the first, so one item stands alone. With three
    // items and " or ", i = 1 adds ", " and i = 2, the final one, adds " or ": "a, b or c".
    if (i > 0) out += i + 1 == items.size() ? last : ", ";
    out += items[i];
  }
  return out;
}

}  // namespace

std::span<const Format> All() { return kFormats; }

std::vector<const Format*> Menu() {
  std::vector<const Format*> out;
  // The loop variable must be a reference: the address of a copy would dangle once the loop moves
  // on.
  for (const Format& f : kFormats) out.push_back(&f);
  // Sorts by the Menu number, so vtt (4) comes after ass (2) and ssa (3) although it is second in
  // the table. Being stable, the sort would leave rows with equal numbers in table order.
  std::ranges::stable_sort(out, {}, [](const Format* f) { return f->Menu; });
  return out;
}

std::vector<const Format*> Written() {
  std::vector<const Format*> out;
  for (const Format& f : kFormats) {
    // An empty Writer marks a format that is only read or detected, which leaves out sup, idx,
    // vobsub, tmplayer and transcript.
    if (!f.Writer.empty()) out.push_back(&f);
  }
  return out;
}

// The match is exact and case-sensitive: "srt" is found, "SRT" is not. Names must be unique in the
// table, since the first match wins.
const Format* Find(std::string_view name) {
  for (const Format& f : kFormats) {
    if (f.Name == name) return &f;
  }
  return nullptr;
}

// Stricter than Find: "tmplayer" has a row but no writer, so it gives nullptr here just as an
// unknown name does.
const Format* FindWritten(std::string_view name) {
  const Format* f = Find(name);
  return f != nullptr && !f->Writer.empty() ? f : nullptr;
}

// Works in up to three passes over the table: count the candidates, try their sniffs, then take
// one without a sniff. The result points into the table passed in, so that table must outlive it.
const Format* Detect(std::span<const Format> table, std::string_view extension,
                     std::string_view head) {
  const Format* only = nullptr;
  size_t candidates = 0;
  for (const Format& f : table) {
    if (!Reads(f, extension)) continue;
    // Remembers only the first candidate; the later ones merely raise the count.
    if (candidates++ == 0) only = &f;
  }
  // With no candidate this returns nullptr, and with one it returns that row even if its sniff
  // would refuse the bytes: a .json file is always the transcript row here.
  if (candidates <= 1) return only;
  // Callers may pass more than kSniffBytes; cutting here keeps the sniffs to the length they are
  // promised.
  head = head.substr(0, std::min(head.size(), kSniffBytes));
  for (const Format& f : table) {
    if (f.Sniffer != nullptr && Reads(f, extension) && f.Sniffer(head)) return &f;
  }
  // Runs only after every sniff has refused. An .xml file that SniffTTML refuses ends up at
  // ebu-tt-d, the one .xml row without a sniff.
  for (const Format& f : table) {
    if (f.Sniffer == nullptr && Reads(f, extension)) return &f;
  }
  // Reached when all candidates have sniffs and none accepts, as with a .txt file of plain notes.
  return nullptr;
}

const Format* Detect(std::string_view extension, std::string_view head) {
  return Detect(kFormats, extension, head);
}

// Compares the extension as given, so the caller must lower its case and strip the dot first:
// "SRT" and ".srt" match no row.
bool Reads(const Format& f, std::string_view extension) {
  return std::ranges::find(f.Extensions, extension) != f.Extensions.end();
}

bool Claimed(std::string_view extension) {
  return std::ranges::any_of(kFormats, [&](const Format& f) { return Reads(f, extension); });
}

// The Claimed test is needed because none_of is also true when no row reads the extension; without
// it unknown files would be taken. One row with a sniff is enough to refuse: .xml gives false
// because of ttml, though ebu-tt-d has none.
bool TakenByName(std::string_view extension) {
  return Claimed(extension) && std::ranges::none_of(kFormats, [&](const Format& f) {
           return f.Sniffer != nullptr && Reads(f, extension);
         });
}

// Differs from Detect in two ways: a lone candidate must still pass its sniff, so a .json file
// needs "segments", and there is no fallback to a row without one. For .srt it is therefore always
// false, and TakenByName has to be asked as well.
bool Sniffed(std::string_view extension, std::string_view head) {
  head = head.substr(0, std::min(head.size(), kSniffBytes));
  return std::ranges::any_of(kFormats, [&](const Format& f) {
    return f.Sniffer != nullptr && Reads(f, extension) && f.Sniffer(head);
  });
}

bool IsScript(std::string_view name) { return inFamily(name, Script); }
// Goes by the row's family, so besides srt and vtt it is true for sbv, subviewer, mpl2, tmplayer,
// sami, lrc and transcript.
bool IsBlocks(std::string_view name) { return inFamily(name, Blocks); }

TimeStyle TimeOf(std::string_view name) {
  const Format* f = Find(name);
  // The fallback is the style of the srt row, so an unknown name is timed like SubRip.
  return f == nullptr ? T::Comma : f->Time;
}

std::string_view FamilyName(FormatFamily f) {
  // Indexed by the enum's value, so the names must stay in the order FormatFamily declares them,
  // and a new family needs a name here and a larger array size. The lookup has no bounds check.
  // The returned view points at a literal and outlives the call.
  constexpr std::array<std::string_view, 7> kNames = {"blocks", "script", "xml",  "binary",
                                                      "frames", "image",  "track"};
  return kNames[static_cast<size_t>(f)];
}

std::string_view TimeStyleName(TimeStyle t) {
  // Follows the order of TimeStyle in the same way: Centiseconds has value 2 and gives
  // "centiseconds".
  constexpr std::array<std::string_view, 4> kNames = {"comma", "dot", "centiseconds", "frames"};
  return kNames[static_cast<size_t>(t)];
}

// The full list covers every row, because the shorter lists kUTF8 and kASCII hold only names that
// are also in it.
std::span<const std::string_view> OutputEncodings() { return kEncodings; }

// The spelling must match the list exactly, so "utf-8" is refused. The answer depends on the row:
// scc takes Windows-1252, ttml does not.
bool Encodes(const Format& f, std::string_view encoding) {
  return std::ranges::find(f.Encodings, encoding) != f.Encodings.end();
}

std::string Spelled(std::string_view prefix, std::string_view last) {
  std::vector<std::string> items;
  for (const Format& f : kFormats) {
    for (std::string_view e : f.Extensions) {
      std::string item = std::string(prefix) + std::string(e);
      // Several rows can share an extension: .sub is in three of them. Only its first appearance
      // is kept, which also fixes its place in the list.
      if (std::ranges::find(items, item) == items.end()) items.push_back(std::move(item));
    }
  }
  return joined(items, last);
}

std::string SpelledWritten(std::string_view last) {
  std::vector<std::string> items;
  // No check for duplicates is needed, since each row has its own name.
  for (const Format* f : Written()) items.emplace_back(f->Name);
  return joined(items, last);
}

std::string SpelledEncodings(std::string_view last) {
  // joined takes a vector of strings, so the constant views are copied into one first.
  return joined(std::vector<std::string>(kEncodings.begin(), kEncodings.end()), last);
}

}  // namespace lumora::format
