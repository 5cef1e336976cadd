// Internal steps of Encode. Each appends one part of the output text (line ends are single
// line feeds) or fails with the message Encode returns.
#pragma once

#include <string>
#include <string_view>

#include "model/model.h"
#include "text/error.h"

namespace lumora::convert {

bool isScript(std::string_view format);  // "ass" | "ssa"

// The WebVTT frame or nothing (srt), then every cue as a numbered or identified block.
Result<void> writeBlocks(std::string& out, std::string_view target, const model::Document& doc);

// The ASS/SSA script: header (the document's own or the default), Format line, one Dialogue
// line per cue, then the rest of the document's script.
Result<void> writeScript(std::string& out, std::string_view target, const model::Document& doc);

}  // namespace lumora::convert
