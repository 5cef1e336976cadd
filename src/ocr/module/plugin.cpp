#include <new>

#include "ocr/module/module.h"

extern "C" __attribute__((visibility("default"))) int lumora_ocr_open(
    const std::string* path, const lumora::ocr::Options* options,
    lumora::parser::Parsed* out) noexcept {
  try {
    *out = lumora::ocr::Open(*path, *options);
    return 0;
  } catch (const std::bad_alloc&) {
    return 1;
  }
}
