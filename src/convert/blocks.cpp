// SRT and WebVTT output: an optional WebVTT frame, then one block per cue, each ended by a
// blank line.
#include <string>
#include <string_view>

#include "convert/convert.h"
#include "convert/writer.h"
#include "text/format.h"

namespace lumora::convert {
namespace {

bool blankLine(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// True when a blank line (empty, or only spaces and tabs) is followed by a line that is
// not blank. A reader ends the cue at that blank line and misreads the rest as a new block,
// so such a text cannot be written as it is.
bool breaksBlock(std::string_view text) {
  bool seenBlank = false;
  size_t pos = 0;
  while (true) {
    size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? end : end - pos);
    bool blank = blankLine(line);
    if (!blank && seenBlank) return true;
    seenBlank = seenBlank || blank;
    if (end == std::string_view::npos) return false;
    pos = end + 1;
  }
}

// "WEBVTT" and a blank line, or the document's own WebVTT header and blocks. A header that
// does not start with the signature line (a file read without one) gets it, so the output
// is always a WebVTT file.
void writeFrame(std::string& out, const model::Document& doc) {
  if (doc.Format != "vtt" || doc.Header.empty()) {
    out += "WEBVTT\n\n";
    return;
  }
  if (!doc.Header.front().starts_with("WEBVTT")) out += "WEBVTT\n";
  for (size_t i = 0; i < doc.Header.size(); ++i) {
    if (i > 0) out += '\n';
    out += doc.Header[i];
  }
  out += "\n\n";
}

void writeTiming(std::string& out, format::TimeStyle time, const model::Entry& e) {
  model::AppendTime(out, e.Start, time);
  out += " --> ";
  model::AppendTime(out, e.End, time);
}

// The block of cue p (from 1) up to its timing line, without the line feed.
void writeHead(std::string& out, std::string_view target, format::TimeStyle time,
               const model::Document& doc, const model::Entry& e, size_t p) {
  if (target == "srt") {
    out += text::Itoa(static_cast<int64_t>(p));
    out += '\n';
    writeTiming(out, time, e);
    if (doc.Format == "srt" && !e.Fields.empty()) {
      out += ' ';
      out += e.Fields[0];
    }
    return;
  }
  bool vtt = doc.Format == "vtt";
  if (vtt && !e.Fields.empty() && !e.Fields[0].empty()) {
    out += e.Fields[0];
    out += '\n';
  }
  writeTiming(out, time, e);
  if (vtt && e.Fields.size() > 1 && !e.Fields[1].empty()) {
    out += ' ';
    out += e.Fields[1];
  }
}

}  // namespace

Result<void> writeBlocks(Chunks& chunks, std::string_view target, const model::Document& doc,
                         const WriteOptions&) {
  std::string& out = chunks.text();
  if (target == "vtt") writeFrame(out, doc);
  const format::TimeStyle time = format::TimeOf(target);
  const bool fromScript = format::IsScript(doc.Format);
  for (size_t i = 0; i < doc.Entries.size(); ++i) {
    const model::Entry& e = doc.Entries[i];
    // Only text from a script changes on its way into a block format.
    std::string converted;
    std::string_view cue = e.Text;
    if (fromScript) cue = converted = CueText(e.Text, doc.Format, target);
    if (breaksBlock(cue)) {
      return Fail("entry " + text::Itoa(static_cast<int64_t>(i + 1)) +
                  " has a blank line inside its text; remove it before export");
    }
    writeHead(out, target, time, doc, e, i + 1);
    out += '\n';
    out += cue;
    out += "\n\n";
    if (auto ok = chunks.Cut(); !ok) return ok;
  }
  return chunks.Finish();
}

}  // namespace lumora::convert
