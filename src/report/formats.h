// The two report file formats behind Encode.
#pragma once

#include <string>
#include <vector>

#include "model/model.h"

namespace lumora::report {

std::string encodeJSON(const std::vector<model::Report>& reports);
std::string encodeCSV(const std::vector<model::Report>& reports);

// One CSV cell as written: the spreadsheet guard, then quoting when needed.
std::string csvCell(std::string_view cell, bool guard);

}  // namespace lumora::report
