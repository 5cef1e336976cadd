#include "format/format.h"

#include <algorithm>
#include <array>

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

constexpr std::array<std::string_view, 1> kSRT = {"srt"};
constexpr std::array<std::string_view, 1> kVTT = {"vtt"};
constexpr std::array<std::string_view, 1> kASS = {"ass"};
constexpr std::array<std::string_view, 1> kSSA = {"ssa"};
constexpr std::array<std::string_view, 1> kSBV = {"sbv"};
constexpr std::array<std::string_view, 1> kSub = {"sub"};
constexpr std::array<std::string_view, 2> kSubTxt = {"sub", "txt"};
constexpr std::array<std::string_view, 2> kMPL2 = {"txt", "mpl"};
constexpr std::array<std::string_view, 1> kTxt = {"txt"};
constexpr std::array<std::string_view, 2> kSAMI = {"smi", "sami"};
constexpr std::array<std::string_view, 1> kLRC = {"lrc"};
constexpr std::array<std::string_view, 1> kJSON = {"json"};

constexpr std::string_view kScriptLoss =
    "ASS/SSA style definitions, positioning, karaoke and drawing features may be lost. "
    "Basic bold, italic and underline are converted.";
constexpr std::string_view kScriptTimes =
    "ASS/SSA times have centisecond precision; milliseconds are rounded down.";
constexpr std::string_view kVTTLoss =
    "WebVTT cue identifiers, positioning, regions and CSS will be lost.";

using enum FormatFamily;
using T = TimeStyle;

constexpr std::string_view kFramesLoss =
    "MicroDVD times are frames at the file's frame rate (23.976 when it has none); styling "
    "beyond italic, bold, underline and colour is lost.";
constexpr std::string_view kMPL2Loss = "MPL2 keeps tenths of a second and italics only.";
constexpr std::string_view kSubViewerLoss = "SubViewer keeps hundredths of a second and no styling.";
constexpr std::string_view kLRCLoss =
    "LRC keeps one line per cue, hundredths of a second and no styling; overlapping cues end "
    "where the next begins.";
constexpr std::string_view kSAMILoss = "SAMI keeps bold, italic, underline and font tags only.";

// The order of the command line's lists and of the sniffs (the strictest first among the
// formats of one extension); Menu orders the page's and the dialogs'.
constexpr std::array<Format, 13> kFormats = {{
    {"srt", kSRT, Blocks, T::Comma, false, true, nullptr, "blocks", "blocks", "SubRip", 1,
     kEncodings, "", ""},
    {"vtt", kVTT, Blocks, T::Dot, true, true, nullptr, "blocks", "blocks", "WebVTT", 4,
     kEncodings, kVTTLoss, ""},
    {"ass", kASS, Script, T::Centiseconds, true, true, nullptr, "script", "script",
     "Advanced SubStation Alpha", 2, kEncodings, kScriptLoss, kScriptTimes},
    {"ssa", kSSA, Script, T::Centiseconds, true, true, nullptr, "script", "script",
     "SubStation Alpha", 3, kEncodings, kScriptLoss, kScriptTimes},
    {"sbv", kSBV, Blocks, T::Dot, false, false, nullptr, "sbv", "sbv", "YouTube SBV", 5,
     kEncodings, "", ""},
    {"vobsub", kSub, Image, T::Frames, false, true, SniffVobSub, "", "", "VobSub", 14, kEncodings, "", ""},
    {"microdvd", kSubTxt, Frames, T::Frames, false, false, SniffMicroDVD, "microdvd", "microdvd",
     "MicroDVD", 6, kEncodings, "", kFramesLoss},
    {"subviewer", kSub, Blocks, T::Centiseconds, false, false, SniffSubViewer, "subviewer",
     "subviewer", "SubViewer", 7, kEncodings, "", kSubViewerLoss},
    {"mpl2", kMPL2, Blocks, T::Centiseconds, false, false, SniffMPL2, "mpl2", "mpl2", "MPL2", 8,
     kEncodings, "", kMPL2Loss},
    {"tmplayer", kTxt, Blocks, T::Centiseconds, false, false, SniffTMPlayer, "tmplayer", "",
     "TMPlayer", 9, kEncodings, "", ""},
    {"sami", kSAMI, Blocks, T::Dot, false, false, nullptr, "sami", "sami", "SAMI", 10, kEncodings,
     "", kSAMILoss},
    {"lrc", kLRC, Blocks, T::Centiseconds, false, false, nullptr, "lrc", "lrc", "LRC lyrics", 11,
     kEncodings, "", kLRCLoss},
    {"transcript", kJSON, Blocks, T::Dot, false, false, SniffTranscript, "transcript", "",
     "Speech-to-text transcript (JSON)", 12, kEncodings, "", ""},
}};

