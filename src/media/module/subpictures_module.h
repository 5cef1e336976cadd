// media::ReadSubpictures through the media module (module.h): the program's loader finds
// the module where loader.cpp does and calls this entry point, which sets *out to
// media::ReadSubpictures(*path, stream). Returns 0, or 1 when memory ran out.
#pragma once

#include <string>

#include "media/subpictures.h"

extern "C" int lumora_media_subpictures(const std::string* path, int stream,
                                        lumora::Result<lumora::media::Subpictures>* out) noexcept;
