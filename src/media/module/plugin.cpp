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

#define LUMORA_ENTRY extern "C" __attribute__((visibility("default")))

namespace {
// Runs call, turning running out of memory into the entry points' 1.
template <class Call>
int guarded(Call&& call) noexcept {
  try {
    call();
    return 0;
  } catch (const std::bad_alloc&) {
    return 1;
  }
}
}  // namespace

LUMORA_ENTRY int lumora_media_list_tracks(const std::string* path,
                                          const lumora::media::TrackOptions* options,
                                          lumora::Result<lumora::media::Container>* out) noexcept {
  return guarded([&] { *out = lumora::media::ListTracks(*path, *options); });
}

LUMORA_ENTRY int lumora_media_read_tracks(
    const std::string* path, const std::vector<int>* indexes,
    const lumora::media::TrackOptions* options,
    lumora::Result<std::vector<lumora::media::TrackData>>* out) noexcept {
  return guarded([&] { *out = lumora::media::ReadTracks(*path, *indexes, *options); });
}

LUMORA_ENTRY int lumora_media_remux(const std::string* path, int fd, const std::string* label,
                                    const std::vector<lumora::media::TrackData>* replacements,
                                    const lumora::media::TrackOptions* options,
                                    lumora::Result<void>* out) noexcept {
  return guarded([&] { *out = lumora::media::Remux(*path, fd, *label, *replacements, *options); });
}

LUMORA_ENTRY int lumora_media_shots(const std::string* path, const lumora::media::ShotOptions* options,
                                    lumora::Result<lumora::shots::Cuts>* out) noexcept {
  return guarded([&] { *out = lumora::media::DetectShots(*path, *options); });
}
