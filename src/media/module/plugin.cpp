#include <new>

#include "media/module/module.h"

extern "C" __attribute__((visibility("default"))) int lumora_media_analyze(
    const std::string* path, const lumora::media::Options* options,
    lumora::Result<lumora::media::Analysis>* out) noexcept {
  try {
    *out = lumora::media::Analyze(*path, *options);
    return 0;
  } catch (const std::bad_alloc&) {
    return 1;
  }
}

extern "C" __attribute__((visibility("default"))) int lumora_media_shots(
    const std::string* path, const lumora::media::ShotOptions* options,
    lumora::Result<lumora::shots::Cuts>* out) noexcept {
  try {
    *out = lumora::media::DetectShots(*path, *options);
    return 0;
  } catch (const std::bad_alloc&) {
    return 1;
  }
}
