// Small documents for the repair tests, built by hand so that each test shows its input.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/model.h"
#include "text/json.h"

namespace lumora::repair::testing {

inline model::Entry Cue(int64_t start, int64_t end, std::string text,
                        model::Fields fields = {}) {
  model::Entry e;
  e.Start = start;
  e.End = end;
  e.Text = std::move(text);
  e.Fields = std::move(fields);
  return e;
}

inline model::Entry Broken(std::string text) {
  model::Entry e = Cue(0, 0, std::move(text));
  e.Invalid = true;
  return e;
}

// A document of the given format; entries without an Index are numbered from 1.
inline model::Document Doc(std::string format, std::vector<model::Entry> entries) {
  model::Document d;
  d.SourceHash = std::string(64, 'a');
  d.Path = "/tmp/sample." + format;
  d.Format = std::move(format);
  d.Encoding = "UTF-8";
  d.LineEnding = "LF";
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].Index == 0) entries[i].Index = static_cast<int64_t>(i) + 1;
  }
  d.Entries = std::move(entries);
  return d;
}

inline model::Document Srt(std::vector<model::Entry> entries) {
  return Doc("srt", std::move(entries));
}

// The event columns of an ASS script and a Dialogue line's values for them.
inline const std::vector<std::string>& AssFormat() {
  static const std::vector<std::string> f = {"Layer",   "Start",   "End",     "Style",  "Name",
                                             "MarginL", "MarginR", "MarginV", "Effect", "Text"};
  return f;
}
inline model::Fields AssFields(const std::string& style, const std::string& text) {
  return {"0", "0:00:01.00", "0:00:02.00", style, "", "0", "0", "0", "", text};
}
inline model::Document Ass(std::vector<model::Entry> entries) {
  model::Document d = Doc("ass", std::move(entries));
  d.EventFormat = AssFormat();
  d.Header = {"[Script Info]", "ScriptType: v4.00+", "", "[Events]"};
  return d;
}

inline std::vector<std::string> Texts(const model::Document& d) {
  std::vector<std::string> out;
  for (const auto& e : d.Entries) out.push_back(e.Text);
  return out;
}

// Everything a document holds, as bytes: its JSON form and its source digest.
inline std::string Bytes(const model::Document& d) {
  return text::Dump(model::ToJSON(d)) + "\n" + d.SourceHash;
}

}  // namespace lumora::repair::testing
