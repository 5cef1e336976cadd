// Timing correction: every cue of a document moved by one linear map of its times.
//   Linear(doc, scale, offset)   t -> t * scale + offset
//   TwoPoint(doc, a, b, c, d)    the line through (a, b) and (c, d): a -> b, c -> d
//   FPS(doc, from, to)           t -> t * from / to
// All-or-nothing: on failure the document is untouched. Only Start and End change; order,
// numbering, other fields and parse issues stay. Pure functions of their arguments;
// thread-safe on distinct documents.
#pragma once

#include "model/model.h"
#include "text/error.h"

namespace lumora::sync {

// Latest time a correction may produce: 1,000,000,000 seconds in milliseconds.
inline constexpr double kMaxTime = 1e12;

// Requires a finite scale > 0 and a finite offset. Refuses an entry marked Invalid and any
// new time outside [0, kMaxTime] (tested before rounding); rounds halves away from zero.
Result<void> Linear(model::Document& doc, double scale, double offset);
// Requires a < c and b < d.
Result<void> TwoPoint(model::Document& doc, double a, double b, double c, double d);
// Requires from > 0 and to > 0.
Result<void> FPS(model::Document& doc, double from, double to);

}  // namespace lumora::sync
