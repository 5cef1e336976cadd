#include "app/records.h"

#include <algorithm>
#include <charconv>

namespace lumora::app {

text::Json ToJSON(const Summary& s) {
  text::Json j = text::Json::object();
  j["path"] = s.Path;
  j["name"] = s.Name;
  j["format"] = s.Format;
  j["encoding"] = s.Encoding;
  j["count"] = s.Count;
  j["first"] = s.First;
  j["last"] = s.Last;
  j["duration"] = s.Duration;
  j["issues"] = s.Issues;
  j["dirty"] = s.Dirty;
  j["output"] = s.Output;
  return j;
}

namespace {

// A string as JSON: printable ASCII other than quote and backslash stands for itself, as the
// writer of Dump would write it; anything else goes through that writer.
void appendString(std::string& out, std::string_view s) {
  const bool plain = std::all_of(s.begin(), s.end(), [](char c) {
    return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
  });
  if (!plain) {
    out += text::Dump(text::Json(s));
    return;
  }
  out += '"';
  out += s;
  out += '"';
}

void appendMember(std::string& out, std::string_view key, int64_t v) {
  out += key;
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
  out.append(digits, end);
}

void appendMember(std::string& out, std::string_view key, std::string_view v) {
  out += key;
  appendString(out, v);
}

}  // namespace

std::string QueueText(const std::vector<Summary>& rows) {
  std::string out;
  out.reserve(rows.size() * 256 + 2);
  out += '[';
  for (const Summary& s : rows) {
    if (out.size() > 1) out += ',';
    appendMember(out, "{\"path\":", s.Path);
    appendMember(out, ",\"name\":", s.Name);
    appendMember(out, ",\"format\":", s.Format);
    appendMember(out, ",\"encoding\":", s.Encoding);
    appendMember(out, ",\"count\":", s.Count);
    appendMember(out, ",\"first\":", s.First);
    appendMember(out, ",\"last\":", s.Last);
    appendMember(out, ",\"duration\":", s.Duration);
    appendMember(out, ",\"issues\":", s.Issues);
    out += s.Dirty ? ",\"dirty\":true" : ",\"dirty\":false";
    appendMember(out, ",\"output\":", s.Output);
    out += '}';
  }
  out += ']';
  return out;
}

text::Json ToJSON(const View& v) {
  text::Json j = text::Json::object();
  j["doc"] = model::ToJSON(v.Doc);
  j["report"] = model::ToJSON(v.Report);
  j["target"] = v.Target;
  j["canUndo"] = v.CanUndo;
  j["canRedo"] = v.CanRedo;
  j["total"] = v.Total;
  return j;
}

text::Json ToJSON(const CueRange& r) {
  text::Json cues = text::Json::array();
  for (const CueSpan& c : r.Cues) {
    text::Json j = text::Json::object();
    j["number"] = c.Number;
    j["start"] = c.Start;
    j["end"] = c.End;
    j["text"] = c.Text;
    j["hasIssues"] = c.HasIssues;
    cues.push_back(std::move(j));
  }
  text::Json j = text::Json::object();
  j["cues"] = std::move(cues);
  j["more"] = r.More;
  return j;
}

std::string ViewText(const View& v, std::string_view reportText) {
  text::Json rest = text::Json::object();
  rest["target"] = v.Target;
  rest["canUndo"] = v.CanUndo;
  rest["canRedo"] = v.CanRedo;
  rest["total"] = v.Total;
  std::string tail = text::Dump(rest);  // {"target":…,"total":…}
  std::string doc = text::Dump(model::ToJSON(v.Doc));
  std::string out;
  out.reserve(doc.size() + reportText.size() + tail.size() + 20);
  out += "{\"doc\":";
  out += doc;
  out += ",\"report\":";
  out += reportText;
  out += ',';
  out.append(tail, 1);
  return out;
}

text::Json ToJSON(const Page& p) {
  text::Json j = ToJSON(p.view);
  j.erase("report");
  j["issues"] = p.Issues;
  j["stamp"] = p.Stamp;
  return j;
}

text::Json ToJSON(const IssueRun& r) {
  text::Json j = text::Json::object();
  j["report"] = model::ToJSON(r.Report);
  j["matching"] = r.Matching;
  text::Json codes = text::Json::array();
  for (const auto& [code, count] : r.Codes) {
    text::Json c = text::Json::object();
    c["code"] = code;
    c["count"] = count;
    codes.push_back(std::move(c));
  }
  j["codes"] = std::move(codes);
  j["stamp"] = r.Stamp;
  return j;
}

text::Json ToJSON(const SpellingPage& p) {
  text::Json words = text::Json::array();
  for (const Misspelt& m : p.Words) {
    text::Json w = text::Json::object();
    w["entry"] = m.Entry;
    w["word"] = m.Word;
    w["suggestions"] = m.Suggestions;
    words.push_back(std::move(w));
  }
  text::Json j = text::Json::object();
  j["words"] = std::move(words);
  j["stamp"] = p.Stamp;
  return j;
}

text::Json ToJSON(const Progress& p) {
  text::Json j = text::Json::object();
  j["kind"] = p.Kind;
  j["current"] = p.Current;
  j["done"] = p.Done;
  j["total"] = p.Total;
  j["error"] = p.Error;
  if (!p.Warning.empty()) j["warning"] = p.Warning;
  j["finished"] = p.Finished;
  j["cancelled"] = p.Cancelled;
  return j;
}

text::Json ToJSON(const Preview& p) {
  text::Json j = text::Json::object();
  j["changed"] = p.Changed;
  j["matches"] = p.Matches;
  j["examples"] = model::ToJSON(p.Examples);
  text::Json warnings = text::Json::array();
  for (const std::string& w : p.Warnings) warnings.push_back(w);
  j["warnings"] = std::move(warnings);
  if (p.Sync) j["sync"] = ToJSON(*p.Sync);
  return j;
}

text::Json ToJSON(const SyncFound& s) {
  const sync::Alignment& a = s.Found;
  text::Json splits = text::Json::array();
  for (const sync::Split& split : a.map.splits) {
    splits.push_back(text::Json{{"start", split.start}, {"offset", split.offset}});
  }
  text::Json j = text::Json::object();
  j["reference"] = s.Reference;
  j["scale"] = a.map.scale;
  j["offset"] = a.map.offset;
  j["splits"] = std::move(splits);
  j["confidence"] = a.confidence;
  j["matched"] = a.matched;
  j["chance"] = a.chance;
  j["reliable"] = a.reliable;
  return j;
}

}  // namespace lumora::app
