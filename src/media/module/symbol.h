// An entry point of the media module (module.h) by name, for the loaders of the readers
// that live in it besides media::Analyze (pictures, OCR). The module is found where
// loader.cpp finds it and loaded once; nullptr with *error set when it or the name is missing.
#pragma once

#include <string>

namespace lumora::media {

void* ModuleSymbol(const char* name, std::string* error);

}  // namespace lumora::media
