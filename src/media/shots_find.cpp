// Shot detection, the deciding side: changes from the per-frame scores (see media/shots.h).
//   hard cuts  a step well above the steps around it: over the local median by eight
//              median absolute deviations (so fast motion and pans, whose steps are all
//              large, raise their own bar), over an absolute floor (so a still shot's
//              noise does not count) and alone (its neighbours under half of it: the steps
//              of a quick fade come in a row); the largest step within a few frames wins.
//   flashes    a step up whose next frame steps straight back (the frame after it looks
//              like the frame before it) is no change, nor is the step back.
//   gradual    fades and dissolves: runs of at least kRun frames of the span score
//              (histogram over kSpan frames) over a floor and over the score's median in
//              the frames a second or two away on either side, and away from hard cuts;
//              the change is the run's middle less half the span, the transition's middle.
#include <algorithm>
#include <cmath>

#include "media/shots.h"

namespace lumora::media {
namespace {

constexpr int kWindow = 15;         // frames each side for the local bar of a step
constexpr int kNear = 25, kFar = 60;  // the frames the span score is compared with
constexpr float kAbove = 2.5f;        // how far over their median a run must be
constexpr int kRun = 5;
constexpr float kStepFloor = 0.2f;
constexpr float kSpanFloor = 0.30f;
constexpr float kDeviations = 8.f;
constexpr float kFlashBack = 0.5f;  // a return closer than this share of the step is a flash
constexpr float kAlone = 0.5f;
constexpr float kRepeat = 0.03f;  // a step this small, and a quarter of the one before it,
                                   // is a repeated frame
constexpr int kApart = 4;           // hard cuts closer than this: the larger one

struct Stats {
  float median = 0, mad = 0;
};

// Median and median absolute deviation of v over [i-w, i+w], less [i-skip, i+skip].
Stats local(const std::vector<float>& v, size_t i, int w, int skip, std::vector<float>& buf) {
  buf.clear();
  const auto n = static_cast<int64_t>(v.size()), at = static_cast<int64_t>(i);
  for (int64_t j = std::max<int64_t>(1, at - w); j <= std::min(n - 1, at + w); ++j) {
    if (std::abs(j - at) > skip) buf.push_back(v[size_t(j)]);
  }
  if (buf.empty()) return {};
  auto mid = buf.begin() + long(buf.size() / 2);
  std::nth_element(buf.begin(), mid, buf.end());
  Stats s{*mid, 0};
  for (float& x : buf) x = std::abs(x - s.median);
  std::nth_element(buf.begin(), mid, buf.end());
  s.mad = *mid;
  return s;
}

bool flashAt(const ShotScores& s, size_t i) {
  const float step = s.Step[i];
  // Frame i is the flash: frame i+1 is back to frame i-1.
  if (i + 1 < s.Step.size() && s.Back[i + 1] < kFlashBack * step && s.Step[i + 1] > kFlashBack * step)
    return true;
  // Frame i is the return from a flash at i-1.
  return i >= 2 && s.Back[i] < kFlashBack * step && s.Step[i - 1] > kFlashBack * step;
}

std::vector<int64_t> hardCuts(const ShotScores& s) {
  std::vector<int64_t> out;
  std::vector<float> buf;
  for (size_t i = 1; i < s.Step.size(); ++i) {
    const float step = s.Step[i];
    if (step < kStepFloor) continue;
    const Stats st = local(s.Step, i, kWindow, 1, buf);
    if (step < st.median + kDeviations * std::max(st.mad, 0.01f) || flashAt(s, i)) continue;
    // A repeated frame (a step of next to nothing) is passed over: in a dissolve, a frame repeated
    // to fill a dropped one makes the next step twice as large, but not alone.
    const size_t n = s.Step.size();
    auto repeat = [&](size_t j, size_t k) { return s.Step[j] < kRepeat && s.Step[j] * 4 < s.Step[k]; };
    const size_t b = i >= 2 && repeat(i - 1, i - 2) ? i - 2 : i - 1;
    const size_t a = i + 2 < n && repeat(i + 1, i + 2) ? i + 2 : i + 1;
    const float before = s.Step[b], after = a < n ? s.Step[a] : 0.f;
    if (std::max(before, after) >= kAlone * step) continue;
    if (!out.empty() && int64_t(i) - out.back() < kApart) {
      if (step > s.Step[size_t(out.back())]) out.back() = int64_t(i);
      continue;
    }
    out.push_back(int64_t(i));
  }
  return out;
}

bool nearAny(const std::vector<int64_t>& cuts, int64_t f, int64_t before, int64_t after) {
  auto it = std::lower_bound(cuts.begin(), cuts.end(), f - after);
  return it != cuts.end() && *it <= f + before;
}

// The median span score of the frames kNear..kFar away from frame i on either side.
float around(const std::vector<float>& span, size_t i, std::vector<float>& buf) {
  buf.clear();
  const auto n = static_cast<int64_t>(span.size()), at = static_cast<int64_t>(i);
  for (int64_t j = std::max<int64_t>(kSpan, at - kFar); j <= std::min(n - 1, at + kFar); ++j) {
    if (std::abs(j - at) >= kNear) buf.push_back(span[size_t(j)]);
  }
  if (buf.empty()) return 0;
  auto mid = buf.begin() + long(buf.size() / 2);
  std::nth_element(buf.begin(), mid, buf.end());
  return *mid;
}

std::vector<int64_t> gradual(const ShotScores& s, const std::vector<int64_t>& hard) {
  std::vector<int64_t> out;
  std::vector<float> buf;
  const size_t n = s.Span.size();
  auto over = [&](size_t j) {
    if (s.Span[j] < kSpanFloor || nearAny(hard, int64_t(j), 0, kSpan + 1)) return false;
    return s.Span[j] >= kAbove * around(s.Span, j, buf);
  };
  size_t i = size_t(kSpan);
  while (i < n) {
    if (!over(i)) {
      ++i;
      continue;
    }
    // A fade through black dips in its middle, where both ends of the span are dark: runs
    // apart by less than the span are one transition.
    size_t end = i, last = i;
    for (size_t j = i + 1; j < n && j <= last + size_t(kSpan / 2); ++j) {
      if (over(j)) last = end = j;
    }
    const int64_t middle = (int64_t(i) + int64_t(end)) / 2 - kSpan / 2;
    if (int64_t(end - i) + 1 >= kRun && !nearAny(hard, middle, kSpan, kSpan)) out.push_back(middle);
    i = end + 1;
  }
  return out;
}

}  // namespace

std::vector<int64_t> FindChanges(const ShotScores& s) {
  std::vector<int64_t> hard = hardCuts(s);
  std::vector<int64_t> soft = gradual(s, hard);
  hard.insert(hard.end(), soft.begin(), soft.end());
  std::sort(hard.begin(), hard.end());
  return hard;
}

}  // namespace lumora::media
