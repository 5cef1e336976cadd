// The JSON report file.
#include <string>

#include "report/formats.h"
#include "text/json.h"

namespace lumora::report {
namespace {

using text::Json;

// "<", ">" and "&" only occur inside strings here (keys are plain words), so escaping them in
// the serialised text escapes exactly the string contents.
std::string escapeMarkup(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '<': out += "\\u003c"; break;
      case '>': out += "\\u003e"; break;
      case '&': out += "\\u0026"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string encodeJSON(const std::vector<model::Report>& reports) {
  Json all = Json::array();
  // The same record the page receives for a file's report.
  for (const model::Report& r : reports) all.push_back(model::ToJSON(r));
  return escapeMarkup(text::Dump(all, 2));
}

}  // namespace lumora::report
