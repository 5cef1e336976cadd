// Keyframe files: reading the four formats and writing them (see shots.h).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "shots/shots.h"
#include "text/format.h"

namespace lumora::shots {
namespace {

constexpr std::string_view kAegisubHeader = "# keyframe format v1";
constexpr std::string_view kXvidHeader = "# XviD 2pass stat file";

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  size_t from = 0;
  while (from <= text.size()) {
    size_t nl = text.find('\n', from);
    if (nl == std::string_view::npos) nl = text.size();
    out.push_back(trim(text.substr(from, nl - from)));
    from = nl + 1;
  }
  return out;
}

std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

template <class T>
std::optional<T> number(std::string_view s) {
  T v{};
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

Error lineError(size_t i, std::string_view why) {
  return Error{"line " + text::Itoa(static_cast<int64_t>(i) + 1) + ": " + std::string(why)};
}

// Changes from frames (sorted, frame 0 and repeats dropped), timed at rate.
Cuts fromFrames(std::vector<int64_t> frames, double rate) {
  std::sort(frames.begin(), frames.end());
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
  Cuts c{rate, false, 0, {}};
  for (int64_t f : frames) {
    if (f > 0) c.Changes.push_back({f, FrameMs(f, rate)});
  }
  return c;
}

// "H:MM:SS.mmm", "M:SS.mmm", "S.mmm" or "Ss": milliseconds.
std::optional<int64_t> timeOf(std::string_view s) {
  if (!s.empty() && s.back() == 's') s.remove_suffix(1);
  double total = 0;
  for (;;) {
    size_t colon = s.find(':');
    auto part = number<double>(s.substr(0, colon));
    if (!part || *part < 0) return std::nullopt;
    total = total * 60 + *part;
    if (colon == std::string_view::npos) break;
    s.remove_prefix(colon + 1);
  }
  return std::llround(total * 1000);
}

Result<Cuts> readPlain(const std::vector<std::string_view>& ls, double rate) {
  std::vector<int64_t> frames;
  for (size_t i = 0; i < ls.size(); ++i) {
    std::string_view l = ls[i];
    if (l.empty() || l.front() == '#') continue;
    if (auto f = number<int64_t>(l)) {
      if (*f < 0) return std::unexpected(lineError(i, "a negative frame number"));
      frames.push_back(*f);
    } else if (auto ms = timeOf(l)) {
      frames.push_back(NearestFrame(*ms, rate));
    } else {
      return std::unexpected(lineError(i, "not a frame number or a time: " + text::Quote(l)));
    }
  }
  return fromFrames(std::move(frames), rate);
}

Result<Cuts> readAegisub(const std::vector<std::string_view>& ls, double rate) {
  std::vector<int64_t> frames;
  for (size_t i = 1; i < ls.size(); ++i) {
    std::string_view l = ls[i];
    if (l.empty() || l.front() == '#') continue;
    if (l.starts_with("fps ")) {
      auto fps = number<double>(trim(l.substr(4)));
      if (!fps || *fps < 0) return std::unexpected(lineError(i, "a bad frame rate"));
      if (*fps > 0) rate = *fps;
      continue;
    }
    auto f = number<int64_t>(l);
    if (!f || *f < 0) return std::unexpected(lineError(i, "not a frame number: " + text::Quote(l)));
    frames.push_back(*f);
  }
  return fromFrames(std::move(frames), rate);
}

Result<Cuts> readXvid(const std::vector<std::string_view>& ls, double rate) {
  std::vector<int64_t> frames;
  int64_t frame = 0;
  for (size_t i = 0; i < ls.size(); ++i) {
    std::string_view l = ls[i];
    if (l.empty() || l.front() == '#') continue;
    const char type = l.front();
    if (type == 'i') frames.push_back(frame);
    if (type == 'i' || type == 'p' || type == 'b' || type == 's') ++frame;
  }
  Cuts c = fromFrames(std::move(frames), rate);
  c.Frames = frame;
  return c;
}

// A time code "HH:MM:SS:FF" (";" or "." before FF for drop frame) as a frame count at the
// nominal rate (24 for 23.976, 30 for 29.97).
std::optional<int64_t> timecode(std::string_view s, int nominal, bool drop) {
  if (s.size() != 11) return std::nullopt;
  auto h = number<int64_t>(s.substr(0, 2)), m = number<int64_t>(s.substr(3, 2));
  auto sec = number<int64_t>(s.substr(6, 2)), f = number<int64_t>(s.substr(9, 2));
  if (!h || !m || !sec || !f || s[2] != ':' || s[5] != ':') return std::nullopt;
  drop = drop || s[8] == ';' || s[8] == '.';
  const int64_t minutes = *h * 60 + *m;
  int64_t frames = (minutes * 60 + *sec) * nominal + *f;
  if (drop) frames -= 2 * (minutes - minutes / 10) * (nominal / 30);
  return frames;
}

Result<Cuts> readEDL(const std::vector<std::string_view>& ls, double rate) {
  const int nominal = std::max(1, static_cast<int>(std::lround(rate)));
  bool drop = false;
  std::vector<int64_t> ins;
  for (size_t i = 0; i < ls.size(); ++i) {
    std::string_view l = ls[i];
    if (l.starts_with("FCM:")) drop = l.find("NON") == std::string_view::npos;
    auto w = words(l);
    if (w.size() < 6 || !number<int64_t>(w[0])) continue;  // titles, comments, notes
    auto recordIn = timecode(w[w.size() - 2], nominal, drop);
    if (!recordIn) return std::unexpected(lineError(i, "a bad record time code"));
    ins.push_back(*recordIn);
  }
  if (ins.empty()) return fromFrames({}, rate);
  const int64_t first = *std::min_element(ins.begin(), ins.end());
  for (int64_t& f : ins) f -= first;
  return fromFrames(std::move(ins), rate);
}

bool looksLikeEDL(const std::vector<std::string_view>& ls) {
  for (std::string_view l : ls) {
    if (l.empty()) continue;
    return l.starts_with("TITLE:") || l.starts_with("FCM:");
  }
  return false;
}

}  // namespace

Result<Format> FormatNamed(std::string_view name) {
  if (name == "plain") return Format::kPlain;
  if (name == "aegisub") return Format::kAegisub;
  if (name == "xvid") return Format::kXvid;
  if (name == "edl") return Format::kEDL;
  return Fail("unknown keyframe format " + text::Quote(name) + " (plain, aegisub, xvid, edl)");
}

Result<Cuts> ReadKeyframes(std::string_view text, double rate) {
  if (rate <= 0) return Fail("keyframe file: no frame rate to read it at");
  const auto ls = lines(text);
  if (!ls.empty() && ls.front().starts_with(kAegisubHeader)) return readAegisub(ls, rate);
  if (!ls.empty() && ls.front().starts_with(kXvidHeader)) return readXvid(ls, rate);
  if (looksLikeEDL(ls)) return readEDL(ls, rate);
  return readPlain(ls, rate);
}

}  // namespace lumora::shots
