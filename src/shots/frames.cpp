// Frame arithmetic and the fit of a keyframe file to a film (see shots.h).
#include <algorithm>
#include <cmath>

#include "shots/shots.h"
#include "text/format.h"

namespace lumora::shots {

int64_t FrameMs(int64_t f, double rate) {
  return rate > 0 ? std::llround(static_cast<double>(f) * 1000.0 / rate) : 0;
}

int64_t NearestFrame(int64_t ms, double rate) {
  return std::llround(static_cast<double>(ms) * rate / 1000.0);
}

int64_t FrameAt(int64_t ms, double rate) {
  int64_t f = NearestFrame(ms, rate);
  while (f > 0 && FrameMs(f, rate) > ms) --f;
  while (FrameMs(f + 1, rate) <= ms) ++f;
  return f;
}

std::vector<int64_t> Times(const Cuts& cuts) {
  std::vector<int64_t> out;
  out.reserve(cuts.Changes.size());
  for (const Change& c : cuts.Changes) out.push_back(c.Ms);
  return out;
}

Near NearestChange(const Cuts& cuts, int64_t ms) {
  const auto& ch = cuts.Changes;
  auto it = std::lower_bound(ch.begin(), ch.end(), ms,
                             [](const Change& c, int64_t t) { return c.Ms < t; });
  const Change* best = nullptr;
  if (it != ch.end()) best = &*it;
  if (it != ch.begin() && (best == nullptr || ms - std::prev(it)->Ms < best->Ms - ms)) best = &*std::prev(it);
  if (best == nullptr) return {};
  return {best, std::llround(static_cast<double>(ms - best->Ms) * cuts.Rate / 1000.0)};
}

bool StartInZone(const Cuts& cuts, int64_t ms, int64_t zone, Near* near) {
  *near = NearestChange(cuts, ms);
  return near->change != nullptr && near->frames != 0 && std::abs(near->frames) < zone;
}

bool EndInZone(const Cuts& cuts, int64_t ms, int64_t zone, int64_t gap, Near* near) {
  *near = NearestChange(cuts, ms);
  const int64_t f = near->frames;
  return near->change != nullptr && std::abs(f) < zone && !(f >= -gap && f <= 0);
}

Result<Cuts> FitsFilm(const Cuts& cuts, const Cuts& film) {
  const auto n = static_cast<int64_t>(cuts.Changes.size());
  if (film.Frames > 0 && n >= film.Frames) {
    return Fail("keyframe file: " + text::Itoa(n) + " cuts, but the film has " +
                text::Itoa(film.Frames) + " frames");
  }
  Cuts out = film;
  out.Changes.clear();
  for (const Change& c : cuts.Changes) {
    if (film.Frames > 0 && c.Frame >= film.Frames) {
      return Fail("keyframe file: a cut at frame " + text::Itoa(c.Frame) +
                  ", but the film has " + text::Itoa(film.Frames) + " frames");
    }
    out.Changes.push_back({c.Frame, FrameMs(c.Frame, film.Rate)});
  }
  return out;
}

}  // namespace lumora::shots
