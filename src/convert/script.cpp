// ASS and SSA output: the script header, the event Format line, one Dialogue line per cue,
// and the lines that followed the events header in the source script.
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/convert.h"
#include "convert/writer.h"
#include "text/format.h"
#include "text/unicode.h"

namespace lumora::convert {
namespace {

constexpr std::string_view kDefaultASSHeader =
    "[Script Info]\n"
    "ScriptType: v4.00+\n"
    "PlayResX: 1920\n"
    "PlayResY: 1080\n"
    "\n"
    "[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
    "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
    "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
    "Style: Default,Arial,48,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,"
    "1,2,1,2,20,20,20,1\n"
    "\n"
    "[Events]\n";

constexpr std::string_view kDefaultSSAHeader =
    "[Script Info]\n"
    "ScriptType: v4.00\n"
    "\n"
    "[V4 Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, TertiaryColour, "
    "BackColour, Bold, Italic, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, "
    "MarginV, AlphaLevel, Encoding\n"
    "Style: Default,Arial,24,16777215,16777215,0,0,0,0,1,2,1,2,10,10,10,0,1\n"
    "\n"
    "[Events]\n";

const std::vector<std::string> kASSFormat{"Layer",   "Start",   "End",     "Style",  "Name",
                                          "MarginL", "MarginR", "MarginV", "Effect", "Text"};
const std::vector<std::string> kSSAFormat{"Marked",  "Start",   "End",     "Style",  "Name",
                                          "MarginL", "MarginR", "MarginV", "Effect", "Text"};
// Dialogue values of a cue converted from another format; Start, End and Text are filled in.
const model::Fields kASSValues{"0", "", "", "Default", "", "0", "0", "0", "", ""};
const model::Fields kSSAValues{"Marked=0", "", "", "Default", "", "0", "0", "0", "", ""};

// What a Dialogue value at one position of the event format holds.
enum class Slot { Raw, Start, End, Text };

std::vector<Slot> slots(const std::vector<std::string>& format) {
  std::vector<Slot> out;
  out.reserve(format.size());
  for (const std::string& name : format) {
    std::string lower = text::ToLower(name);
    out.push_back(lower == "start" ? Slot::Start
                  : lower == "end" ? Slot::End
                  : lower == "text" ? Slot::Text
                                    : Slot::Raw);
  }
  return out;
}

void appendJoined(std::string& out, std::span<const std::string> lines, std::string_view sep) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += sep;
    out += lines[i];
  }
}

// The frame chosen for a document: its event format and the lines after the events header,
// each written before the cue of its place (tailAt: how many cues came before it; empty puts
// them all after the cues).
struct Frame {
  const std::vector<std::string>* format = nullptr;
  std::span<const std::string> tail;
  std::span<const int64_t> tailAt;
};

// Writes the header up to and including the "[Events]" line.
Result<Frame> writeHeader(std::string& out, std::string_view target, const model::Document& doc) {
  if (doc.Format != target || doc.Header.empty()) {
    bool ssa = target == "ssa";
    out += ssa ? kDefaultSSAHeader : kDefaultASSHeader;
    return Frame{ssa ? &kSSAFormat : &kASSFormat, {}};
  }
  const std::vector<std::string>& header = doc.Header;
  size_t events = 0;
  while (events < header.size() &&
         !text::EqualFoldASCII(text::TrimSpace(header[events]), "[Events]")) {
    ++events;
  }
  if (events == header.size()) return Fail("ASS Events section missing");
  appendJoined(out, std::span(header).first(events + 1), "\n");
  out += '\n';
  if (doc.EventFormat.empty()) return Fail("ASS event format missing");
  std::span<const int64_t> at;
  if (doc.HeaderAt.size() == header.size()) at = std::span(doc.HeaderAt).subspan(events + 1);
  return Frame{&doc.EventFormat, std::span(header).subspan(events + 1), at};
}

