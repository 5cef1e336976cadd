#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <new>

#include "media/module/subpictures_module.h"

namespace lumora::media {
namespace {

using Entry = decltype(&lumora_media_subpictures);

struct Loaded {
  Entry read = nullptr;
  std::string error;
};

// The module beside the installed program, else where the build tree made it (as loader.cpp
// looks; dlopen hands back the same module when that has loaded it already).
Loaded load() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::vector<std::string> places;
  if (!ec) places.push_back((self.parent_path() / LUMORA_MEDIA_MODULE_INSTALLED).string());
  places.push_back(LUMORA_MEDIA_MODULE_BUILT);
  Loaded m;
  for (const std::string& place : places) {
    if (::access(place.c_str(), F_OK) != 0) continue;
    void* handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      m.error = ::dlerror();
      return m;
    }
    m.read = reinterpret_cast<Entry>(::dlsym(handle, "lumora_media_subpictures"));
    if (m.read == nullptr) m.error = place + ": no entry point";
    return m;
  }
  m.error = "lumora-media.so not found";
  return m;
}

}  // namespace

Result<Subpictures> ReadSubpictures(const std::string& path, int streamIndex) {
  static const Loaded module = load();  // once, thread-safe
  if (module.read == nullptr) return Fail(path + ": media support is missing: " + module.error);
  Result<Subpictures> out = Fail("");
  if (module.read(&path, streamIndex, &out) != 0) throw std::bad_alloc();
  return out;
}

}  // namespace lumora::media
