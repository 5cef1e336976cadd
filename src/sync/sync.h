// Timing correction: every cue of a document moved by one linear map of its times.
//   Linear(doc, scale, offset)   t -> t * scale + offset
//   TwoPoint(doc, a, b, c, d)    the line through (a, b) and (c, d): a -> b, c -> d
//   FPS(doc, from, to)           t -> t * from / to
// Each moves the entries of a Span, by default every entry; the others stay as they are.
// All-or-nothing: on failure the document is untouched. Only Start and End change; order,
// numbering, other fields and parse issues stay. Pure functions of their arguments;
// thread-safe on distinct documents.
#pragma once

#include <cstddef>
#include <limits>

#include "model/model.h"
#include "text/error.h"

namespace lumora::sync {

// Latest time a correction may produce: 1,000,000,000 seconds in milliseconds.
inline constexpr double kMaxTime = 1e12;

// The entries a correction moves: 0-based positions First to Last, both included; a Last past
// the document's end stops at its end. Messages still name the entry's place in the document.
struct Span {
  size_t First = 0;
  size_t Last = std::numeric_limits<size_t>::max();
};

// Requires a finite scale > 0 and a finite offset. Refuses an entry marked Invalid and any
// new time outside [0, kMaxTime] (tested before rounding); rounds halves away from zero.
Result<void> Linear(model::Document& doc, double scale, double offset, Span span = {});
// Requires a < c and b < d.
Result<void> TwoPoint(model::Document& doc, double a, double b, double c, double d,
                      Span span = {});
// Requires from > 0 and to > 0.
Result<void> FPS(model::Document& doc, double from, double to, Span span = {});

}  // namespace lumora::sync
