// The ASS and SSA line reader on decoded text.
#include <gtest/gtest.h>

#include "parser/parser.h"
#include "parser/readers.h"
#include "parser_print.h"

namespace lumora::parser {
namespace {

using model::Entry;
using model::Issue;
using Strings = std::vector<std::string>;

const Strings kDefault = {"Layer", "Start",   "End",     "Style",  "Name",
                          "MarginL", "MarginR", "MarginV", "Effect", "Text"};

model::Document read(std::string_view format, std::string_view text) {
  model::Document d;
  d.Format = std::string(format);
  parseASS(d, text);
  return d;
}

Issue malformed(int64_t entry, std::string message) {
  return {"malformed", entry, std::move(message), "error"};
}

const std::string kNeedsText = "ASS Format requires Start, End and Text as its final field";

struct Case {
  std::string name, format, input;
  std::vector<Entry> entries;
  Strings header, event_format;
  std::vector<Issue> issues;
};

void check(const Case& c) {
  SCOPED_TRACE(c.name);
  model::Document d = read(c.format, c.input);
  EXPECT_EQ(d.Entries, c.entries);
  EXPECT_EQ(d.Header, c.header);
  EXPECT_EQ(d.EventFormat, c.event_format);
  EXPECT_EQ(d.ParseIssues, c.issues);
}

TEST(ASS, EventFormats) {
  const Case cases[] = {
      {"no Format line: the default format", "ass",
       "[Events]\nDialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Hi",
       {{1, 1000, 2000, "Hi", {"0", "0:00:01.00", "0:00:02.00", "Default", "", "0", "0", "0", "", "Hi"}, false}},
       {"[Events]"},
       kDefault,
       {}},
      {"SSA default format starts with Marked", "ssa",
       "[Events]\nDialogue: Marked=0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Hi\n",
       {{1, 1000, 2000, "Hi", {"Marked=0", "0:00:01.00", "0:00:02.00", "Default", "", "0", "0", "0", "", "Hi"}, false}},
       {"[Events]", ""},
       [] { Strings s = kDefault; s[0] = "Marked"; return s; }(),
       {}},
      {"names are trimmed; a short format works", "ass",
       "[Events]\nFormat:  Start ,END,  text  \nDialogue: 0:00:01.00,0:00:02.00, a, b \n",
       {{1, 1000, 2000, " a, b ", {"0:00:01.00", "0:00:02.00", " a, b "}, false}},
       {"[Events]", ""},
       {"Start", "END", "text"},
       {}},
      {"Text not last: every Dialogue line is malformed", "ass",
       "[Events]\nFormat: Layer, Start, End, Text, Style\nDialogue: 0,0:00:01.00,0:00:02.00,a,b\n"
       "Dialogue: 0,0:00:01.00,0:00:02.00,a,b\n",
       {},
       {"[Events]", ""},
       {"Layer", "Start", "End", "Text", "Style"},
       {malformed(1, kNeedsText), malformed(1, kNeedsText)}},
      {"no End column", "ass", "[Events]\nFormat: Start, Text\nDialogue: 0:00:01.00,a\n",
       {},
       {"[Events]", ""},
       {"Start", "Text"},
       {malformed(1, kNeedsText)}},
      {"a second format after cues", "ass",
       "[Events]\nFormat: Start, End, Text\nDialogue: 0:00:01.00,0:00:02.00,A\n"
       "Format: Layer, Start, End, Text\nDialogue: 3,0:00:03.00,0:00:04.00,B,c\n",
       {{1, 1000, 2000, "A", {"0:00:01.00", "0:00:02.00", "A"}, false},
        {2, 3000, 4000, "B,c", {"3", "0:00:03.00", "0:00:04.00", "B,c"}, false}},
       {"[Events]", ""},
       {"Layer", "Start", "End", "Text"},
       {malformed(2, "Multiple ASS event formats are unsupported; correct the source before export")}},
      {"a second format before any cue is quiet", "ass",
       "[Events]\nFormat: Start, End, Text\nFormat: Layer, Start, End, Text\n"
       "Dialogue: 3,0:00:03.00,0:00:04.00,B\n",
       {{1, 3000, 4000, "B", {"3", "0:00:03.00", "0:00:04.00", "B"}, false}},
       {"[Events]", ""},
       {"Layer", "Start", "End", "Text"},
       {}},
  };
  for (const Case& c : cases) check(c);
}

TEST(ASS, DialogueLines) {
  const Strings f = {"Start", "End", "Text"};
  const std::string head = "[Events]\nFormat: Start, End, Text\n";
  const Case cases[] = {
      {"too few commas", "ass", head + "Dialogue: 0:00:01.00,0:00:02.00\nDialogue: 0:00:01.00,0:00:02.00,ok\n",
       {{1, 1000, 2000, "ok", {"0:00:01.00", "0:00:02.00", "ok"}, false}},
       {"[Events]", ""},
       f,
       {malformed(1, "Malformed Dialogue event")}},
      {"hard breaks become line feeds; the raw field keeps them", "ass",
       head + "Dialogue: 0:00:01.00,0:00:02.00,one\\Ntwo\\nthree \\h\n",
       {{1, 1000, 2000, "one\ntwo\nthree \\h", {"0:00:01.00", "0:00:02.00", "one\\Ntwo\\nthree \\h"}, false}},
       {"[Events]", ""},
       f,
       {}},
      {"one fraction digit is unreadable", "ass",
       head + "Dialogue: 0:00:01.5,0:00:02.00,A\n",
       {{1, 0, 2000, "A", {"0:00:01.5", "0:00:02.00", "A"}, true}},
       {"[Events]", ""},
       f,
       {{"timestamp", 1, "Invalid Dialogue timestamp", "error"}}},
      {"indented lines and spaces after the colon", "ass",
       head + " \tDialogue:\t  0:00:01.00, 0:00:02.00 , x \n",
       {{1, 1000, 2000, " x ", {"0:00:01.00", " 0:00:02.00 ", " x "}, false}},
       {"[Events]", ""},
       f,
       {}},
      {"lower-case dialogue is a header line", "ass",
       head + "dialogue: 0:00:01.00,0:00:02.00,A\nDialogue: 0:00:01.00,0:00:02.00,B\n",
       {{1, 1000, 2000, "B", {"0:00:01.00", "0:00:02.00", "B"}, false}},
       {"[Events]", "dialogue: 0:00:01.00,0:00:02.00,A", ""},
       f,
       {}},
  };
  for (const Case& c : cases) check(c);
}

TEST(ASS, SectionsAndHeader) {
  const Case cases[] = {
      {"events header in any case; other sections are verbatim", "ass",
       "[Script Info]\n; comment\nDialogue: 0,0:00:00.00,0:00:00.00,x\n\n[V4+ Styles]\n"
       "Format: Name, Fontname\nStyle: Default,Arial\n\n  [EVENTS]  \n"
       "Comment: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,note\n\n"
       "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Hi\n[Fonts]\nDialogue: not an event\n",
       {{1, 1000, 2000, "Hi", {"0", "0:00:01.00", "0:00:02.00", "Default", "", "0", "0", "0", "", "Hi"}, false}},
       {"[Script Info]", "; comment", "Dialogue: 0,0:00:00.00,0:00:00.00,x", "", "[V4+ Styles]",
        "Format: Name, Fontname", "Style: Default,Arial", "", "  [EVENTS]  ",
        "Comment: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,note", "", "[Fonts]",
        "Dialogue: not an event", ""},
       kDefault,
       {}},
      {"no events section at all", "ass", "[Script Info]\nTitle: x", {}, {"[Script Info]", "Title: x"}, {}, {}},
      {"empty text is one empty header line", "ass", "", {}, {""}, {}, {}},
  };
  for (const Case& c : cases) check(c);
}

}  // namespace
}  // namespace lumora::parser
