// How tracks are named to people and in file names.
#include <utility>

#include "tracks/tracks.h"

namespace lumora::tracks {

std::string CodecLabel(std::string_view codec) {
  static constexpr std::pair<std::string_view, std::string_view> kLabels[] = {
      {"subrip", "SubRip"},          {"srt", "SubRip"},        {"text", "plain text"},
      {"ass", "ASS"},                {"ssa", "SSA"},           {"webvtt", "WebVTT"},
      {"mov_text", "mov_text"},      {"ttml", "TTML"},         {"hdmv_pgs_subtitle", "PGS"},
      {"dvd_subtitle", "VobSub"},    {"dvb_subtitle", "DVB"},  {"dvb_teletext", "DVB teletext"},
      {"xsub", "XSUB"},
  };
  for (const auto& [name, label] : kLabels) {
    if (name == codec) return std::string(label);
  }
  return std::string(codec);
}

std::string Describe(const media::Track& t) {
  std::string out = std::to_string(t.Index) + ":";
  std::string sep = " ";
  auto add = [&](std::string_view word) {
    out.append(sep).append(word);
    sep = ", ";
  };
  if (!t.Language.empty()) add(t.Language);
  if (t.Default) add("default");
  if (t.Forced) add("forced");
  if (t.HearingImpaired) add("SDH");
  add(CodecLabel(t.Codec));
  if (!t.Title.empty()) add("\"" + t.Title + "\"");
  return out;
}

// The language goes into a file name, so only a plain tag is taken ("eng", "pt-BR"): a
// container could hold anything there, "/" or ".." included.
bool plainTag(std::string_view s) {
  if (s.empty() || s.size() > 16) return false;
  for (char c : s) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::string NameTags(const media::Track& t) {
  std::string out;
  if (plainTag(t.Language)) out += "." + t.Language;
  if (t.Forced) out += ".forced";
  if (t.HearingImpaired) out += ".sdh";
  return out;
}

}  // namespace lumora::tracks
