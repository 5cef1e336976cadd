// The format readers Parse runs, for text that has been decoded and whose lines end in "\n".
// Each appends the entries, unreadable blocks and reading issues it finds to doc.
#pragma once

#include <string_view>

#include "model/model.h"

namespace lumora::parser {

void parseBlocks(model::Document& doc, std::string_view text);  // srt, vtt
void parseASS(model::Document& doc, std::string_view text);     // ass, ssa

}  // namespace lumora::parser
