// The kinds the service carries out itself (repair::Kind::Needs is not None): a table of
// their steps by kind name, and applying one to a queued file.
#include <array>
#include <utility>

#include "app/app.h"
#include "text/format.h"

namespace lumora::app {

Result<App::Synced> App::serviceStep(const model::Document& doc, const repair::Operation& op,
                                     const std::stop_token* decode) {
  using Run = Result<Synced> (App::*)(const model::Document&, const repair::Operation&,
                                      const std::stop_token*);
  static constexpr std::array<std::pair<std::string_view, Run>, 1> kSteps = {{
      {"sync", &App::syncDocument},
  }};
  for (const auto& [kind, run] : kSteps) {
    if (kind == op.Kind) return (this->*run)(doc, op, decode);
  }
  return Fail("unknown operation " + text::Quote(op.Kind));
}

// The step works without the lock; the result is installed only on the document it was
// worked out from (worked out again from the new document when another call changed it
// meanwhile).
Result<void> App::applyServiceStep(const std::string& path, const repair::Operation& op) {
  return change(path, [&op, this](const session::DocPtr& from,
                                  const std::string& target) -> Result<session::Change> {
    auto done = serviceStep(*from, op, nullptr);
    if (!done) return std::unexpected(done.error());
    if (!done->doc) return Fail(done->refusal);
    return session::Change{from, std::move(done->doc), target, std::move(done->log)};
  });
}

}  // namespace lumora::app
