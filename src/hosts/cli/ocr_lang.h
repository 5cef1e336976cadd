// The --ocr-lang option of the commands that read files: the language picture subtitles
// (.sup) are read in by OCR, over the track's own.
#pragma once

#include <string>

#include "hosts/cli/args.h"
#include "text/error.h"

namespace lumora::cli {

inline constexpr OptionSpec kOcrLangOption = {
    "ocr-lang", "LANG",
    "read picture subtitles (.sup, .idx) in LANG (eng, fra, deu, ... or en, fr, de, ...) instead of "
    "their own language (default: theirs, else English)"};

// The engine's name of --ocr-lang's language, "" without the option. Fails for a language
// with no installed OCR data: "no OCR data for LANG (installed: eng, fra, ...)".
Result<std::string> ReadOcrLanguage(const Args& args);

}  // namespace lumora::cli
