#include "report/report.h"

#include <string>
#include <string_view>

#include "report/formats.h"

namespace lumora::report {

Result<std::string> Encode(const std::vector<model::Report>& reports, std::string_view format) {
  if (format == "json") return encodeJSON(reports);
  if (format == "csv") return encodeCSV(reports);
  return Fail("unsupported report format");
}

}  // namespace lumora::report
