#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <new>

#include "media/module/module.h"

namespace lumora::media {
namespace {

struct Module {
  decltype(&lumora_media_analyze) analyze = nullptr;
  decltype(&lumora_media_list_tracks) list = nullptr;
  decltype(&lumora_media_read_tracks) read = nullptr;
  decltype(&lumora_media_remux) remux = nullptr;
  decltype(&lumora_media_shots) shots = nullptr;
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

template <class Entry>
bool find(void* handle, const char* name, Entry& into) {
  into = reinterpret_cast<Entry>(::dlsym(handle, name));
  return into != nullptr;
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
    if (!find(handle, "lumora_media_analyze", m.analyze) ||
        !find(handle, "lumora_media_list_tracks", m.list) ||
        !find(handle, "lumora_media_read_tracks", m.read) ||
        !find(handle, "lumora_media_remux", m.remux) ||
        !find(handle, "lumora_media_shots", m.shots)) {
      m = Module{};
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
  if (module().analyze == nullptr) return Fail(path + ": media support is missing: " + module().error);
  Result<Analysis> out = Fail("");
  if (module().analyze(&path, &options, &out) != 0) throw std::bad_alloc();
  return out;
}

std::vector<float> SpeechFrames(const Analysis& a) { return a.Speech; }

Result<shots::Cuts> DetectShots(const std::string& path, const ShotOptions& options) {
  if (module().shots == nullptr) return Fail(path + ": media support is missing: " + module().error);
  Result<shots::Cuts> out = Fail("");
  if (module().shots(&path, &options, &out) != 0) throw std::bad_alloc();
  return out;
}

Result<Container> ListTracks(const std::string& path, const TrackOptions& options) {
  if (module().list == nullptr) return Fail(path + ": media support is missing: " + module().error);
  Result<Container> out = Fail("");
  if (module().list(&path, &options, &out) != 0) throw std::bad_alloc();
  return out;
}

Result<std::vector<TrackData>> ReadTracks(const std::string& path, const std::vector<int>& indexes,
                                          const TrackOptions& options) {
  if (module().read == nullptr) return Fail(path + ": media support is missing: " + module().error);
  Result<std::vector<TrackData>> out = Fail("");
  if (module().read(&path, &indexes, &options, &out) != 0) throw std::bad_alloc();
  return out;
}

Result<void> Remux(const std::string& path, int fd, const std::string& label,
                   const std::vector<TrackData>& replacements, const TrackOptions& options) {
  if (module().remux == nullptr) return Fail(path + ": media support is missing: " + module().error);
  Result<void> out = Fail("");
  if (module().remux(&path, fd, &label, &replacements, &options, &out) != 0) throw std::bad_alloc();
  return out;
}

}  // namespace lumora::media
