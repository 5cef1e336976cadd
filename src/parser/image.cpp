// The text reader of picture formats: none (see readers.h).
#include "parser/readers.h"

namespace lumora::parser {

void parseImage(model::Document&, std::string_view) {}

}  // namespace lumora::parser
