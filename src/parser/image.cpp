// The text reader of picture formats: none (see readers.h).
#include "parser/readers.h"

namespace lumora::parser {

std::optional<Error> parseImage(model::Document&, std::string_view) {
  return Error{"picture subtitles are read by OCR, not as text"};
}

}  // namespace lumora::parser
