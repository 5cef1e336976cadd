// The module's second entry point: media::ReadSubpictures (see subpictures_loader.cpp).
#include <new>

#include "media/module/subpictures_module.h"

extern "C" __attribute__((visibility("default"))) int lumora_media_subpictures(
    const std::string* path, int stream, lumora::Result<lumora::media::Subpictures>* out) noexcept {
  try {
    *out = lumora::media::ReadSubpictures(*path, stream);
    return 0;
  } catch (const std::bad_alloc&) {
    return 1;
  }
}
