// The problems the readers record, as data: code, severity and message of each, and
// whether it concerns the whole file (entry 0) or the block being read (cues so far + 1).
// Internal to the parser.
#pragma once

#include <string_view>

#include "model/model.h"

namespace lumora::parser {

enum class Problem {
  BOM,
  Encoding,
  EncodingAssumed,  // detail: the code page, then ". Verify text before saving."
  LineEndings,
  UnrecognizedBlock,
  InvalidTimestamp,
  MultipleEventFormats,
  EventFormatNeedsText,
  MalformedDialogue,
  InvalidDialogueTimestamp,
  InvalidTimeExpression,
  NoEndTime,
  ExternalResource,
  UnsupportedParameter,
  UnknownCode,
  BadParity,
  UnreadableLine,
  STLNotice,
  InvalidTimeCode,
  SAMILanguages,     // detail: the class read, then "; not read: " and the others
};

// Appends the issue for p; detail, when given, is appended to the fixed message.
void addIssue(model::Document& doc, Problem p, std::string_view detail = {});
// addIssue for a block the reader could not use, keeping its text and first line.
void addBlock(model::Document& doc, Problem p, int64_t line, std::string_view text,
              std::string_view detail = {});

}  // namespace lumora::parser
