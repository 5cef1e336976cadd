// The user's profiles file, whatever its bytes: read as the service reads it; a list that
// reads is written and read back unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "profile/store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace profile = lumora::profile;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto list = profile::ParseFile(bytes);
  if (!list) return 0;
  const std::string written = profile::EncodeFile(*list);
  auto back = profile::ParseFile(written);
  if (!back || *back != *list) {
    std::fprintf(stderr, "user profiles did not read back: %s\n", written.c_str());
    std::abort();
  }
  return 0;
}
