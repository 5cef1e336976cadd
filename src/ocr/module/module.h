// ocr::Open inside the media module (src/media/module/module.h), so that a program that
// must start fast loads Tesseract and its libraries only when it reads a picture file:
//   plugin.cpp  the entry point lumora_ocr_open in lumora-media.so
//   loader.cpp  ocr::Open for the program, through that entry point
// A program links lumora_ocr_loader instead of lumora_ocr when its LUMORA_MEDIA_MODULE
// property is on; the language functions (languages.cpp) need no engine and are in both.
#pragma once

#include <string>

#include "ocr/ocr.h"

// Sets *out to ocr::Open(*path, *options). Returns 0, or 1 when memory ran out.
extern "C" int lumora_ocr_open(const std::string* path, const lumora::ocr::Options* options,
                               lumora::parser::Parsed* out) noexcept;
