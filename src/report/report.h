// Report files: the reports of all queued files as one JSON or CSV file.
//
// JSON: an array of report objects ("path", "issues", "repairs", "originalCount",
// "finalCount", "output", and "error" only when set), two-space indentation, no final line
// feed, "<", ">" and "&" written as \u003c \u003e \u0026.
// CSV: a header row and one row per report; cells that a spreadsheet would evaluate (they
// begin with = + - @, a tab or a carriage return) get a leading apostrophe; every row ends
// with a line feed.
//
// Pure function; thread-safe.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/model.h"
#include "text/error.h"

namespace lumora::report {

// format: "json" | "csv"; anything else fails with "unsupported report format".
Result<std::string> Encode(const std::vector<model::Report>& reports, std::string_view format);

// The JSON report file written one report at a time, for reports too large to hold twice:
// the bytes handed to out, in order, are exactly Encode's for the reports added. out is
// called with pieces of about 64 KiB; Close writes the rest (call it once, last).
class JSONWriter {
 public:
  using Sink = std::function<void(std::string_view piece)>;
  explicit JSONWriter(Sink out) : out_(std::move(out)) {}
  void Add(const model::Report& r);
  void Close();

 private:
  void flushFull();
  Sink out_;
  std::string buf_;
  bool any_ = false;
};

}  // namespace lumora::report
