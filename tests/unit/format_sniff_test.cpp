// The sniffs that tell TTML, SCC and EBU-STL files by their first bytes.
#include "format/sniff.h"

#include <gtest/gtest.h>

#include <string>

namespace lumora::format {
namespace {

// A plain prefix match would not pass these rows: the name ttx has to fail although it begins with
// tt, and the greater-than sign inside the first row's comment must not end that comment early.
// "850STL" fails for want of the bytes that follow it in the accepted heads.
TEST(Sniff, FirstBytes) {
  struct Case {
    const char* name;
    // Each row carries its own function, so one loop runs all three sniffs.
    bool (*sniff)(std::string_view);
    std::string head;
    bool want;
  } cases[] = {
      {"ttml after a declaration and a comment", SniffTTML,
       "<?xml version=\"1.0\"?>\n<!-- a > b -->\n<tt xmlns=\"x\">", true},
      {"ttml with a mark and a prefix", SniffTTML, "\xEF\xBB\xBF<tt:tt xmlns:tt=\"x\">", true},
      {"other xml", SniffTTML, "<?xml version=\"1.0\"?><html>", false},
      {"srt mentioning tt", SniffTTML, "1\n00:00:01,000 --> 00:00:02,000\n<tt>", false},
      {"a longer name", SniffTTML, "<ttx>", false},
      {"scc", SniffSCC, "Scenarist_SCC V1.0\r\n\r\n00:00:00;00\t9420", true},
      {"scc with a mark", SniffSCC, "\xEF\xBB\xBFScenarist_SCC V1.0\n", true},
      {"not scc", SniffSCC, "1\n00:00:01,000", false},
      {"stl", SniffSTL, "850STL25.01 1", true},
      {"stl at 30", SniffSTL, "437STL30.01", true},
      {"a text file named stl", SniffSTL, "{1}{2}Hello", false},
      {"too short for stl", SniffSTL, "850STL", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.sniff(c.head), c.want);
  }
}

}  // namespace
}  // namespace lumora::format
