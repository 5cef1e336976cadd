// JSON forms of the model records: fixed keys in fixed order, optional keys left out when
// empty, lists always written as lists.
#include "model/model.h"

#include <type_traits>

namespace lumora::model {

namespace {

Json strings(const std::vector<std::string>& v) {
  Json a = Json::array();
  for (const auto& s : v) a.push_back(s);
  return a;
}

Json strings(const Fields& f) {
  Json a = Json::array();
  for (std::string_view s : f) a.push_back(std::string(s));
  return a;
}

}  // namespace

Json ToJSON(const Issue& i) {
  Json j = Json::object();
  EachField(i, [&](const char* key, auto value) {
    if constexpr (std::is_same_v<decltype(value), std::string_view>) j[key] = std::string(value);
    else j[key] = value;
  });
  return j;
}

Json ToJSON(const Entry& e) {
  Json j = Json::object();
  j["index"] = e.Index;
  j["start"] = e.Start;
  j["end"] = e.End;
  j["text"] = e.Text;
  if (!e.Fields.empty()) j["fields"] = strings(e.Fields);
  if (e.Invalid) j["invalid"] = true;
  return j;
}

Json ToJSON(const std::vector<Entry>& entries) {
  Json a = Json::array();
  for (const auto& e : entries) a.push_back(ToJSON(e));
  return a;
}

Json ToJSON(const std::vector<Issue>& issues) {
  Json a = Json::array();
  for (const auto& i : issues) a.push_back(ToJSON(i));
  return a;
}

Json ToJSON(const Document& d) {
  Json j = Json::object();
  j["path"] = d.Path;
  j["format"] = d.Format;
  j["encoding"] = d.Encoding;
  if (!d.OutputEncoding.empty()) j["outputEncoding"] = d.OutputEncoding;
  j["lineEnding"] = d.LineEnding;
  j["bom"] = d.BOM;
  j["entries"] = ToJSON(d.Entries);
  if (!d.Header.empty()) j["header"] = strings(d.Header);
  if (!d.EventFormat.empty()) j["eventFormat"] = strings(d.EventFormat);
  j["parseIssues"] = ToJSON(d.ParseIssues);
  return j;
}

Json ToJSON(const Report& r) {
  Json j = Json::object();
  j["path"] = r.Path;
  j["issues"] = ToJSON(r.Issues);
  j["repairs"] = strings(r.Repairs);
  j["originalCount"] = r.OriginalCount;
  j["finalCount"] = r.FinalCount;
  j["output"] = r.Output;
  if (!r.Error.empty()) j["error"] = r.Error;
  return j;
}

Result<Issue> IssueFromJSON(const Json& j) {
  auto r = text::Reader::Of(j, "issue");
  if (!r) return std::unexpected(r.error());
  Issue i;
  std::string code, message, severity;
  for (auto res : {r->Get("code", code), r->Get("entry", i.Entry), r->Get("message", message),
                   r->Get("severity", severity)}) {
    if (!res) return std::unexpected(res.error());
  }
  i.Code = code;
  i.Message = message;
  i.Severity = severity;
  return i;
}

Result<Entry> EntryFromJSON(const Json& j) {
  auto r = text::Reader::Of(j, "entry");
  if (!r) return std::unexpected(r.error());
  Entry e;
  std::vector<std::string> fields;
  for (auto res : {r->Get("index", e.Index), r->Get("start", e.Start), r->Get("end", e.End),
                   r->Get("text", e.Text), r->Get("fields", fields),
                   r->Get("invalid", e.Invalid)}) {
    if (!res) return std::unexpected(res.error());
  }
  e.Fields = Fields(fields);
  return e;
}

Result<std::vector<Entry>> EntriesFromJSON(const Json& j) {
  std::vector<Entry> out;
  if (j.is_null()) return out;
  if (!j.is_array()) return Fail("entries must be a list, not " + std::string(text::TypeName(j)));
  out.reserve(j.size());
  for (const auto& item : j) {
    auto e = EntryFromJSON(item);
    if (!e) return std::unexpected(e.error());
    out.push_back(std::move(*e));
  }
  return out;
}

Result<Document> DocumentFromJSON(const Json& j) {
  auto r = text::Reader::Of(j, "document");
  if (!r) return std::unexpected(r.error());
  Document d;
  for (auto res : {r->Get("path", d.Path), r->Get("format", d.Format),
                   r->Get("encoding", d.Encoding), r->Get("outputEncoding", d.OutputEncoding),
                   r->Get("lineEnding", d.LineEnding), r->Get("bom", d.BOM),
                   r->Get("header", d.Header), r->Get("eventFormat", d.EventFormat)}) {
    if (!res) return std::unexpected(res.error());
  }
  if (const Json* e = r->Find("entries")) {
    auto entries = EntriesFromJSON(*e);
    if (!entries) return std::unexpected(entries.error());
    d.Entries = std::move(*entries);
  }
  if (const Json* issues = r->Find("parseIssues")) {
    if (!issues->is_array()) return Fail("document: parseIssues must be a list");
    for (const auto& item : *issues) {
      auto i = IssueFromJSON(item);
      if (!i) return std::unexpected(i.error());
      d.ParseIssues.push_back(std::move(*i));
    }
  }
  return d;
}

}  // namespace lumora::model
