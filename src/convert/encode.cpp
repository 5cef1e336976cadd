// Encode: the checks that refuse a document, the text of the target format, then line
// endings and the output encoding.
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <string>
#include <string_view>

#include "convert/convert.h"
#include "convert/writer.h"
#include "format/format.h"
#include "text/codec.h"
#include "text/charsets.h"
#include "text/format.h"

namespace lumora::convert {
namespace {

// The largest time a time code can hold and be read back: 999999:59:59.999.
constexpr int64_t kMaxTime = 999999LL * 3'600'000 + 59 * 60'000 + 59 * 1000 + 999;

constexpr std::array<FormatWriter, 13> kWriters = {{
    {"blocks", writeBlocks},
    {"script", writeScript},
    {"ttml", writeTTMLProfile},
    {"ebu-tt-d", writeTTMLProfile},
    {"dfxp", writeTTMLProfile},
    {"scc", writeSCCCaptions},
    {"stl", writeSTLFile},
    {"sbv", writeSBV},
    {"microdvd", writeMicroDVD},
    {"mpl2", writeMPL2},
    {"subviewer", writeSubViewer},
    {"lrc", writeLRC},
    {"sami", writeSAMI},
}};

// A cue whose timing would be unusable in the written file: unreadable, negative, not
// ending after it starts, beyond what a time code can hold, or (ASS/SSA, which keep
// centiseconds) ending in the same centisecond it starts.
bool badTiming(const model::Entry& e, bool centiseconds) {
  if (e.Invalid || e.Start < 0 || e.End <= e.Start || e.End > kMaxTime) return true;
  return centiseconds && e.End / 10 <= e.Start / 10;
}

// The row of a target that has a writer, or nullptr.
const format::Format* writable(std::string_view target) {
  const format::Format* f = format::FindWritten(target);
  return f != nullptr && WriterOf(*f) != nullptr ? f : nullptr;
}

Result<void> check(std::string_view target, const model::Document& doc) {
  const format::Format* f = writable(target);
  if (f == nullptr) return Fail("unsupported output format");
  for (const model::Issue& issue : doc.ParseIssues) {
    if (issue.Code == "malformed") {
      return Fail(
          "unreadable blocks remain; exporting would lose data. Turn each into a cue or drop it (Inspection panel), or correct the source file, first");
    }
  }
  bool centiseconds = f->Time == format::TimeStyle::Centiseconds;
  for (size_t i = 0; i < doc.Entries.size(); ++i) {
    if (badTiming(doc.Entries[i], centiseconds)) {
      return Fail("entry " + text::Itoa(static_cast<int64_t>(i + 1)) +
                  " has invalid timing; correct it before export");
    }
  }
  return {};
}

size_t estimate(const model::Document& doc) {
  size_t n = 64;
  for (const std::string& line : doc.Header) n += line.size() + 1;
  for (const model::Entry& e : doc.Entries) {
    n += e.Text.size() + 48;
    for (std::string_view f : e.Fields) n += f.size() + 1;
  }
  return n + n / 8;
}

// Appends s with every line feed turned into CR LF.
void appendCRLF(std::string& out, std::string_view s) {
  const char* p = s.data();
  const char* end = p + s.size();
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
    if (lf == nullptr) {
      out.append(p, end);
      break;
    }
    out.append(p, lf);
    out += "\r\n";
    p = lf + 1;
  }
}


// An encoding that some format takes but this target does not (TTML declares UTF-8) is
// refused before anything is written; an unknown name is refused by Bytes, as ever.
Result<void> takes(std::string_view target, std::string_view encoding) {
  bool known = false;
  for (std::string_view e : format::OutputEncodings()) known = known || e == encoding;
  if (known && !format::Encodes(*format::Find(target), encoding)) {
    return Fail("unsupported output encoding " + text::Quote(encoding));
  }
  return {};
}

// Turns pieces of the LF-ended UTF-8 text into the bytes of the file: line ends, encoding
// and, before the first piece, the byte-order mark.
class Bytes {
 public:
  Bytes(std::string_view encoding, bool crlf, bool bom, const Sink& sink)
      : encoding_(encoding), crlf_(crlf), sink_(sink) {
    if (encoding == "UTF-8" && bom) mark_ = "\xEF\xBB\xBF";
  }

