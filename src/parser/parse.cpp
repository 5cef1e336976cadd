// Entry points of reading: Open (from disk), Parse (bytes in memory) and ParseEncoded
// (bytes whose encoding is known).
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <memory>

#include "format/format.h"
#include "parser/codepage.h"
#include "parser/detect.h"
#include "parser/everyday.h"
#include "parser/parser.h"
#include "parser/readers.h"
#include "parser/read.h"
#include "text/aside.h"
#include "text/codec.h"
#include "text/charsets.h"
#include "text/format.h"
#include "text/memory.h"
#include "text/sha256.h"
#include "text/unicode.h"

namespace lumora::parser {
namespace {

constexpr size_t kHashAside = 4 << 20;  // bytes from which hashing runs beside the reading

// The whole content of a file, read straight into one buffer.
struct Bytes {
  std::unique_ptr<char[]> data;
  size_t size = 0;
  std::string_view view() const { return {data.get(), size}; }
};

// Reads the whole file; errors carry the operation, the path and the system's text. The
// buffer is sized from the file's status and grows if the file turns out longer, never
// past what Source accepts.
Result<Bytes> readFile(const std::string& path, std::stop_token stop) {
  auto src = Source::Open(path, std::move(stop));
  if (!src) return std::unexpected(src.error());
  constexpr size_t kMost = static_cast<size_t>(kMaxFileBytes) + 1;  // one more shows the excess
  const struct stat& st = src->Info();
  size_t capacity = S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 1 << 16;
  Bytes b{std::make_unique_for_overwrite<char[]>(capacity), 0};
  text::PreferLargePages(b.data.get(), capacity);
  for (;;) {
    if (b.size == capacity) {
      capacity = std::min(capacity * 2, kMost);
      auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
      std::memcpy(bigger.get(), b.data.get(), b.size);
      b.data = std::move(bigger);
    }
    auto n = src->Read(b.data.get() + b.size, capacity - b.size);
    if (!n) return std::unexpected(n.error());
    if (*n == 0) break;
    b.size += *n;
  }
  return b;
}

size_t countMalformed(const model::Document& doc) {
  return static_cast<size_t>(std::count_if(doc.ParseIssues.begin(), doc.ParseIssues.end(),
                                           [](const model::Issue& i) { return i.Code == "malformed"; }));
}

// The digest of bytes: a large file is hashed on a second thread while it is read, a small
// one (or when no thread can be had) when the digest is asked for. The bytes must outlive
// the future.
std::future<std::string> hashAside(std::string_view bytes) {
  return text::RunAside([bytes] { return text::SHA256Hex(bytes); }, bytes.size() >= kHashAside);
}

// Parse with the digest taken of hashed, the bytes as the caller received them (none when
// digest is false).
Parsed parse(const std::string& path, std::string_view bytes, std::string_view hashed,
             bool digest = true, const Hints& hints = {}) {
  std::string extension = Extension(path);
  const format::Format* format = format::Detect(extension, bytes.substr(0, format::kSniffBytes));
  if (format != nullptr && format->Family == format::FormatFamily::Image && format->Reader.empty()) {
    return Parsed{{}, Error{"image subtitles (" + std::string(format->Label) + ") cannot be read as text"}};
  }
  const FormatReader* reader = format != nullptr ? ReaderOf(*format) : nullptr;
  if (reader == nullptr) return Parsed{{}, Error{"unsupported format: " + extension}};
  Parsed out;
  model::Document& doc = out.doc;
  doc.Path = path;
  doc.Format = format->Name;
  doc.Encoding = "UTF-8";
  doc.LineEnding = "LF";
  std::future<std::string> hash = digest ? hashAside(hashed) : std::future<std::string>();

  std::string decoded, normalised;
  std::string_view text = bytes;
  if (!reader->Binary) {
    text = decodeBytes(doc, bytes, decoded);
    text = normaliseLineEndings(doc, text, normalised);
  }
  std::optional<Error> stopped = reader->Read(doc, text, hints);
  if (hash.valid()) doc.SourceHash = hash.get();
  if (stopped) {
    out.error = std::move(stopped);
  } else if (doc.Entries.empty()) {
    out.error = Error{"no readable subtitle entries; " +
                      text::Itoa(static_cast<int64_t>(countMalformed(doc))) + " malformed blocks"};
  }
  return out;
}

Parsed parseEncoded(const std::string& path, std::string_view bytes, std::string_view encoding,
                    const Hints& hints) {
  std::string decoded;
  std::string_view input = bytes;
  const text::Charset* cp = nullptr;
  if (encoding != "UTF-8" && encoding != "UTF-16LE") {
    cp = text::FindCodePage(encoding);
    if (cp == nullptr) return Parsed{{}, Error{"unsupported known encoding " + text::Quote(encoding)}};
    decoded = text::DecodeCodePage(bytes, *cp);
    input = decoded;
  }
  Parsed out = parse(path, input, bytes, true, hints);
  if (!out.ok()) return out;
  out.doc.Encoding = cp != nullptr ? std::string(cp->name) : std::string(encoding);
  out.doc.BOM = encoding == "UTF-16LE" || (encoding == "UTF-8" && bytes.starts_with("\xEF\xBB\xBF"));
  return out;
}

}  // namespace

std::string Extension(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return "";
  return text::ToLower(path.substr(dot + 1));
}

Parsed Open(const std::string& path, std::stop_token stop, bool digest, const Hints& hints) {
  Result<Bytes> bytes = readFile(path, std::move(stop));
  if (!bytes) return Parsed{{}, bytes.error()};
  if (!hints.encoding.empty()) return parseEncoded(path, bytes->view(), hints.encoding, hints);
  return parse(path, bytes->view(), bytes->view(), digest, hints);
}

Parsed Parse(const std::string& path, std::string_view bytes) {
  return parse(path, bytes, bytes);
}

Parsed ParseEncoded(const std::string& path, std::string_view bytes, std::string_view encoding) {
  return parseEncoded(path, bytes, encoding, {});
}

}  // namespace lumora::parser
