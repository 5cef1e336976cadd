// The JSON report file.
#include <string>

#include "report/formats.h"
#include "text/json.h"

namespace lumora::report {
namespace {

using text::Json;

Json issueJSON(const model::Issue& i) {
  Json j = Json::object();
  j["code"] = i.Code.str();
  j["entry"] = i.Entry;
  j["message"] = i.Message.str();
  j["severity"] = i.Severity.str();
  return j;
}

Json reportJSON(const model::Report& r) {
  Json j = Json::object();
  j["path"] = r.Path;
  Json issues = Json::array();
  for (const model::Issue& i : r.Issues) issues.push_back(issueJSON(i));
  j["issues"] = std::move(issues);
  Json repairs = Json::array();
  for (const std::string& line : r.Repairs) repairs.push_back(line);
  j["repairs"] = std::move(repairs);
  j["originalCount"] = r.OriginalCount;
  j["finalCount"] = r.FinalCount;
  j["output"] = r.Output;
  if (!r.Error.empty()) j["error"] = r.Error;
  return j;
}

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
  for (const model::Report& r : reports) all.push_back(reportJSON(r));
  return escapeMarkup(text::Dump(all, 2));
}

}  // namespace lumora::report
