// Apply: runs one Operation on a document and returns the repair-log lines that describe
// the change. The kinds and their log lines:
//   repair   Fix(doc, Repair)                 the lines of Fix, possibly none
//   offset   sync::Linear(doc, 1, Offset)     "Offset %g ms"
//   resync   sync::TwoPoint(doc, A, B, C, D)  "Two-point timing correction"
//   fps      sync::FPS(doc, From, To)         "FPS %g → %g"
//   replace  Replace(doc, true, op)           "Replaced %d matches"
//   text     Text(doc, op)                    "Text tool: <Tool>"
//   convert  checks Format; changes nothing   "Export format: <Format>"
// All-or-nothing: on failure the document is exactly as before and the error is the failing
// step's own message, or "unknown operation %q" / "unsupported target format".
// Thread-safe on distinct documents.
#pragma once

#include <string>
#include <vector>

#include "model/model.h"
#include "repair/operation.h"
#include "text/error.h"

namespace lumora::repair {

Result<std::vector<std::string>> Apply(model::Document& doc, const Operation& op);

}  // namespace lumora::repair