bool inFamily(std::string_view name, FormatFamily family) {
  const Format* f = Find(name);
  return f != nullptr && f->Family == family;
}

// The items joined with ", " and last before the final one.
std::string joined(const std::vector<std::string>& items, std::string_view last) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += i + 1 == items.size() ? last : ", ";
    out += items[i];
  }
  return out;
}

}  // namespace

std::span<const Format> All() { return kFormats; }

std::vector<const Format*> Menu() {
  std::vector<const Format*> out;
  for (const Format& f : kFormats) out.push_back(&f);
  std::ranges::stable_sort(out, {}, [](const Format* f) { return f->Menu; });
  return out;
}

std::vector<const Format*> Written() {
  std::vector<const Format*> out;
  for (const Format& f : kFormats) {
    if (!f.Writer.empty()) out.push_back(&f);
  }
  return out;
}

const Format* Find(std::string_view name) {
  for (const Format& f : kFormats) {
    if (f.Name == name) return &f;
  }
  return nullptr;
}

const Format* FindWritten(std::string_view name) {
  const Format* f = Find(name);
  return f != nullptr && !f->Writer.empty() ? f : nullptr;
}

const Format* Detect(std::span<const Format> table, std::string_view extension,
                     std::string_view head) {
  const Format* only = nullptr;
  size_t candidates = 0;
  for (const Format& f : table) {
    if (!Reads(f, extension)) continue;
    if (candidates++ == 0) only = &f;
  }
  if (candidates <= 1) return only;
  head = head.substr(0, std::min(head.size(), kSniffBytes));
  for (const Format& f : table) {
    if (f.Sniffer != nullptr && Reads(f, extension) && f.Sniffer(head)) return &f;
  }
  for (const Format& f : table) {
    if (f.Sniffer == nullptr && Reads(f, extension)) return &f;
  }
  return nullptr;
}

const Format* Detect(std::string_view extension, std::string_view head) {
  return Detect(kFormats, extension, head);
}

bool Reads(const Format& f, std::string_view extension) {
  return std::ranges::find(f.Extensions, extension) != f.Extensions.end();
}

bool Claimed(std::string_view extension) {
  return std::ranges::any_of(kFormats, [&](const Format& f) { return Reads(f, extension); });
}

bool TakenByName(std::string_view extension) {
  return Claimed(extension) && std::ranges::none_of(kFormats, [&](const Format& f) {
           return f.Sniffer != nullptr && Reads(f, extension);
         });
}

bool Sniffed(std::string_view extension, std::string_view head) {
  head = head.substr(0, std::min(head.size(), kSniffBytes));
  return std::ranges::any_of(kFormats, [&](const Format& f) {
    return f.Sniffer != nullptr && Reads(f, extension) && f.Sniffer(head);
  });
}

bool IsScript(std::string_view name) { return inFamily(name, Script); }
bool IsBlocks(std::string_view name) { return inFamily(name, Blocks); }

TimeStyle TimeOf(std::string_view name) {
  const Format* f = Find(name);
  return f == nullptr ? T::Comma : f->Time;
}

std::string_view FamilyName(FormatFamily f) {
  constexpr std::array<std::string_view, 7> kNames = {"blocks", "script", "xml",  "binary",
                                                      "frames", "image",  "track"};
  return kNames[static_cast<size_t>(f)];
}

std::string_view TimeStyleName(TimeStyle t) {
  constexpr std::array<std::string_view, 4> kNames = {"comma", "dot", "centiseconds", "frames"};
  return kNames[static_cast<size_t>(t)];
}

std::span<const std::string_view> OutputEncodings() { return kEncodings; }

bool Encodes(const Format& f, std::string_view encoding) {
  return std::ranges::find(f.Encodings, encoding) != f.Encodings.end();
}

std::string Spelled(std::string_view prefix, std::string_view last) {
  std::vector<std::string> items;
  for (const Format& f : kFormats) {
    for (std::string_view e : f.Extensions) {
      std::string item = std::string(prefix) + std::string(e);
      if (std::ranges::find(items, item) == items.end()) items.push_back(std::move(item));
    }
  }
  return joined(items, last);
}

std::string SpelledWritten(std::string_view last) {
  std::vector<std::string> items;
  for (const Format* f : Written()) items.emplace_back(f->Name);
  return joined(items, last);
}

std::string SpelledEncodings(std::string_view last) {
  return joined(std::vector<std::string>(kEncodings.begin(), kEncodings.end()), last);
}

}  // namespace lumora::format
