// Writes the page's record types, frontend/src/records.ts, from the field tables the
// service's JSON writers read (text::Described, app/records.cpp and its neighbours), so that
// the page's types and the service's records are one list.
//
//   lumora-page-records                 prints the module
//   lumora-page-records --check FILE    exits 1, saying how to rewrite it, when FILE differs
#include <string>
#include <string_view>

#include "app/records.h"
#include "app/tracks.h"
#include "generated.h"

namespace {

std::string module() {
  std::string out =
      "// Written by lumora-page-records (tools/page_records.cpp) from the field tables of the\n"
      "// records the service sends; do not edit. After changing a table, run\n"
      "//   BUILD/src/app/lumora-page-records > frontend/src/records.ts\n"
      "\n";
  std::string types = lumora::app::PageRecordTypes();
  // The save's warning for a track with "replace originals", which the page shows beforehand.
  return out + types + "/** The warning of a save that replaces originals, for a queued track. */\n" +
         "export const TRACK_NOT_REPLACED = '" + std::string(lumora::app::kTrackNotReplaced) + "';\n";
}

}  // namespace

int main(int argc, char** argv) {
  return lumora::tools::GeneratedMain(argc, argv, module(), "record tables");
}
