#include "app/records.h"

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
