// Generated documents shaped exactly as the readers build them, for round-trip tests of the
// writer. Deterministic for a given seed.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "model/model.h"

namespace lumora::convert::testdocs {

// Tests fill this with designated initializers, which must follow declaration order, so moving a
// field breaks calls such as {.format, .count, .seed, .cp1252}.
struct Options {
  std::string format;     // "srt" | "vtt" | "ass" | "ssa"
  int count = 50;
  uint32_t seed = 1;
  bool cp1252 = false;    // only characters Windows-1252 can hold
  bool markup = true;     // italic/bold markup in the texts
};

inline std::string words(std::mt19937& rng, const Options& o) {
  static const std::vector<std::string> any = {"Hello", "là-bas", "naïve", "€5", "a, b", "漢字",
                                               "ok?", "«non»", "x --> y", "Ωmega", "\"q\""};
  // Leaves out 漢字 and Ωmega, which Windows-1252 lacks. The euro sign, accents and angle quotes
  // stay because that code page holds them.
  static const std::vector<std::string> latin = {"Hello", "là-bas", "naïve", "€5", "a, b",
                                                 "ok?", "«non»", "x --> y", "\"q\""};
  const auto& pool = o.cp1252 ? latin : any;
  std::string s;
  // At least one word, so no generated line is blank and the writer has no blank line inside a cue
  // to refuse. Plain modulo on mt19937 gives the same documents with every standard library,
  // unlike its distributions.
  int n = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < n; ++i) {
    if (i > 0) s += ' ';
    s += pool[rng() % pool.size()];
  }
  return s;
}

inline std::string cueText(std::mt19937& rng, const Options& o, bool script) {
  int lines = 1 + static_cast<int>(rng() % 3);
  std::string s;
  for (int i = 0; i < lines; ++i) {
    if (i > 0) s += '\n';
    std::string w = words(rng, o);
    // With markup off the && skips the draw, so switching it also changes the words that follow
    // for the same seed. Both rolls can hit, which nests italic inside bold.
    if (o.markup && rng() % 3 == 0) w = script ? "{\\i1}" + w + "{\\i0}" : "<i>" + w + "</i>";
    if (o.markup && rng() % 5 == 0) w = script ? "{\\b1}" + w + "{\\b0}" : "<b>" + w + "</b>";
    s += w;
  }
  return s;
}

inline std::vector<std::string> eventFormat(const std::string& format) {
  return {format == "ssa" ? "Marked" : "Layer", "Start", "End", "Style", "Name", "MarginL",
          "MarginR", "MarginV", "Effect", "Text"};
}

// Raw Dialogue values as a reader finds them in a file this writer produced.
inline model::Fields scriptFields(const model::Entry& e, const std::string& format,
                                  std::mt19937& rng) {
  std::string text = e.Text;
  // The replacement holds no line feed, so searching again from the same position moves on to the
  // next one and the loop ends.
  for (size_t p = 0; (p = text.find('\n', p)) != std::string::npos;) text.replace(p, 1, "\\N");
  std::string first = format == "ssa" ? "Marked=0" : std::to_string(rng() % 3);
  return {first,  model::FormatTime(e.Start, format), model::FormatTime(e.End, format),
          rng() % 2 ? "Default" : "Sign", rng() % 2 ? "" : "Bob", "0", std::to_string(rng() % 40),
          "0", rng() % 4 ? "" : "Fade", text};
}

inline model::Document generate(const Options& o) {
  std::mt19937 rng(o.seed);
  bool script = o.format == "ass" || o.format == "ssa";
  model::Document d;
  d.Path = "/gen/doc." + o.format;
  d.Format = o.format;
  d.Encoding = "UTF-8";
  d.LineEnding = "LF";
  if (o.format == "vtt") d.Header = {"WEBVTT - generated", "", "NOTE a note\nover two lines"};
  if (script) {
    d.Header = {"[Script Info]", "Title: generated", "ScriptType: v4.00+", "", "[Events]",
                "Comment: 0,0:00:00.00,0:00:00.10,Default,,0,0,0,,hidden", ""};
    d.EventFormat = eventFormat(o.format);
  }
  int64_t t = static_cast<int64_t>(rng() % 5000);
  for (int i = 0; i < o.count; ++i) {
    model::Entry e;
    e.Index = i + 1;
    e.Start = t;
    // Twenty milliseconds at least, so cutting to centiseconds cannot make a cue empty: 1009 to
    // 1029 becomes 1000 to 1020.
    e.End = t + 20 + static_cast<int64_t>(rng() % 6000);
    if (script) {
      e.Start -= e.Start % 10;
      e.End -= e.End % 10;
    }
    // Counted from the end just set, so cues stay in order without overlap, though two may touch.
    t = e.End + static_cast<int64_t>(rng() % 3000);
    e.Text = cueText(rng, o, script);
    if (o.format == "srt" && rng() % 3 == 0) e.Fields = {"X1:10 X2:20"};
    if (o.format == "vtt") {
      e.Fields = {rng() % 2 ? "cue " + std::to_string(i) : "",
                  rng() % 2 ? "align:start line:0" : ""};
    }
    // Must follow the lines that set the times and the text, because the raw values are built from
    // them.
    if (script) e.Fields = scriptFields(e, o.format, rng);
    d.Entries.push_back(std::move(e));
  }
  return d;
}

}  // namespace lumora::convert::testdocs
