// A settings file, whatever its bytes: read as the service reads it (loaded over the
// defaults, then validated); settings that pass are written and read back unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace settings = lumora::settings;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto json = lumora::text::ParseJSON(text);
  if (!json) return 0;
  auto s = settings::FromJSON(*json, settings::Defaults());
  if (!s || !settings::Validate(*s)) return 0;
  auto again = lumora::text::ParseJSON(settings::Encode(*s));
  auto back = again ? settings::FromJSON(*again, settings::Zero()) : s;
  if (!again || !back || !(*back == *s)) {
    std::fprintf(stderr, "settings did not read back: %s\n", settings::Encode(*s).c_str());
    std::abort();
  }
  return 0;
}
