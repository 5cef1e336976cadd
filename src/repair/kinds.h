// The operation kinds: one row per kind (Operation::Kind), in the style of the repair
// switches. Every question about a kind (can it change a document, does the service carry
// it out, does it report matches, which parameters does it read) is asked of its row, so a
// new kind is one row in apply.cpp and its step function (see docs/formats.md). The page's
// module of names lists the rows too (tools/page_names.cpp).
//
//   const repair::Kind* k = repair::FindKind(op.Kind);
//   if (k != nullptr && k->Needs == repair::Service::Media) ...   // "sync"
//
// Constant data; thread-safe.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/model.h"
#include "repair/operation.h"
#include "text/error.h"

namespace lumora::repair {

// What a kind needs beyond the document, which only the service can give.
enum class Service {
  None,   // repair::Apply carries it out on the document alone
  Media,  // a media analysis or a second file in time: the service carries it out
};

using Step = Result<std::vector<std::string>> (*)(model::Document& doc, const Operation& op);

struct Kind {
  std::string_view Name;                     // "offset"
  std::span<const std::string_view> Params;  // the keys of Operation it reads, in form order
  Step Run;            // its step; nullptr when the service carries it out (Needs)
  bool AllOrNothing;   // the step itself leaves the document as it was when it fails
  Service Needs;
  bool Changes;        // can change the document (a conversion only checks its format)
  bool SetsTarget;     // applying it sets the file's target format to its Format
  bool CountsMatches;  // its preview counts the matches it changes
  bool Ranged;         // moves only entries FirstEntry to LastEntry when either is set
};

// Every kind, in the order of Apply's description (apply.h).
std::span<const Kind> Kinds();
// The row of a kind's name, or nullptr.
const Kind* FindKind(std::string_view name);
// Whether op's kind reads the parameter of this JSON key ("profile", "maxChars", ...);
// false for an unknown kind.
bool Takes(const Operation& op, std::string_view key);
// Whether op's kind needs the service: Needs is not None (false for an unknown kind).
bool NeedsService(const Operation& op);
// The row's flags for op, false for an unknown kind.
bool SetsTarget(const Operation& op);
bool CountsMatches(const Operation& op);
bool TakesEntryRange(const Operation& op);

}  // namespace lumora::repair
