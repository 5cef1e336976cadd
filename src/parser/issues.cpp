#include "parser/issues.h"

#include <array>
#include <string>

namespace lumora::parser {
namespace {

struct Rule {
  Problem problem;
  bool fileLevel;
  std::string_view code;
  std::string_view severity;
  std::string_view message;
};

constexpr std::array kRules = {
    Rule{Problem::BOM, true, "bom", "warning", "UTF-8 BOM present"},
    Rule{Problem::Encoding, true, "encoding", "warning",
         "Invalid UTF-8; decoded as Windows-1252. Verify text before saving."},
    Rule{Problem::EncodingAssumed, true, "encoding", "warning", "Invalid UTF-8; decoded as "},
    Rule{Problem::LineEndings, true, "line_endings", "warning",
         "Inconsistent or legacy line endings"},
    Rule{Problem::UnrecognizedBlock, false, "malformed", "error", "Unrecognized block: "},
    Rule{Problem::InvalidTimestamp, false, "timestamp", "error", "Invalid timestamp: "},
    Rule{Problem::MultipleEventFormats, false, "malformed", "error",
         "Multiple ASS event formats are unsupported; correct the source before export"},
    Rule{Problem::EventFormatNeedsText, false, "malformed", "error",
         "ASS Format requires Start, End and Text as its final field"},
    Rule{Problem::MalformedDialogue, false, "malformed", "error", "Malformed Dialogue event"},
    Rule{Problem::InvalidDialogueTimestamp, false, "timestamp", "error",
         "Invalid Dialogue timestamp"},
    Rule{Problem::InvalidTimeExpression, false, "timestamp", "error", "Invalid time expression: "},
    Rule{Problem::NoEndTime, false, "timestamp", "error", "Cue has no end time: "},
    Rule{Problem::ExternalResource, true, "unsupported", "warning",
         "External resource not fetched: "},
    Rule{Problem::UnsupportedParameter, true, "unsupported", "warning", "Parameter ignored: "},
    Rule{Problem::UnknownCode, false, "unsupported", "warning", "Unknown code ignored: "},
    Rule{Problem::BadParity, false, "parity", "warning", "Parity error, byte ignored: "},
    Rule{Problem::UnreadableLine, false, "malformed", "error", "Unreadable line: "},
    Rule{Problem::STLNotice, true, "stl", "warning", ""},
    Rule{Problem::InvalidTimeCode, false, "timestamp", "error", "Invalid time code: "},
    Rule{Problem::SAMILanguages, true, "languages", "warning",
         "Several languages in the file; read the class "},
};

// The table is indexed by Problem.
constexpr bool rulesInOrder() {
  for (size_t i = 0; i < kRules.size(); ++i) {
    if (static_cast<size_t>(kRules[i].problem) != i) return false;
  }
  return true;
}
static_assert(rulesInOrder());

}  // namespace

void addIssue(model::Document& doc, Problem p, std::string_view detail) {
  const Rule& r = kRules[static_cast<size_t>(p)];
  model::Label message = detail.empty() ? model::Label::Static(r.message)
                                         : model::Label(std::string(r.message) + std::string(detail));
  int64_t entry = r.fileLevel ? 0 : static_cast<int64_t>(doc.Entries.size()) + 1;
  doc.ParseIssues.push_back(model::Issue{model::Label::Static(r.code), entry, std::move(message),
                                         model::Label::Static(r.severity)});
}

void addBlock(model::Document& doc, Problem p, int64_t line, std::string_view text,
              std::string_view detail) {
  addIssue(doc, p, detail);
  doc.Blocks.push_back(model::Block{line, std::string(text)});
}

}  // namespace lumora::parser
