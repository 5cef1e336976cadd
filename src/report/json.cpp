// The JSON report file, written as text directly: a document of a report with millions of
// issues would take gigabytes. The layout is the two-space indentation of text::Dump.
#include <string>
#include <type_traits>

#include "report/formats.h"
#include "report/report.h"
#include "text/format.h"
#include "text/json.h"

namespace lumora::report {
namespace {

constexpr size_t kPiece = 64 * 1024;

// Whether s is written as it is between quotes: printable ASCII without a character that
// JSON or the markup rule escapes.
bool plain(std::string_view s) {
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F || c == '"' || c == '\\' || c == '<' || c == '>' || c == '&') {
      return false;
    }
  }
  return true;
}

// A JSON string as text::Dump writes it, with "<", ">" and "&" escaped.
void putString(std::string& out, std::string_view s) {
  if (plain(s)) {
    out += '"';
    out += s;
    out += '"';
    return;
  }
  for (char c : text::Dump(text::Json(s))) {
    switch (c) {
      case '<': out += "\\u003c"; break;
      case '>': out += "\\u003e"; break;
      case '&': out += "\\u0026"; break;
      default: out += c;
    }
  }
}

// `\n`, the indentation of depth, `"key": `.
void putKey(std::string& out, int depth, std::string_view key) {
  out += '\n';
  out.append(static_cast<size_t>(depth) * 2, ' ');
  out += '"';
  out += key;
  out += "\": ";
}

void putIssue(std::string& out, const model::Issue& i) {
  out += "{";
  bool first = true;
  model::EachField(i, [&](const char* key, auto value) {
    if (!first) out += ',';
    first = false;
    putKey(out, 4, key);
    if constexpr (std::is_same_v<decltype(value), std::string_view>) putString(out, value);
    else out += text::Itoa(value);
  });
  out += "\n      }";
}

}  // namespace

void JSONWriter::flushFull() {
  if (buf_.size() < kPiece) return;
  out_(buf_);
  buf_.clear();
}

void JSONWriter::Add(const model::Report& r) {
  buf_ += any_ ? ",\n  {" : "[\n  {";
  any_ = true;
  putKey(buf_, 2, "path");
  putString(buf_, r.Path);
  buf_ += ',';
  putKey(buf_, 2, "issues");
  if (r.Issues.empty()) buf_ += "[]";
  for (size_t k = 0; k < r.Issues.size(); ++k) {
    buf_ += k == 0 ? "[\n      " : ",\n      ";
    putIssue(buf_, r.Issues[k]);
    flushFull();
  }
  if (!r.Issues.empty()) buf_ += "\n    ]";
  buf_ += ',';
  putKey(buf_, 2, "repairs");
  if (r.Repairs.empty()) buf_ += "[]";
  for (size_t k = 0; k < r.Repairs.size(); ++k) {
    buf_ += k == 0 ? "[\n      " : ",\n      ";
    putString(buf_, r.Repairs[k]);
  }
  if (!r.Repairs.empty()) buf_ += "\n    ]";
  buf_ += ',';
  putKey(buf_, 2, "originalCount");
  buf_ += text::Itoa(r.OriginalCount);
  buf_ += ',';
  putKey(buf_, 2, "finalCount");
  buf_ += text::Itoa(r.FinalCount);
  buf_ += ',';
  putKey(buf_, 2, "output");
  putString(buf_, r.Output);
  if (!r.Error.empty()) {
    buf_ += ',';
    putKey(buf_, 2, "error");
    putString(buf_, r.Error);
  }
  buf_ += "\n  }";
  flushFull();
}

void JSONWriter::Close() {
  buf_ += any_ ? "\n]" : "[]";
  out_(buf_);
  buf_.clear();
}

std::string encodeJSON(const std::vector<model::Report>& reports) {
  std::string out;
  JSONWriter w([&](std::string_view piece) { out += piece; });
  for (const model::Report& r : reports) w.Add(r);
  w.Close();
  return out;
}

}  // namespace lumora::report
