#include "hosts/cli/ocr_lang.h"

#include <algorithm>

#include "ocr/engine.h"

namespace lumora::cli {

Result<std::string> ReadOcrLanguage(const Args& args) {
  if (!args.Has("ocr-lang")) return "";
  std::string asked = args.Last("ocr-lang");
  std::string name = ocr::LanguageName(asked);
  if (name.empty()) name = asked;
  std::vector<std::string> have = ocr::InstalledLanguages();
  if (std::ranges::find(have, name) != have.end()) return name;
  return Fail("no OCR data for " + asked + " (installed: " + ocr::JoinedLanguages() + ")");
}

}  // namespace lumora::cli
