// Alignment: the map from subtitle time to media time that best lines up a document's cues
// with a reference speech track.
//   Align(cues, speech, options)    the map, its confidence and a verdict, or an error
//   AlignToCues(cues, ref, options) the same against another subtitle's cues already in time
//   Rasterise(intervals)            a speech track from cue intervals (the reference above)
//   Intervals(doc)                  a document's timed cues, in the form Align takes
//   MapTime(map, t), ApplyMap(doc, map)
// A speech track holds one value in 0..1 per 10 ms frame (a probability of speech, or a hard
// 0/1); frame i covers [10i, 10i + 10) ms of media time; there is no speech outside it.
// The map is media = t * scale + offset, where the offset may jump at split points (breaks
// inserted or removed): modes offset, linear (common frame-rate ratios exactly, then a fine
// search) and auto (linear, then splits, each paid for by a penalty so a clean file stays
// whole). Pure functions of their arguments; thread-safe.
//
//   auto found = sync::Align(sync::Intervals(doc), track, {});
//   if (found && found->reliable) sync::ApplyMap(doc, found->map);
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/model.h"
#include "text/error.h"

namespace lumora::sync {

inline constexpr int64_t kFrameMs = 10;
// Fewer timed cues than this cannot be aligned: the chance peaks of a search over minutes of
// offsets would be as high as the true one.
inline constexpr size_t kMinCues = 20;

// A cue's time span in milliseconds, start <= end.
struct Interval {
  int64_t start = 0;
  int64_t end = 0;
  bool operator==(const Interval&) const = default;
};

// From subtitle time `start` on (up to the next split) the map's offset is `offset`.
struct Split {
  int64_t start = 0;
  double offset = 0;
  bool operator==(const Split&) const = default;
};

struct Map {
  double scale = 1;
  double offset = 0;          // ms, before the first split
  std::vector<Split> splits;  // ascending start
  bool operator==(const Map&) const = default;
};

enum class Mode { Offset, Linear, Auto };

struct Options {
  Mode mode = Mode::Auto;
  int64_t maxOffset = 600'000;  // ms searched either way of subtitle time
  int maxSplits = 4;            // auto only
  // Cost of one split when choosing the map, in standard deviations of the score over
  // offsets, and what each split takes off the confidence.
  double splitPenalty = 3;
  double splitConfidence = 2;
  // The verdict: reliable when confidence >= minConfidence, and matched is at least
  // minMatched and beats chance by minLift.
  double minConfidence = 10;
  double minMatched = 0.3;
  double minLift = 0.25;
};

struct Alignment {
  Map map;
  // The map's score (speech under the cues, less the split penalties) in standard deviations
  // above the mean score of one offset over the whole search range at the map's scale.
  double confidence = 0;
  double matched = 0;  // share of cues whose mapped span is mostly speech
  double chance = 0;   // the same share, averaged over the offsets of the search range
  bool reliable = false;
};

// Fails when there are fewer than kMinCues intervals with end > start; when the reference
// has no speech (under 1% of its frames); when it is under half as long as the cues' span or
// the cues run so far past its end that no offset in range reaches it ("much shorter");
// and when maxOffset is outside 1 s..1 h or maxSplits outside 0..16. Intervals need not be
// sorted; empty ones and those starting before 0 are ignored.
Result<Alignment> Align(std::span<const Interval> cues, std::span<const float> speech,
                        const Options& options);
Result<Alignment> AlignToCues(std::span<const Interval> cues, std::span<const Interval> reference,
                              const Options& options);

// One frame per 10 ms up to the last end; each frame is the share of it covered by any cue.
std::vector<float> Rasterise(std::span<const Interval> intervals);

// The entries that are not Invalid and end after they start, in document order.
std::vector<Interval> Intervals(const model::Document& doc);

// Media time of subtitle time t.
double MapTime(const Map& map, double t);

// Moves every entry by the map, with the offset in force at its start (so a cue is never
// torn across a split). All-or-nothing with the same checks and rounding as Linear.
Result<void> ApplyMap(model::Document& doc, const Map& map);

}  // namespace lumora::sync
