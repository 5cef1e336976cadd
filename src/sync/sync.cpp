#include "sync/sync.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sync/retime.h"
#include "text/format.h"

namespace lumora::sync {
namespace {

// t * scale + offset with two separate roundings; this file is built without
// floating-point contraction, so no fused multiply-add can merge them.
double mapTime(int64_t t, double scale, double offset) {
  double scaled = static_cast<double>(t) * scale;
  return scaled + offset;
}

bool inRange(double t) { return t >= 0 && t <= kMaxTime; }

std::string entryMessage(size_t pos, std::string_view rest) {
  return "entry " + text::Itoa(static_cast<int64_t>(pos) + 1) + std::string(rest);
}

}  // namespace

Result<void> Retime(model::Document& doc, const EntryTimes& timesOf, Span span) {
  // Every new time is computed and checked before any entry is touched.
  const size_t end = span.Last >= doc.Entries.size() ? doc.Entries.size() : span.Last + 1;
  const size_t first = std::min(span.First, end);
  std::vector<std::pair<int64_t, int64_t>> times;
  times.reserve(end - first);
  for (size_t i = first; i < end; ++i) {
    const model::Entry& e = doc.Entries[i];
    if (e.Invalid) return Fail(entryMessage(i, " has an invalid timestamp"));
    auto [s, end] = timesOf(e);
    if (!inRange(s) || !inRange(end)) {
      return Fail(
          entryMessage(i, " would move outside 0\u20131,000,000,000 seconds; no changes applied"));
    }
    times.emplace_back(static_cast<int64_t>(std::round(s)), static_cast<int64_t>(std::round(end)));
  }
  for (size_t i = 0; i < times.size(); ++i) {
    doc.Entries[first + i].Start = times[i].first;
    doc.Entries[first + i].End = times[i].second;
  }
  return {};
}

Result<void> Linear(model::Document& doc, double scale, double offset, Span span) {
  if (!std::isfinite(scale) || !(scale > 0) || !std::isfinite(offset)) {
    return Fail("timing correction must be finite and forward-moving");
  }
  return Retime(doc, [&](const model::Entry& e) {
    return std::pair{mapTime(e.Start, scale, offset), mapTime(e.End, scale, offset)};
  }, span);
}

Result<void> TwoPoint(model::Document& doc, double a, double b, double c, double d, Span span) {
  // Written as >= so that a NaN passes here and is refused by Linear as not finite.
  if (a >= c || b >= d) {
    return Fail("second reference times must follow the first references");
  }
  double scale = (d - b) / (c - a);
  double shift = a * scale;
  return Linear(doc, scale, b - shift, span);
}

Result<void> FPS(model::Document& doc, double from, double to, Span span) {
  if (from <= 0 || to <= 0) return Fail("FPS values must be positive");
  return Linear(doc, from / to, 0, span);
}

}  // namespace lumora::sync
