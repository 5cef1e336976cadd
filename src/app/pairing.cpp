#include "app/pairing.h"
#include "app/tracks.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <regex>
#include <vector>

#include "app/walk.h"
#include "output/files.h"
#include "parser/parser.h"

namespace lumora::app {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 22> kMediaExtensions = {
    "mkv", "mp4", "m4v", "mov", "avi", "webm", "wmv", "mpg", "mpeg", "ts",  "m2ts",
    "mts", "flv", "mka", "mp3", "m4a", "aac",  "opus", "ogg", "oga",  "flac", "wav"};

bool isFlag(const std::string& part) {
  // The whole part must match, in upper or lower case. hi counts as a flag here, so LanguageTag
  // never returns it.
  static const std::regex flag(R"(forced|sdh|hi|cc)", std::regex::icase);
  return std::regex_match(part, flag);
}

bool isTag(const std::string& part) {
  static const std::regex language(R"([a-z]{2,3}(-[a-z0-9]{2,4})?)", std::regex::icase);
  return isFlag(part) || std::regex_match(part, language);
}

// The names a paired media file may have without its extension: the subtitle's own, then
// with one more trailing tag dropped each time.
std::vector<std::string> baseNames(const fs::path& subtitle) {
  std::vector<std::string> out{subtitle.stem().string()};
  for (;;) {
    const std::string& last = out.back();
    size_t dot = last.rfind('.');
    // Film.en.forced gives Film.en.forced, Film.en and Film. A dot at position 0 ends the loop, so
    // stripping never leaves an empty name.
    if (dot == std::string::npos || dot == 0 || !isTag(last.substr(dot + 1))) return out;
    out.push_back(last.substr(0, dot));
  }
}

}  // namespace

std::string LanguageTag(std::string_view subtitle) {
  const std::vector<std::string> names = baseNames(fs::path(subtitle));
  // Each name after the first lost one tag: the text after its own length and a dot.
  for (size_t i = 1; i < names.size(); ++i) {
    // For Film.en.forced, forced is skipped as a flag and en is returned.
    const std::string tag = names[i - 1].substr(names[i].size() + 1);
    if (!isFlag(tag)) return tag;
  }
  return "";
}

bool IsMediaName(std::string_view path) {
  std::string ext = parser::Extension(path);
  return std::ranges::find(kMediaExtensions, ext) != kMediaExtensions.end();
}

std::vector<std::string> MediaPatterns() {
  std::vector<std::string> out;
  for (std::string_view ext : kMediaExtensions) out.push_back("*." + std::string(ext));
  return out;
}

bool IsSubtitleName(std::string_view path) { return supported(path); }

Result<std::string> PairMedia(const std::string& subtitle, const std::string& folder) {
  // A track inside a video file is paired with that video: its own audio.
  if (auto track = TrackOfKey(subtitle)) return track->container;
  const fs::path sub(subtitle);
  const std::vector<std::string> names = baseNames(sub);
  std::vector<std::string> found;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    std::error_code kind;
    if (!e.is_regular_file(kind) || !IsMediaName(e.path().string())) continue;
    if (std::ranges::find(names, e.path().stem().string()) != names.end()) {
      found.push_back(e.path().string());
    }
  }
  if (ec) return Fail("cannot list " + folder + ": " + ec.message());
  const std::string name = sub.filename().string();
  if (found.empty()) return Fail("no media file for " + name + " in " + folder);
  if (found.size() > 1) {
    std::ranges::sort(found);
    std::string list;
    for (const std::string& f : found) list += (list.empty() ? "" : ", ") + fs::path(f).filename().string();
    return Fail("several media files for " + name + " in " + folder + ": " + list);
  }
  return found.front();
}

Result<std::string> SyncReference(const std::string& subtitle, const std::string& media) {
  std::string folder = media;
  std::error_code ec;  // a path that cannot be examined is taken as a file: reading it says why
  if (media.empty()) folder = fs::path(subtitle).parent_path().string();
  else if (!fs::is_directory(media, ec)) return output::AbsPath(media);
  // A bare name such as a.srt has an empty parent path, which here means the current folder.
  if (folder.empty()) folder = ".";
  return PairMedia(subtitle, folder);
}

}  // namespace lumora::app
