// The media reader as a module loaded on first use, for a program that must start in a few
// milliseconds: FFmpeg's libraries bring about 140 shared libraries with them, whose loading
// took about 50 ms of CPU time at every start of lumora-cli, media or not.
//   plugin.cpp  the module "lumora-media.so": media::Analyze behind one C entry point
//   loader.cpp  media::Analyze and media::SpeechFrames for the program: the first call
//               loads the module (dlopen) and every call goes through its entry point;
//               the same for the container calls of media/tracks.h and for DetectShots
// A program links the loader instead of lumora_media when its LUMORA_MEDIA_MODULE property
// is on (see src/app/CMakeLists.txt). The module and the program are built together from
// one tree, so the C++ types on either side are the same; memory is allocated and freed
// through the program's malloc on both sides. The loader's Analyze ignores its Timing.
#pragma once

#include <string>

#include "media/media.h"
#include "media/shots.h"
#include "media/tracks.h"

// The module's entry point: sets *out to media::Analyze(*path, *options). Returns 0, or 1
// when memory ran out (the loader throws std::bad_alloc in the program, as a call of
// Analyze itself would).
extern "C" int lumora_media_analyze(const std::string* path, const lumora::media::Options* options,
                                    lumora::Result<lumora::media::Analysis>* out) noexcept;

// The container calls (media/tracks.h), each behind an entry point of the same kind.
extern "C" int lumora_media_list_tracks(const std::string* path,
                                        const lumora::media::TrackOptions* options,
                                        lumora::Result<lumora::media::Container>* out) noexcept;
extern "C" int lumora_media_read_tracks(
    const std::string* path, const std::vector<int>* indexes,
    const lumora::media::TrackOptions* options,
    lumora::Result<std::vector<lumora::media::TrackData>>* out) noexcept;
extern "C" int lumora_media_remux(const std::string* path, int fd, const std::string* label,
                                  const std::vector<lumora::media::TrackData>* replacements,
                                  const lumora::media::TrackOptions* options,
                                  lumora::Result<void>* out) noexcept;

// Shot detection (media/shots.h): sets *out to media::DetectShots(*path, *options).
extern "C" int lumora_media_shots(const std::string* path, const lumora::media::ShotOptions* options,
                                  lumora::Result<lumora::shots::Cuts>* out) noexcept;
