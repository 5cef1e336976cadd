#include "hosts/cli/service.h"


namespace lumora::cli {

Service::Service(app::Shell& shell, Imports imports) {
  app::Context ctx{&shell, root_.get_token(), imports.deferScans};
  ctx.importDigests = imports.digests;
  ctx.readHints = imports.hints;
  ctx.ocrLanguage = imports.ocrLanguage;
  app_.Startup(ctx);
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

text::Json Service::Wait() { return app_.Wait(); }

text::Json Service::Stop() {
  app_.Cancel();
  return app_.Wait();
}

}  // namespace lumora::cli
