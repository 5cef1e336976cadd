#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <new>

#include "media/module/subpictures_module.h"
#include "media/module/symbol.h"

namespace lumora::media {
namespace {

// The module beside the installed program, else where the build tree made it (as loader.cpp
// looks; dlopen hands back the same module when that has loaded it already).
struct Opened {
  void* handle = nullptr;
  std::string error;
};

Opened open() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::vector<std::string> places;
  if (!ec) places.push_back((self.parent_path() / LUMORA_MEDIA_MODULE_INSTALLED).string());
  places.push_back(LUMORA_MEDIA_MODULE_BUILT);
  for (const std::string& place : places) {
    if (::access(place.c_str(), F_OK) != 0) continue;
    void* handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return {nullptr, ::dlerror()};
    return {handle, ""};
  }
  return {nullptr, "lumora-media.so not found"};
}

}  // namespace

void* ModuleSymbol(const char* name, std::string* error) {
  static const Opened module = open();  // once, thread-safe
  if (module.handle == nullptr) {
    *error = module.error;
    return nullptr;
  }
  void* entry = ::dlsym(module.handle, name);
  if (entry == nullptr) *error = std::string("no entry point ") + name;
  return entry;
}

Result<Subpictures> ReadSubpictures(const std::string& path, int streamIndex) {
  static const auto [read, error] = [] {
    std::string e;
    void* f = ModuleSymbol("lumora_media_subpictures", &e);
    return std::pair{reinterpret_cast<decltype(&lumora_media_subpictures)>(f), e};
  }();
  if (read == nullptr) return Fail(path + ": media support is missing: " + error);
  Result<Subpictures> out = Fail("");
  if (read(&path, streamIndex, &out) != 0) throw std::bad_alloc();
  return out;
}

}  // namespace lumora::media
