#include "repair/apply.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "format/format.h"
#include "model/follow.h"
#include "profile/profile.h"
#include "repair/fix.h"
#include "repair/replace.h"
#include "repair/tools.h"
#include "sync/sync.h"
#include "text/format.h"

namespace lumora::repair {
namespace {

using Lines = Result<std::vector<std::string>>;

// The one log line of a step that succeeded, or its error.
Lines line(const Result<void>& done, std::string text) {
  if (!done) return std::unexpected(done.error());
  return std::vector<std::string>{std::move(text)};
}

// The profile the delivery switches of op use: none, or the one it names; fails for an
// unknown name, and for a switch that needs a profile when op names none.
Result<profile::ProfilePtr> profileOf(const Operation& op) {
  profile::ProfilePtr p;
  if (!op.Profile.empty()) {
    auto known = profile::Known(op.Profile);
    if (!known) return std::unexpected(known.error());
    p = *known;
  }
  for (const Switch& s : Switches()) {
    if (p == nullptr && s.NeedsProfile && op.Repair.*s.Field) {
      return Fail("repair " + text::Quote(s.Key) +
                  " needs a delivery profile (choose one: " +
                  profile::Names() + ")");
    }
  }
  return p;
}

Lines repairStep(model::Document& doc, const Operation& op) {
  auto p = profileOf(op);
  if (!p) return std::unexpected(p.error());
  return Fix(doc, op.Repair, p->get());
}

Lines offsetStep(model::Document& doc, const Operation& op) {
  return line(sync::Linear(doc, 1, op.Offset), "Offset " + text::FormatFloat(op.Offset) + " ms");
}

Lines resyncStep(model::Document& doc, const Operation& op) {
  return line(sync::TwoPoint(doc, op.A, op.B, op.C, op.D), "Two-point timing correction");
}

Lines fpsStep(model::Document& doc, const Operation& op) {
  return line(sync::FPS(doc, op.From, op.To),
              "FPS " + text::FormatFloat(op.From) + " \u2192 " + text::FormatFloat(op.To));
}

Lines replaceStep(model::Document& doc, const Operation& op) {
  auto n = Replace(doc, true, op);
  if (!n) return std::unexpected(n.error());
  return std::vector<std::string>{"Replaced " + text::Itoa(*n) + " matches"};
}

Lines textStep(model::Document& doc, const Operation& op) {
  return line(Text(doc, op), "Text tool: " + op.Tool);
}

Lines convertStep(model::Document&, const Operation& op) {
  if (format::FindWritten(op.Format) == nullptr) return Fail("unsupported target format");
  return std::vector<std::string>{"Export format: " + op.Format};
}

struct Kind {
  std::string_view name;
  Lines (*step)(model::Document&, const Operation&);
  bool allOrNothing;  // the step itself leaves the document as it was when it fails
};

constexpr std::array<Kind, 7> kKinds = {{
    {"repair", repairStep, true},
    {"offset", offsetStep, false},
    {"resync", resyncStep, false},
    {"fps", fpsStep, false},
    {"replace", replaceStep, true},
    {"text", textStep, true},
    {"convert", convertStep, true},
}};

const Kind* find(const Operation& op) {
  for (const Kind& k : kKinds) {
    if (k.name == op.Kind) return &k;
  }
  return nullptr;
}

}  // namespace

namespace {

// A step, with the reader's findings kept on their cues when it removes or moves entries.
Lines run(const Kind& kind, model::Document& doc, const Operation& op) {
  std::vector<int64_t> before;
  const bool follow = std::ranges::any_of(doc.ParseIssues, [](const model::Issue& i) { return i.Entry > 0; });
  if (follow) before = model::EntryLines(doc);
  auto lines = kind.step(doc, op);
  if (lines && follow) model::FollowEntries(before, doc);
  return lines;
}

}  // namespace

Lines ApplyToScratch(model::Document& doc, const Operation& op) {
  const Kind* kind = find(op);
  if (!kind) return Fail("unknown operation " + text::Quote(op.Kind));
  return run(*kind, doc, op);
}

bool ChangesDocument(const Operation& op) { return op.Kind != "convert"; }

Lines Apply(model::Document& doc, const Operation& op) {
  const Kind* kind = find(op);
  if (!kind) return Fail("unknown operation " + text::Quote(op.Kind));
  if (kind->allOrNothing) return run(*kind, doc, op);
  // The other steps work on a copy, which replaces the document only when they succeeded.
  model::Document work = doc;
  auto lines = run(*kind, work, op);
  if (lines) doc = std::move(work);
  return lines;
}

}  // namespace lumora::repair
