// Encode: the checks that refuse a document, the text of the target format, then line
// endings and the output encoding.
#include <cstring>
#include <string>
#include <string_view>

#include "convert/convert.h"
#include "convert/writer.h"
#include "text/codec.h"
#include "text/format.h"

namespace lumora::convert {
namespace {

// The largest time a time code can hold and be read back: 999999:59:59.999.
constexpr int64_t kMaxTime = 999999LL * 3'600'000 + 59 * 60'000 + 59 * 1000 + 999;

bool knownFormat(std::string_view f) {
  return f == "srt" || f == "vtt" || f == "ass" || f == "ssa";
}

// A cue whose timing would be unusable in the written file: unreadable, negative, not
// ending after it starts, beyond what a time code can hold, or (ASS/SSA, which keep
// centiseconds) ending in the same centisecond it starts.
bool badTiming(const model::Entry& e, bool centiseconds) {
  if (e.Invalid || e.Start < 0 || e.End <= e.Start || e.End > kMaxTime) return true;
  return centiseconds && e.End / 10 <= e.Start / 10;
}

Result<void> check(std::string_view target, const model::Document& doc) {
  if (!knownFormat(target)) return Fail("unsupported output format");
  for (const model::Issue& issue : doc.ParseIssues) {
    if (issue.Code == "malformed") {
      return Fail(
          "unreadable blocks remain; exporting would lose data. Correct the source file first");
    }
  }
  bool centiseconds = isScript(target);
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

std::string toCRLF(const std::string& s) {
  std::string out;
  out.reserve(s.size() + s.size() / 16);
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
  return out;
}

Result<std::string> encodeAs(std::string body, std::string_view encoding, bool bom) {
  if (encoding == "UTF-8") {
    if (bom) body.insert(0, "\xEF\xBB\xBF");
    return body;
  }
  if (encoding == "UTF-16LE") return text::EncodeUTF16LE(body);
  if (encoding == "Windows-1252") return text::EncodeWindows1252(body);
  return Fail("unsupported output encoding " + text::Quote(encoding));
}

}  // namespace

Result<std::string> Encode(std::string_view target, std::string_view encoding,
                           std::string_view lineEnding, bool bom, const model::Document& doc) {
  if (auto ok = check(target, doc); !ok) return std::unexpected(ok.error());
  std::string body;
  body.reserve(estimate(doc));
  auto built = isScript(target) ? writeScript(body, target, doc) : writeBlocks(body, target, doc);
  if (!built) return std::unexpected(built.error());
  if (lineEnding == "CRLF") body = toCRLF(body);
  return encodeAs(std::move(body), encoding, bom);
}

}  // namespace lumora::convert
