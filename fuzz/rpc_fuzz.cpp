// A message read by the JSON-RPC edge, whatever its bytes: exactly one reply for a single
// request with an id (none for a notification), one array for a batch that has replies due,
// each reply valid JSON; and every argument handed to the records the page sends
// (operation, document, entries, settings, a user profile) is read without a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "model/model.h"
#include "profile/user.h"
#include "repair/operation.h"
#include "rpc/rpc.h"
#include "settings/settings.h"

namespace {

[[noreturn]] void violation(const char* what, std::string_view reply) {
  std::fprintf(stderr, "rpc edge violated: %s: %.*s\n", what, static_cast<int>(reply.size()), reply.data());
  std::abort();
}

lumora::rpc::Outcome readArguments(const lumora::rpc::Request& r) {
  for (const auto& arg : r.params) {
    (void)lumora::repair::OperationFromJSON(arg);
    (void)lumora::model::DocumentFromJSON(arg);
    (void)lumora::model::EntriesFromJSON(arg);
    if (auto p = lumora::profile::FromJSON(arg)) (void)lumora::profile::Validate(*p);
    if (auto s = lumora::settings::FromJSON(arg, lumora::settings::Zero())) {
      (void)lumora::settings::Validate(*s);
    }
  }
  return lumora::text::Dump(r.params);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  lumora::rpc::Message m = lumora::rpc::Read(text);
  auto reply = lumora::rpc::Answer(m, readArguments);
  size_t due = 0;
  for (const auto& r : m.requests) due += r.id.empty() ? 0 : 1;
  if (!reply) {
    if (due != 0) violation("no reply for a request with an id", "");
    return 0;
  }
  auto parsed = lumora::text::ParseJSON(*reply);
  if (!parsed) violation("reply is not JSON", *reply);
  size_t got = m.batch ? parsed->size() : 1;
  if (m.batch != parsed->is_array() || got != due) violation("reply count", *reply);
  return 0;
}
