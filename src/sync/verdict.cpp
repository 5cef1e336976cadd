#include "sync/verdict.h"

#include <cmath>

#include "text/format.h"

namespace lumora::sync {
namespace {

// Shares are compared with this much slack, so that 0.7 - 0.45 (0.2499999... in binary)
// clears a lift of 0.25 as its printed figures say it does.
constexpr double kSlack = 1e-9;

// A percentage rounded away from the threshold's side: a share of 0.4996, refused against
// 0.5, shows as 49%, never 50%. The margin (a tenth of the decision's slack) absorbs binary
// noise in shares such as 0.29 without crossing a threshold.
std::string percent(double share, bool up) {
  double p = 100 * share;
  return text::FormatRounded(up ? std::ceil(p - 10 * kSlack) : std::floor(p + 10 * kSlack), 0) +
         "%";
}

}  // namespace

bool Reliable(const Alignment& a, const Options& o) {
  return a.confidence >= o.minConfidence && a.matched >= o.minMatched - kSlack &&
         a.matched - a.chance >= o.minLift - kSlack;
}

std::string ShownConfidence(const Alignment& a, const Options& o) {
  double c = a.confidence >= o.minConfidence ? a.confidence : std::floor(a.confidence * 10) / 10;
  return text::FormatRounded(c, 1);
}

std::string Shortfall(const Alignment& a, const Options& o) {
  if (Reliable(a, o)) return "";
  std::string out = "confidence " + ShownConfidence(a, o);
  if (a.confidence < o.minConfidence) out += ", needs " + text::FormatRounded(o.minConfidence, 1);
  if (a.matched < o.minMatched) {
    out += ", " + percent(a.matched, false) + " of cues on speech, needs " +
           percent(o.minMatched, false);
  } else if (a.matched - a.chance < o.minLift) {
    // Matched rounded down and chance up keep the shown difference below the lift needed.
    out += ", " + percent(a.matched, false) + " of cues on speech against " +
           percent(a.chance, true) + " by chance, needs " +
           text::FormatRounded(100 * o.minLift, 0) + " points more";
  }
  return out;
}

}  // namespace lumora::sync
