// Internal to the sync module: moves every entry of a document to new times, all-or-nothing.
#pragma once

#include <functional>
#include <utility>

#include "model/model.h"
#include "sync/sync.h"
#include "text/error.h"

namespace lumora::sync {

// New (start, end) of an entry, before rounding.
using EntryTimes = std::function<std::pair<double, double>(const model::Entry&)>;

// Moves the entries of span. Refuses an entry marked Invalid and any new time outside
// [0, kMaxTime] (tested before rounding); rounds halves away from zero. On failure the
// document is untouched.
Result<void> Retime(model::Document& doc, const EntryTimes& times, Span span = {});

}  // namespace lumora::sync
