// Writes the page's module of names, frontend/src/names.ts, from the repair module's tables
// (repair::Switches, repair::TextTools), so that the page lists exactly the switches and
// tools the service reads.
//
//   lumora-page-names                 prints the module
//   lumora-page-names --check FILE    exits 1, saying how to rewrite it, when FILE differs
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "repair/operation.h"
#include "text/json.h"

namespace {

using lumora::text::Dump;
using lumora::text::Json;

std::string module() {
  std::string out =
      "// Written by lumora-page-names (tools/page_names.cpp) from the service's tables of\n"
      "// repair switches and text tools; do not edit. After changing a table, run\n"
      "//   BUILD/src/repair/lumora-page-names > frontend/src/names.ts\n"
      "\n"
      "/** The automatic-repair switches in the Repair dialog's order, with their initial state. */\n"
      "export const REPAIR_SWITCHES = [\n";
  for (const auto& s : lumora::repair::Switches()) {
    if (!s.Group.empty()) continue;
    out += "  { key: " + Dump(Json(s.Key)) + ", label: " + Dump(Json(s.Label)) +
           ", on: " + (s.Initial ? "true" : "false") + " },\n";
  }
  out +=
      "] as const;\n\n"
      "/** The delivery repairs, the Repair dialog's second group; needsProfile: the switch uses\n"
      " * the active delivery profile's numbers and is refused without one. */\n"
      "export const DELIVERY_SWITCHES = [\n";
  for (const auto& s : lumora::repair::Switches()) {
    if (s.Group != "delivery") continue;
    out += "  { key: " + Dump(Json(s.Key)) + ", label: " + Dump(Json(s.Label)) +
           ", on: " + (s.Initial ? "true" : "false") +
           ", needsProfile: " + (s.NeedsProfile ? "true" : "false") + " },\n";
  }
  out += "] as const;\n\n/** The text tools in the Text dialog's order. */\nexport const TEXT_TOOLS = [";
  bool first = true;
  for (std::string_view t : lumora::repair::TextTools()) {
    out += (first ? "" : ", ") + Dump(Json(t));
    first = false;
  }
  return out + "] as const;\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::string want = module();
  if (argc == 1) {
    std::cout << want;
    return 0;
  }
  if (argc != 3 || std::string_view(argv[1]) != "--check") {
    std::cerr << "usage: lumora-page-names [--check FILE]\n";
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  std::stringstream have;
  have << in.rdbuf();
  if (have.str() == want) return 0;
  std::cerr << argv[2] << " does not match the service's tables; rewrite it with\n  "
            << argv[0] << " > " << argv[2] << "\n";
  return 1;
}
