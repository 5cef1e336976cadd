#include "hosts/cli/service.h"

#include "settings/settings.h"

namespace lumora::cli {

Service::Service(app::Shell& shell, bool deferScans) {
  app_.startup(app::Context{&shell, root_.get_token(), deferScans});
}

Service::~Service() { Stop(); }

std::expected<text::Json, app::CallError> Service::Call(std::string_view method,
                                                        const text::Json& params) {
  return app::Call(app_, method, params);
}

std::expected<std::string, app::CallError> Service::CallText(std::string_view method,
                                                            const text::Json& params) {
  return app::CallText(app_, method, params);
}

Result<text::Json> Service::Do(std::string_view method, const text::Json& params) {
  auto r = Call(method, params);
  if (!r) return Fail(r.error().message);
  return std::move(*r);
}

Result<void> Service::UseSettings(const text::Json& j) {
  auto s = settings::FromJSON(j, settings::Zero());
  if (!s) return std::unexpected(s.error());
  return app_.UseSettings(*s);
}

text::Json Service::Wait() { return app_.Wait(); }

text::Json Service::Stop() {
  (void)Call("Cancel", text::Json::array());
  return app_.Wait();
}

}  // namespace lumora::cli
