// EBU-STL output (EBU Tech 3264): a GSI block, then one TTI block per subtitle, with
// extension blocks where its text needs more than one block's 112 bytes. Teletext level 1
// (display standard 1) at 25 frames a second unless told otherwise; text in ISO 6937.
//
// Each cue's lines are boxed teletext rows joined by CR/LF codes, italics and underline as
// their EBU codes, colours as teletext alpha colours; rows at the bottom (row 22 up), or at
// the top for {\an7}-{\an9}, justified from {\anN}'s column. Read from an EBU-STL file, a
// cue keeps its vertical position, justification and double height, and the document its
// GSI fields; the counts, frame rate and first time code are always those of what is
// written. Internal to convert.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "convert/writer.h"
#include "model/model.h"
#include "text/error.h"

namespace lumora::convert {

struct STLOptions {
  std::string frameRate = "25";  // "25" (STL25.01) or "30" (STL30.01)
  // GSI fields by their keys in model/stl_layout.h ("opt", "lc", "cd", ...), over those a
  // source EBU-STL file had; the computed ones (tnb, tns, tng, tcf, dfc) cannot be set.
  std::vector<std::pair<std::string, std::string>> gsi;
  std::string today;  // YYMMDD for the creation and revision dates; "" for today's (UTC)
};

Result<void> writeSTL(Chunks& out, const model::Document& doc, const STLOptions& options);

}  // namespace lumora::convert