  Result<void> operator()(std::string& piece) {
    std::string_view body = piece;
    if (crlf_ || !mark_.empty()) {
      lines_.assign(mark_);  // keeps the buffer of the last piece
      mark_.clear();
      if (crlf_) {
        appendCRLF(lines_, piece);
      } else {
        lines_ += piece;
      }
      body = lines_;
    }
    if (encoding_ == "UTF-8") return sink_(body);
    if (encoding_ == "UTF-16LE") {
      // Only the first piece starts with the FF FE mark.
      std::string bytes = text::EncodeUTF16LE(body);
      if (!first_) bytes.erase(0, 2);
      first_ = false;
      return sink_(bytes);
    }
    const text::Charset* cp = text::FindCodePage(encoding_);
    if (cp == nullptr) return Fail("unsupported output encoding " + text::Quote(encoding_));
    auto bytes = text::EncodeCodePage(body, *cp);
    if (!bytes) return std::unexpected(bytes.error());
    return sink_(*bytes);
  }

 private:
  std::string_view encoding_;
  bool crlf_;
  const Sink& sink_;
  std::string mark_;
  std::string lines_;
  bool first_ = true;
};

// Checks the document, then writes its text in pieces of about chunk bytes to take. An
// unknown encoding is refused by Bytes, with the first piece.
Result<void> build(std::string_view target, std::string_view encoding, const model::Document& doc,
                   Chunks::Take take, size_t chunk, size_t reserve, const WriteOptions& options) {
  if (auto ok = check(target, doc); !ok) return ok;
  if (auto ok = takes(target, encoding); !ok) return ok;
  Chunks chunks(std::move(take), chunk);
  chunks.text().reserve(reserve);
  return WriterOf(*format::Find(target))(chunks, target, doc, options);
}

// A binary target's bytes go out as they are.
bool binary(std::string_view target) {
  const format::Format* f = format::Find(target);
  return f != nullptr && f->Family == format::FormatFamily::Binary;
}

}  // namespace

std::string SourceEncoding(const model::Document& doc) {
  std::string_view name = doc.Encoding;
  if (name.ends_with(" (assumed)")) name.remove_suffix(std::string_view(" (assumed)").size());
  if (name.starts_with("UTF-16")) return "UTF-16LE";
  if (const text::Charset* cp = text::FindCodePage(name)) return std::string(cp->name);
  return "UTF-8";
}

std::span<const FormatWriter> Writers() { return kWriters; }

WriteFn WriterOf(const format::Format& f) {
  for (const FormatWriter& w : kWriters) {
    if (w.Name == f.Writer) return w.Write;
  }
  return nullptr;
}

Result<void> Check(std::string_view target, std::string_view encoding,
                   const model::Document& doc) {
  if (auto ok = check(target, doc); !ok) return ok;
  if (!format::Encodes(*format::Find(target), encoding)) {
    return Fail("unsupported output encoding " + text::Quote(encoding));
  }
  return {};
}

Result<std::string> Encode(std::string_view target, std::string_view encoding,
                           std::string_view lineEnding, bool bom, const model::Document& doc,
                           const WriteOptions& options) {
  // One piece: the whole text is built once.
  std::string whole;
  Chunks::Take keep = [&whole](std::string& piece) -> Result<void> {
    whole = std::move(piece);
    return {};
  };
  if (auto ok = build(target, encoding, doc, keep, SIZE_MAX, estimate(doc), options); !ok) {
    return std::unexpected(ok.error());
  }
  bool crlf = lineEnding == "CRLF" && !binary(target);
  bom = bom && !binary(target);
  if (encoding == "UTF-8" && !crlf && !bom) return whole;
  std::string out;
  Sink append = [&out](std::string_view bytes) -> Result<void> {
    out.append(bytes);
    return {};
  };
  Bytes bytes(encoding, crlf, bom, append);
  if (auto ok = bytes(whole); !ok) return std::unexpected(ok.error());
  return out;
}

Result<void> EncodeTo(std::string_view target, std::string_view encoding,
                      std::string_view lineEnding, bool bom, const model::Document& doc,
                      const Sink& sink, const WriteOptions& options) {
  // A small piece reuses the same warm buffer; a large one costs fresh pages to fill.
  constexpr size_t kChunk = size_t{1} << 16;
  bool raw = binary(target);
  return build(target, encoding, doc, Bytes(encoding, lineEnding == "CRLF" && !raw, bom && !raw, sink),
               kChunk, kChunk + kChunk / 4, options);
}

}  // namespace lumora::convert
