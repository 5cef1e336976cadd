// The CSV report file.
#include <array>
#include <string>
#include <string_view>

#include "report/formats.h"
#include "text/format.h"
#include "text/unicode.h"

namespace lumora::report {
namespace {

constexpr std::array<std::string_view, 7> kHeader{
    "source", "original_entries", "final_entries", "issues", "repairs", "output", "error"};

// First characters that make a spreadsheet evaluate a cell (a formula, or one hidden behind
// a leading tab or carriage return).
constexpr std::string_view kFormulaStarts = "=+-@\t\r";

bool needsQuotes(std::string_view cell) {
  if (cell.empty()) return false;
  if (cell.find_first_of(",\"\r\n") != std::string_view::npos) return true;
  return text::IsSpace(text::DecodeRune(cell, 0).value);
}

std::string issuesCell(const std::vector<model::Issue>& issues) {
  std::string out;
  for (size_t i = 0; i < issues.size(); ++i) {
    if (i > 0) out += "; ";
    out += issues[i].Code + "[" + text::Itoa(issues[i].Entry) + "]: " + issues[i].Message;
  }
  return out;
}

void appendRow(std::string& out, const std::array<std::string, 7>& cells, bool guard) {
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += ',';
    out += csvCell(cells[i], guard);
  }
  out += '\n';
}

}  // namespace

std::string csvCell(std::string_view cell, bool guard) {
  std::string s;
  if (guard && !cell.empty() && kFormulaStarts.find(cell.front()) != std::string_view::npos) {
    s += '\'';
  }
  s += cell;
  if (!needsQuotes(s)) return s;
  return "\"" + text::ReplaceAll(s, "\"", "\"\"") + "\"";
}

std::string encodeCSV(const std::vector<model::Report>& reports) {
  std::string out;
  std::array<std::string, 7> header;
  for (size_t i = 0; i < kHeader.size(); ++i) header[i] = kHeader[i];
  appendRow(out, header, false);
  for (const model::Report& r : reports) {
    appendRow(out,
              {r.Path, text::Itoa(r.OriginalCount), text::Itoa(r.FinalCount),
               issuesCell(r.Issues), text::Join(r.Repairs, "; "), r.Output, r.Error},
              true);
  }
  return out;
}

}  // namespace lumora::report
