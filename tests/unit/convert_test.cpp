// The subtitle writer: refusals in their order, the exact bytes of each format and frame,
// markup conversion, line endings and encodings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/convert.h"
#include "model/model.h"

namespace lumora::convert {
namespace {

using model::Document;
using model::Entry;

// Builds an entry without touching Index or Invalid, so a test that depends on either must set it
// afterwards. The numbers in the expected errors therefore come from the place of a cue in the
// document, not from Index.
Entry cue(int64_t start, int64_t end, std::string text, model::Fields fields = {}) {
  Entry e;
  e.Start = start;
  e.End = end;
  e.Text = std::move(text);
  e.Fields = std::move(fields);
  return e;
}

Document doc(std::string format, std::vector<Entry> entries) {
  Document d;
  // The path has to be built before the next line moves the format away; after the move the
  // string's content can no longer be relied on.
  d.Path = "/subs/Movie." + format;
  d.Format = std::move(format);
  d.Encoding = "UTF-8";
  d.LineEnding = "LF";
  d.Entries = std::move(entries);
  return d;
}

// Encodes as UTF-8 with LF and no byte order mark, for tests that compare plain text. It uses
// EXPECT because the ASSERT macros cannot be used in a function that returns a value; on failure
// it returns an empty string, so the caller's comparison normally fails too.
std::string utf8(std::string_view target, const Document& d) {
  auto out = Encode(target, "UTF-8", "LF", false, d);
  EXPECT_TRUE(out.has_value()) << out.error().message;
  return out.value_or("");
}

// An ASS document as the reader leaves it: the script around the events, the event format,
// raw Dialogue values.
Document assDoc() {
  Document d = doc("ass", {});
  // The lines up to "[events]" are written before the cues and those after it behind them. The
  // lower-case section name checks that it is found whatever its case, and the empty last element
  // gives the output its final line feed.
  d.Header = {"[Script Info]", "Title: Demo", "", "[V4+ Styles]", "Format: Name, Fontsize",
              "Style: Sign,20", "", "[events]", "Comment: 0,0:00:00.00,0:00:01.00,Sign,,0,0,0,,note",
              "", "[Fonts]", ""};
  // Ten columns, so each entry needs ten values in Fields; the mismatch case below removes one.
  d.EventFormat = {"Layer", "Start", "End", "Style", "Name", "MarginL", "MarginR", "MarginV",
                   "Effect", "Text"};
  // The raw start, end and text values disagree with Start, End and Text on purpose. If the writer
  // copied them instead of the entry's own members, "junk" or "raw text" would appear in the
  // output.
  Entry a = cue(1500, 3250, "{\\i1}Hi{\\i0}\nthere",
                {"2", "0:00:01.5x", "junk", "Sign", "Bob", "10", "20", "30", "Fade",
                 "raw text"});
  // The commas check that the text, as the last column, is written without any quoting or
  // escaping.
  Entry b = cue(4000, 5000, "Two, with commas", {"0", "", "", "Default", "", "0", "0", "0", "",
                                                 ""});
  d.Entries = {a, b};
  return d;
}

// Many cases break two rules at once, and the message shows which check runs first. The order that
// results is target, unreadable blocks, timing, ASS structure and, last, encoding.
TEST(EncodeTest, RefusalsComeInOrder) {
  Document ok = doc("srt", {cue(0, 1000, "a"), cue(1000, 2000, "b")});
  Document malformed = ok;
  // The malformed issue is second in the list, so the refusal must look through all issues and not
  // only at the first.
  malformed.ParseIssues = {{"timestamp", 1, "Invalid timestamp: x", "error"},
                           {"malformed", 2, "Unrecognized block: x", "error"}};
  malformed.Entries[0].Invalid = true;  // the malformed block is reported first
  // Copies the valid two-cue document and appends one cue, so the cue under test is always the
  // third and the cases expect "entry 3".
  auto withCue = [&](Entry e) {
    Document d = ok;
    d.Entries.push_back(std::move(e));
    return d;
  };
  Entry invalid = cue(0, 1000, "x");
  invalid.Invalid = true;
  Document noEvents = assDoc();
  noEvents.Header = {"[Script Info]", "Title: x"};
  Document noFormat = assDoc();
  noFormat.EventFormat.clear();
  Document shortFields = assDoc();
  // Leaves nine values for ten columns in the second entry, hence "entry 2" in the message.
  shortFields.Entries[1].Fields.pop_back();
  Document cjk = doc("srt", {cue(0, 1000, "漢字")});

  struct Case {
    std::string name;
    std::string target;
    std::string encoding;
    Document d;
    std::string want;
  };
  // In ASS, 2001 and 2009 ms both fall in centisecond 200, so the cue would have no length there
  // although it has one in SRT. A line holding just a space counts as blank, and so does the line
  // left empty when {\pos(1,2)} is removed, because the check looks at the converted text.
  const std::vector<Case> cases = {
      {"unknown target", "txt", "UTF-8", malformed, "unsupported output format"},
      {"upper-case target", "SRT", "UTF-8", ok, "unsupported output format"},
      {"malformed block", "srt", "UTF-8", malformed,
       "unreadable blocks remain; exporting would lose data. Turn each into a cue or drop it (Inspection panel), or correct the source file, first"},
      {"invalid cue", "srt", "UTF-8", withCue(invalid),
       "entry 3 has invalid timing; correct it before export"},
      {"zero length", "srt", "UTF-8", withCue(cue(5000, 5000, "x")),
       "entry 3 has invalid timing; correct it before export"},
      {"end before start", "vtt", "UTF-8", withCue(cue(5000, 4000, "x")),
       "entry 3 has invalid timing; correct it before export"},
      {"negative start", "srt", "UTF-8", withCue(cue(-1, 4000, "x")),
       "entry 3 has invalid timing; correct it before export"},
      {"same centisecond in ASS", "ass", "UTF-8", withCue(cue(2001, 2009, "x")),
       "entry 3 has invalid timing; correct it before export"},
      {"beyond the largest time code", "srt", "UTF-8", withCue(cue(0, 3'600'000'000'000, "x")),
       "entry 3 has invalid timing; correct it before export"},
      {"timing before encoding", "srt", "EBCDIC", withCue(cue(5000, 5000, "x")),
       "entry 3 has invalid timing; correct it before export"},
      {"events section missing", "ass", "UTF-8", noEvents, "ASS Events section missing"},
      {"event format missing", "ass", "UTF-8", noFormat, "ASS event format missing"},
      {"mismatched fields", "ass", "EBCDIC", shortFields, "entry 2 has mismatched ASS fields"},
      {"blank line splits an SRT block", "srt", "UTF-8",
       doc("ass", {cue(0, 1000, "ok"), cue(1000, 2000, "a\n \nb")}),
       "entry 2 has a blank line inside its text; remove it before export"},
      {"blank line made by removing a block", "vtt", "UTF-8",
       doc("ass", {cue(0, 1000, "{\\pos(1,2)}\nb")}),
       "entry 1 has a blank line inside its text; remove it before export"},
      {"unknown encoding", "srt", "EBCDIC", ok, "unsupported output encoding \"EBCDIC\""},
      {"rune outside Windows-1252", "srt", "Windows-1252", cjk,
       "encoding: rune not supported by encoding."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The line ending and the mark stay the same in all cases, so only the target, the encoding
    // and the document decide the outcome.
    auto out = Encode(c.target, c.encoding, "LF", false, c.d);
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error().message, c.want);
  }
}

TEST(EncodeTest, AcceptsWhatReadsBackUnchanged) {
  // A trailing blank line or a blank line alone is not a block break a reader would misread.
  Document d = doc("ass", {cue(0, 10, "a\n"), cue(10, 20, ""), cue(20, 30, " ")});
  // The entries are consecutive 10 ms cues, so their timing is valid and only their blank text is
  // on trial.
  EXPECT_TRUE(Encode("srt", "UTF-8", "LF", false, d).has_value());
  // The counterpart of the refused 2001 to 2009 cue: 2000 and 2010 ms fall in centiseconds 200 and
  // 201, the shortest length ASS can show.
  EXPECT_TRUE(Encode("ass", "UTF-8", "LF", false, doc("srt", {cue(2000, 2010, "x")})));
}

TEST(EncodeTest, SRTRenumbersAndKeepsCoordinates) {
  Document d = doc("srt", {cue(1000, 2500, "<i>One</i>", {"X1:10 X2:20"}),
                           cue(3'723'045, 3'724'000, "Two\nlines"), cue(360'000'000, 360'000'001, "")});
  // A zero and a duplicate number: the output must count 1, 2, 3 by position and ignore what the
  // source held.
  d.Entries[0].Index = 0;
  d.Entries[1].Index = 7;
  d.Entries[2].Index = 7;
  // 3723045 ms is 1 h 2 min 3.045 s. Hours have at least two digits and grow to three at 100
  // hours. The empty last cue still gets its text line, so the output ends in three line feeds.
  EXPECT_EQ(utf8("srt", d),
            "1\n00:00:01,000 --> 00:00:02,500 X1:10 X2:20\n<i>One</i>\n\n"
            "2\n01:02:03,045 --> 01:02:04,000\nTwo\nlines\n\n"
            "3\n100:00:00,000 --> 100:00:00,001\n\n\n");
  // The coordinates belong to SubRip, so they are left out of the WebVTT timing line, and the cues
  // carry no numbers.
  EXPECT_EQ(utf8("vtt", d),
            "WEBVTT\n\n"
            "00:00:01.000 --> 00:00:02.500\n<i>One</i>\n\n"
            "01:02:03.045 --> 01:02:04.000\nTwo\nlines\n\n"
            "100:00:00.000 --> 100:00:00.001\n\n\n");
}

TEST(EncodeTest, WebVTTKeepsHeaderIdentifiersAndSettings) {
  // For WebVTT, Fields holds the identifier and then the settings. The three cues cover both
  // present, both empty, and settings alone.
  Document d = doc("vtt", {cue(1000, 2000, "a", {"intro id", "align:start line:0"}),
                           cue(2000, 3000, "b", {"", ""}), cue(3000, 4000, "c", {"", "size:50%"})});
  // One header element may hold several lines, as the NOTE does, and must come out with its inner
  // line feed.
  d.Header = {"WEBVTT - demo", "Kind: captions", "", "NOTE between\nthe cues"};
  // An empty identifier adds no line, and empty settings add no space after the end time.
  EXPECT_EQ(utf8("vtt", d),
            "WEBVTT - demo\nKind: captions\n\nNOTE between\nthe cues\n\n"
            "intro id\n00:00:01.000 --> 00:00:02.000 align:start line:0\na\n\n"
            "00:00:02.000 --> 00:00:03.000\nb\n\n"
            "00:00:03.000 --> 00:00:04.000 size:50%\nc\n\n");
  // Header, identifiers and settings have no place in SubRip and are dropped, while the cues get
  // numbers from 1.
  EXPECT_EQ(utf8("srt", d),
            "1\n00:00:01,000 --> 00:00:02,000\na\n\n"
            "2\n00:00:02,000 --> 00:00:03,000\nb\n\n"
            "3\n00:00:03,000 --> 00:00:04,000\nc\n\n");
}

TEST(EncodeTest, WebVTTHeaderWithoutSignatureGetsOne) {
  // A file read without its WEBVTT line keeps its NOTE blocks and still starts as WebVTT.
  Document d = doc("vtt", {cue(0, 1000, "a", {"", ""})});
  d.Header = {"", "NOTE kept"};
  // The empty first element of the header becomes the blank line after the added signature.
  EXPECT_EQ(utf8("vtt", d), "WEBVTT\n\nNOTE kept\n\n00:00:00.000 --> 00:00:01.000\na\n\n");
}

TEST(EncodeTest, DefaultASSFrame) {
  Document d = doc("srt", {cue(3'723'045, 3'724'000, "<i>a</i>\nb", {"X1:1"})});
  // Times are cut to centiseconds, not rounded: 3723045 ms ends in .04. The SubRip coordinates are
  // not carried over.
  EXPECT_EQ(utf8("ass", d),
            "[Script Info]\nScriptType: v4.00+\nPlayResX: 1920\nPlayResY: 1080\n\n"
            "[V4+ Styles]\n"
            "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
            "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
            "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
            "Style: Default,Arial,48,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,"
            "100,0,0,1,2,1,2,20,20,20,1\n\n[Events]\n"
            "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
            "Dialogue: 0,1:02:03.04,1:02:04.00,Default,,0,0,0,,{\\i1}a{\\i0}\\Nb\n");
}

TEST(EncodeTest, DefaultSSAFrame) {
  Document d = doc("vtt", {cue(1505, 2000, "x", {"id", "line:0"})});
  // SSA opens each cue with Marked=0 where ASS has a layer number. 1505 ms is cut to .50, and the
  // WebVTT identifier and setting are dropped.
  EXPECT_EQ(utf8("ssa", d),
            "[Script Info]\nScriptType: v4.00\n\n[V4 Styles]\n"
            "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, TertiaryColour, "
            "BackColour, Bold, Italic, BorderStyle, Outline, Shadow, Alignment, MarginL, "
            "MarginR, MarginV, AlphaLevel, Encoding\n"
            "Style: Default,Arial,24,16777215,16777215,0,0,0,0,1,2,1,2,10,10,10,0,1\n\n"
            "[Events]\n"
            "Format: Marked, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
            "Dialogue: Marked=0,0:00:01.50,0:00:02.00,Default,,0,0,0,,x\n");
}

TEST(EncodeTest, ASSWritesTheScriptBackAroundTheCues) {
  // The Format line is not in Header: it is rebuilt from EventFormat and put right after the
  // section name. The cues follow, and the Comment line that stood after the section name in
  // Header comes behind them.
  EXPECT_EQ(utf8("ass", assDoc()),
            "[Script Info]\nTitle: Demo\n\n[V4+ Styles]\nFormat: Name, Fontsize\n"
            "Style: Sign,20\n\n[events]\n"
            "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
            "Dialogue: 2,0:00:01.50,0:00:03.25,Sign,Bob,10,20,30,Fade,{\\i1}Hi{\\i0}\\Nthere\n"
            "Dialogue: 0,0:00:04.00,0:00:05.00,Default,,0,0,0,,Two, with commas\n"
            "Comment: 0,0:00:00.00,0:00:01.00,Sign,,0,0,0,,note\n\n[Fonts]\n");
}

TEST(EncodeTest, ASSWithoutFinalLineFeedEndsAfterTheTail) {
  Document d = assDoc();
  d.Header.resize(8);  // nothing after the events header
  std::string out = utf8("ass", d);
  EXPECT_TRUE(out.ends_with("Default,,0,0,0,,Two, with commas\n")) << out;
  // With no empty element after it, the last header line ends the output without a line feed,
  // whereas in the first half of the test the last cue brought its own.
  d.Header.push_back("Comment: last");
  out = utf8("ass", d);
  EXPECT_TRUE(out.ends_with("commas\nComment: last")) << out;
}

TEST(EncodeTest, ScriptToBlocksConvertsMarkup) {
  Document d = assDoc();
  // Only times and text survive the way to SubRip; style, name, margins and effect are dropped.
  EXPECT_EQ(utf8("srt", d),
            "1\n00:00:01,500 --> 00:00:03,250\n<i>Hi</i>\nthere\n\n"
            "2\n00:00:04,000 --> 00:00:05,000\nTwo, with commas\n\n");
  // ASS to SSA is a conversion: default frame and default values, same markup family.
  std::string ssa = utf8("ssa", d);
  EXPECT_TRUE(ssa.ends_with("Dialogue: Marked=0,0:00:01.50,0:00:03.25,Default,,0,0,0,,"
                            "{\\i1}Hi{\\i0}\\Nthere\n"
                            "Dialogue: Marked=0,0:00:04.00,0:00:05.00,Default,,0,0,0,,"
                            "Two, with commas\n"))
      << ssa;
}

TEST(TextTest, ConvertsMarkupBetweenFamilies) {
  struct Case {
    std::string name, input, from, to, want;
  };
  // Only the exact lower-case forms of the italic, bold and underline switches are converted;
  // other complete tags or blocks are removed, except br, which is a line break in either case.
  // For "{{\i1}x" the switch is replaced first, giving "{<i>x", whose brace no longer closes and
  // so stays; removing blocks first would have left only "x".
  const std::vector<Case> cases = {
      {"italic tags", "<i>a</i> b", "srt", "ass", "{\\i1}a{\\i0} b"},
      {"all three switches", "<b>1</b><i>2</i><u>3</u>", "vtt", "ssa",
       "{\\b1}1{\\b0}{\\i1}2{\\i0}{\\u1}3{\\u0}"},
      {"upper-case tags disappear", "<I>a</I>", "srt", "ass", "a"},
      {"font tag with attributes", "<font color=\"red\">a</font>", "srt", "ass", "a"},
      {"tag with spaces", "< i>a</i >", "srt", "ass", "a"},
      {"br becomes hard break", "a<br>b<BR/>c", "srt", "ass", "a\\Nb\\Nc"},
      {"lines become hard breaks", "a\nb", "srt", "ass", "a\\Nb"},
      {"unclosed angle bracket stays", "1 < 2", "srt", "ass", "1 < 2"},
      {"override switches", "{\\i1}a{\\i0}{\\b1}b{\\b0}{\\u1}c{\\u0}", "ass", "srt",
       "<i>a</i><b>b</b><u>c</u>"},
      {"combined block disappears", "{\\b1\\i1}a{\\pos(1,2)}b", "ass", "vtt", "ab"},
      {"upper-case switch disappears", "{\\I1}a", "ass", "srt", "a"},
      {"unclosed brace stays", "a { b", "ass", "srt", "a { b"},
      {"blocks are found after switches", "{{\\i1}x", "ass", "srt", "{<i>x"},
      {"srt to vtt unchanged", "<i>a</i>{\\b1}\nb", "srt", "vtt", "<i>a</i>{\\b1}\nb"},
      {"ass to ssa keeps blocks", "{\\pos(1,2)}a\nb", "ass", "ssa", "{\\pos(1,2)}a\\Nb"},
      {"ass to srt keeps line feeds", "a\nb", "ass", "srt", "a\nb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CueText(c.input, c.from, c.to), c.want);
  }
}

TEST(EncodeTest, LineEndingsAndEncodings) {
  // Both characters exist in Windows-1252 as single bytes, 0xE9 and 0x80, but take two and three
  // bytes in UTF-8.
  Document d = doc("srt", {cue(0, 1000, "é €")});
  const std::string lf = "1\n00:00:00,000 --> 00:00:01,000\né €\n\n";
  const std::string crlf = "1\r\n00:00:00,000 --> 00:00:01,000\r\né €\r\n\r\n";
  struct Case {
    std::string name, encoding, lineEnding;
    bool bom;
    std::string want;
  };
  // The mark is written for UTF-8 when asked for, but not for Windows-1252 even when asked. Any
  // line ending other than the exact "CRLF" gives LF.
  const std::vector<Case> cases = {
      {"plain UTF-8", "UTF-8", "LF", false, lf},
      {"UTF-8 with mark", "UTF-8", "LF", true, "\xEF\xBB\xBF" + lf},
      {"CRLF everywhere", "UTF-8", "CRLF", false, crlf},
      {"only exactly CRLF", "UTF-8", "crlf", false, lf},
      {"Windows-1252 bytes, no mark", "Windows-1252", "LF", true,
       "1\n00:00:00,000 --> 00:00:01,000\n\xE9 \x80\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto out = Encode("srt", c.encoding, c.lineEnding, c.bom, d);
    ASSERT_TRUE(out.has_value()) << out.error().message;
    EXPECT_EQ(*out, c.want);
  }
  // UTF-16LE gets its mark although the flag is false.
  auto utf16 = Encode("srt", "UTF-16LE", "CRLF", false, d);
  ASSERT_TRUE(utf16.has_value());
  std::string want16 = "\xFF\xFE";
  // The braces append both bytes as a list of characters; appending a C string would stop at the
  // zero byte.
  for (char c : std::string("1\r\n")) want16 += {c, '\0'};
  EXPECT_EQ(utf16->substr(0, want16.size()), want16);
  // The explicit length of 4 keeps the zero bytes, which would otherwise end the string after the
  // first character.
  EXPECT_EQ(utf16->substr(utf16->size() - 4), std::string("\r\0\n\0", 4));
}

}  // namespace
}  // namespace lumora::convert
