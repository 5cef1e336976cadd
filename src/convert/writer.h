// Internal steps of Encode. Each appends one part of the output text (line ends are single
// line feeds) or fails with the message Encode returns.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "convert/convert.h"
#include "format/format.h"
#include "model/model.h"
#include "text/error.h"

namespace lumora::convert {

// The text being written, handed on in pieces so that a large file never sits whole in
// memory. Writers append to text() and call Cut after each cue; Cut hands the buffer to
// take (which empties it) once it holds a chunk's worth. Pieces therefore always end at a
// line end. Finish hands on whatever is left, and always hands on at least one piece (an
// empty file still has its byte-order mark).
class Chunks {
 public:
  using Take = std::function<Result<void>(std::string& piece)>;
  Chunks(Take take, size_t chunk) : take_(std::move(take)), chunk_(chunk) {}
  std::string& text() { return text_; }
  Result<void> Cut() { return text_.size() < chunk_ ? Result<void>{} : pass(); }
  Result<void> Finish() { return text_.empty() && passed_ ? Result<void>{} : pass(); }

 private:
  Result<void> pass() {
    auto ok = take_(text_);
    text_.clear();
    passed_ = true;
    return ok;
  }
  Take take_;
  size_t chunk_;
  std::string text_;
  bool passed_ = false;
};

// The WebVTT frame or nothing (srt), then every cue as a numbered or identified block.
Result<void> writeBlocks(Chunks& out, std::string_view target, const model::Document& doc,
                         const WriteOptions& options);

// The ASS/SSA script: header (the document's own or the default), Format line, one Dialogue
// line per cue, then the rest of the document's script.
Result<void> writeScript(Chunks& out, std::string_view target, const model::Document& doc,
                         const WriteOptions& options);

// TTML in the profile the target names (ttml: IMSC 1.1 Text, ebu-tt-d, dfxp), SCC and
// EBU-STL; see ttml.h, scc.h and stl.h.
Result<void> writeTTMLProfile(Chunks& out, std::string_view target, const model::Document& doc,
                              const WriteOptions& options);
Result<void> writeSCCCaptions(Chunks& out, std::string_view target, const model::Document& doc,
                              const WriteOptions& options);
Result<void> writeSTLFile(Chunks& out, std::string_view target, const model::Document& doc,
                          const WriteOptions& options);

// The writers, by the name format rows give them (format::Format::Writer), so a new writer
// is one function and one line in the table in encode.cpp.
using WriteFn = Result<void> (*)(Chunks& out, std::string_view target, const model::Document& doc,
                                 const WriteOptions& options);
struct FormatWriter {
  std::string_view Name;
  WriteFn Write;
};
std::span<const FormatWriter> Writers();
// The writer of format f, or nullptr when f names none that is registered.
WriteFn WriterOf(const format::Format& f);

// The everyday formats' writers (everyday.cpp).
Result<void> writeSBV(Chunks& out, std::string_view target, const model::Document& doc,
                   const WriteOptions& options);
Result<void> writeMicroDVD(Chunks& out, std::string_view target, const model::Document& doc,
                   const WriteOptions& options);
Result<void> writeMPL2(Chunks& out, std::string_view target, const model::Document& doc,
                   const WriteOptions& options);
Result<void> writeSubViewer(Chunks& out, std::string_view target, const model::Document& doc,
                   const WriteOptions& options);
Result<void> writeLRC(Chunks& out, std::string_view target, const model::Document& doc,
                   const WriteOptions& options);
Result<void> writeSAMI(Chunks& out, std::string_view target, const model::Document& doc,
                   const WriteOptions& options);

}  // namespace lumora::convert
