#include <new>

#include "media/module/symbol.h"
#include "ocr/module/module.h"

namespace lumora::ocr {

parser::Parsed Open(const std::string& path, const Options& options) {
  static const auto [open, error] = [] {
    std::string e;
    void* f = media::ModuleSymbol("lumora_ocr_open", &e);
    return std::pair{reinterpret_cast<decltype(&lumora_ocr_open)>(f), e};
  }();
  parser::Parsed out;
  if (open == nullptr) {
    out.error = Error{path + ": picture support is missing: " + error};
    return out;
  }
  if (open(&path, &options, &out) != 0) throw std::bad_alloc();
  return out;
}

}  // namespace lumora::ocr