// Appends the cue text converted for target. Text already in script markup, or without a
// tag to convert, only needs its line feeds turned into hard breaks.
void appendText(std::string& out, std::string_view cue, std::string_view from,
                std::string_view to) {
  if (!format::IsScript(from) && cue.find('<') != std::string_view::npos) {
    out += CueText(cue, from, to);
    return;
  }
  for (size_t nl; (nl = cue.find('\n')) != std::string_view::npos; cue.remove_prefix(nl + 1)) {
    out.append(cue.substr(0, nl));
    out += "\\N";
  }
  out.append(cue);
}

// A script's time codes are in centiseconds whatever its name (format::TimeStyle).
void writeSlot(std::string& out, Slot slot, std::string_view target, const model::Document& doc,
               const model::Entry& e) {
  constexpr format::TimeStyle time = format::TimeStyle::Centiseconds;
  switch (slot) {
    case Slot::Raw: break;
    case Slot::Start: model::AppendTime(out, e.Start, time); break;
    case Slot::End: model::AppendTime(out, e.End, time); break;
    case Slot::Text: appendText(out, e.Text, doc.Format, target); break;
  }
}

// A Dialogue line of the document's own script: its raw values are its own.
void writeDialogue(std::string& out, std::string_view target, const model::Document& doc,
                   const model::Entry& e, const model::Fields& values,
                   const std::vector<Slot>& slotList) {
  out += "Dialogue: ";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    if (slotList[i] == Slot::Raw) {
      out += values[i];
    } else {
      writeSlot(out, slotList[i], target, doc, e);
    }
  }
  out += '\n';
}

// A Dialogue line whose raw values are the same on every line (a cue from another format),
// as the literal text before each time or text slot, joined once for the whole document.
// The last part's slot is Raw: the text that ends the line.
struct Part {
  std::string before;
  Slot slot;
};

std::vector<Part> planLine(const model::Fields& values, const std::vector<Slot>& slotList) {
  std::vector<Part> parts;
  std::string literal = "Dialogue: ";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) literal += ',';
    if (slotList[i] == Slot::Raw) {
      literal += values[i];
    } else {
      parts.push_back({std::exchange(literal, {}), slotList[i]});
    }
  }
  literal += '\n';
  parts.push_back({std::move(literal), Slot::Raw});
  return parts;
}

}  // namespace

Result<void> writeScript(Chunks& chunks, std::string_view target, const model::Document& doc,
                         const WriteOptions&) {
  std::string& out = chunks.text();
  auto frame = writeHeader(out, target, doc);
  if (!frame) return std::unexpected(frame.error());
  const std::vector<std::string>& format = *frame->format;
  out += "Format: ";
  appendJoined(out, format, ", ");
  out += '\n';
  std::vector<Slot> slotList = slots(format);
  bool same = doc.Format == target;
  // The default values match the default format they come with.
  const model::Fields& defaults = target == "ssa" ? kSSAValues : kASSValues;
  const std::vector<Part> plan = same ? std::vector<Part>{} : planLine(defaults, slotList);
  size_t kept = 0;  // tail lines written so far
  for (size_t i = 0; i < doc.Entries.size(); ++i) {
    for (; kept < frame->tailAt.size() && frame->tailAt[kept] <= static_cast<int64_t>(i); ++kept) {
      out += frame->tail[kept];
      out += '\n';
    }
    const model::Entry& e = doc.Entries[i];
    if (same) {
      if (e.Fields.size() != format.size()) {
        return Fail("entry " + text::Itoa(static_cast<int64_t>(i + 1)) +
                    " has mismatched ASS fields");
      }
      writeDialogue(out, target, doc, e, e.Fields, slotList);
    } else {
      for (const Part& part : plan) {
        out += part.before;
        writeSlot(out, part.slot, target, doc, e);
      }
    }
    if (auto ok = chunks.Cut(); !ok) return ok;
  }
  appendJoined(out, frame->tail.subspan(kept), "\n");
  return chunks.Finish();
}

}  // namespace lumora::convert
