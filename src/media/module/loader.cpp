#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <new>

#include "media/module/module.h"

namespace lumora::media {
namespace {

using Entry = decltype(&lumora_media_analyze);
using ShotsEntry = decltype(&lumora_media_shots);

struct Module {
  Entry analyze = nullptr;
  ShotsEntry shots = nullptr;
  std::string error;  // why it could not be loaded
};

// Where the module is: beside the installed program (LUMORA_MEDIA_MODULE_INSTALLED, relative
// to the program's folder), else where the build tree made it.
std::vector<std::string> places() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::vector<std::string> out;
  if (!ec) out.push_back((self.parent_path() / LUMORA_MEDIA_MODULE_INSTALLED).string());
  out.push_back(LUMORA_MEDIA_MODULE_BUILT);
  return out;
}

Module load() {
  Module m;
  for (const std::string& place : places()) {
    if (::access(place.c_str(), F_OK) != 0) continue;
    void* handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      m.error = ::dlerror();
      return m;
    }
    m.analyze = reinterpret_cast<Entry>(::dlsym(handle, "lumora_media_analyze"));
    m.shots = reinterpret_cast<ShotsEntry>(::dlsym(handle, "lumora_media_shots"));
    if (m.analyze == nullptr || m.shots == nullptr) {
      m.analyze = nullptr;
      m.error = place + ": no entry point";
    }
    return m;
  }
  m.error = "lumora-media.so not found";
  return m;
}

const Module& module() {
  static const Module m = load();  // once, thread-safe
  return m;
}

}  // namespace

Result<Analysis> Analyze(const std::string& path, const Options& options, Timing*) {
  const Module& module = media::module();
  if (module.analyze == nullptr) return Fail(path + ": media support is missing: " + module.error);
  Result<Analysis> out = Fail("");
  if (module.analyze(&path, &options, &out) != 0) throw std::bad_alloc();
  return out;
}

Result<shots::Cuts> DetectShots(const std::string& path, const ShotOptions& options) {
  const Module& module = media::module();
  if (module.shots == nullptr) return Fail(path + ": media support is missing: " + module.error);
  Result<shots::Cuts> out = Fail("");
  if (module.shots(&path, &options, &out) != 0) throw std::bad_alloc();
  return out;
}

std::vector<float> SpeechFrames(const Analysis& a) { return a.Speech; }

}  // namespace lumora::media
