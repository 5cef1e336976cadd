// Keyframe files written in each format (see shots.h).
#include <cmath>
#include <cstdio>

#include "shots/shots.h"
#include "text/format.h"

namespace lumora::shots {
namespace {

std::string frameList(const Cuts& c) {
  std::string out;
  for (const Change& ch : c.Changes) out += text::Itoa(ch.Frame) + "\n";
  return out;
}

std::string aegisub(const Cuts& c) {
  // Its readers take the key frames with the film's start among them.
  return "# keyframe format v1\nfps " + text::FormatFloat(c.Rate) + "\n0\n" + frameList(c);
}

std::string xvid(const Cuts& c) {
  std::string out = "# XviD 2pass stat file (written by Lumora: key frames at shot changes)\n\n";
  size_t next = 0;
  for (int64_t f = 0; f < c.Frames; ++f) {
    const bool key = f == 0 || (next < c.Changes.size() && c.Changes[next].Frame == f);
    if (next < c.Changes.size() && c.Changes[next].Frame == f) ++next;
    out += key ? "i 0 0 0 0 0 0\n" : "p 0 0 0 0 0 0\n";
  }
  return out;
}

// Non-drop-frame "HH:MM:SS:FF" at the nominal rate.
std::string timecode(int64_t frames, int nominal) {
  char buf[64];
  const int64_t s = frames / nominal;
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60),
                static_cast<long long>(frames % nominal));
  return buf;
}

std::string edl(const Cuts& c) {
  const int nominal = std::max(1, static_cast<int>(std::lround(c.Rate)));
  std::string out = "TITLE: shot changes\nFCM: NON-DROP FRAME\n\n";
  std::vector<int64_t> starts{0};
  for (const Change& ch : c.Changes) starts.push_back(ch.Frame);
  const int64_t end = c.Frames > starts.back() ? c.Frames : starts.back() + 1;
  for (size_t i = 0; i < starts.size(); ++i) {
    const int64_t from = starts[i], to = i + 1 < starts.size() ? starts[i + 1] : end;
    char num[8];
    std::snprintf(num, sizeof num, "%03zu", (i + 1) % 1000);
    const std::string in = timecode(from, nominal), out_ = timecode(to, nominal);
    out += std::string(num) + "  AX       V     C        " + in + " " + out_ + " " + in + " " +
           out_ + "\n";
  }
  return out;
}

}  // namespace

std::string WriteKeyframes(const Cuts& cuts, Format format) {
  switch (format) {
    case Format::kPlain: return frameList(cuts);
    case Format::kAegisub: return aegisub(cuts);
    case Format::kXvid: return xvid(cuts);
    case Format::kEDL: return edl(cuts);
  }
  return {};
}

}  // namespace lumora::shots
