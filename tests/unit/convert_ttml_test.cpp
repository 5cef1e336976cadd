// TTML output in its three profiles: the bytes of a small document, and documents read back
// by the TTML reader with the same cues, styles, positions and kept properties.
#include "convert/ttml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "convert_docs.h"
#include "convert_pieces.h"
#include "markup/runs.h"
#include "parser/ttml.h"

namespace lumora::convert {
namespace {

using testing::srt;

// Returns the document as one string. A refusal is reported here and gives an empty string, so a
// test that expects an error has to call writeTTML itself, as the frame rate test does.
std::string write(TTMLProfile p, const model::Document& d, TTMLOptions o = {}) {
  auto out = testing::gathered([&](Chunks& c) { return writeTTML(c, p, d, o); });
  EXPECT_TRUE(out.has_value()) << (out ? "" : out.error().message);
  return out.value_or("");
}

// Parses the XML and fails the running test on an error or on any parse issue, so its callers
// compare only the content. A value in e is the error, and the XML is printed with it.
model::Document readBack(const std::string& xml) {
  model::Document d;
  d.Format = "ttml";
  auto e = parser::parseTTML(d, xml);
  EXPECT_FALSE(e.has_value()) << e->message << "\n" << xml;
  EXPECT_TRUE(d.ParseIssues.empty());
  return d;
}

TEST(TTMLWriter, IMSCDocument) {
  // An entity already in the text stays "&amp;" and is not escaped a second time, while the bare
  // "<" becomes "&lt;". The {\an8} stands in the second line but moves the whole cue.
  model::Document d = srt({{1, 1000, 2500, "Hello &amp; <i>bye</i>\n{\\an8}<font color=\"yellow\">x</font> < y", {}},
                           {2, 3000, 4000, "{\\an7}left", {}}});
  // A position is split in two: the region gives the vertical place and a style the horizontal
  // one. So {\an7} becomes region "top" with style "left", while a centred cue needs no style of
  // its own because s0 centres the text. The named colour yellow is written as #ffff00.
  EXPECT_EQ(write(TTMLProfile::IMSC, d),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<tt xmlns=\"http://www.w3.org/ns/ttml\" xmlns:ttp=\"http://www.w3.org/ns/ttml#parameter\""
            " xmlns:tts=\"http://www.w3.org/ns/ttml#styling\" xmlns:ttm=\"http://www.w3.org/ns/ttml#metadata\""
            " xml:lang=\"und\" ttp:timeBase=\"media\""
            " ttp:contentProfiles=\"http://www.w3.org/ns/ttml/profile/imsc1.1/text\">\n"
            "  <head>\n"
            "    <styling>\n"
            "      <style xml:id=\"s0\" tts:fontFamily=\"proportionalSansSerif\" tts:fontSize=\"100%\""
            " tts:lineHeight=\"125%\" tts:textAlign=\"center\" tts:color=\"#ffffff\""
            " tts:backgroundColor=\"#00000000\"/>\n"
            "      <style xml:id=\"left\" tts:textAlign=\"left\"/>\n"
            "      <style xml:id=\"right\" tts:textAlign=\"right\"/>\n"
            "      <style xml:id=\"i\" tts:fontStyle=\"italic\"/>\n"
            "      <style xml:id=\"b\" tts:fontWeight=\"bold\"/>\n"
            "      <style xml:id=\"u\" tts:textDecoration=\"underline\"/>\n"
            "    </styling>\n"
            "    <layout>\n"
            "      <region xml:id=\"bottom\" tts:origin=\"10% 10%\" tts:extent=\"80% 80%\" tts:displayAlign=\"after\"/>\n"
            "      <region xml:id=\"middle\" tts:origin=\"10% 10%\" tts:extent=\"80% 80%\" tts:displayAlign=\"center\"/>\n"
            "      <region xml:id=\"top\" tts:origin=\"10% 10%\" tts:extent=\"80% 80%\" tts:displayAlign=\"before\"/>\n"
            "    </layout>\n"
            "  </head>\n"
            "  <body style=\"s0\">\n"
            "    <div>\n"
            "      <p xml:id=\"sub1\" begin=\"00:00:01.000\" end=\"00:00:02.500\" region=\"top\">"
            "Hello &amp; <span style=\"i\">bye</span><br/><span tts:color=\"#ffff00\">x</span> &lt; y</p>\n"
            "      <p xml:id=\"sub2\" begin=\"00:00:03.000\" end=\"00:00:04.000\" region=\"top\" style=\"left\">left</p>\n"
            "    </div>\n"
            "  </body>\n"
            "</tt>\n");
}

TEST(TTMLWriter, ProfilesDifferWhereTheyMust) {
  model::Document d = srt({{1, 1000, 2500, "a <font color=\"#ff0000\">b</font>", {}}});
  // EBU-TT-D has no inline styling here: the colour becomes the style c1 in the head and the span
  // refers to it. Text without styling is wrapped in a span as well.
  std::string ebu = write(TTMLProfile::EBUTTD, d);
  EXPECT_NE(ebu.find("xmlns:ebuttm=\"urn:ebu:tt:metadata\""), std::string::npos);
  EXPECT_NE(ebu.find("<ebuttm:conformsToStandard>urn:ebu:tt:distribution:2018-04</ebuttm:conformsToStandard>"),
            std::string::npos);
  EXPECT_NE(ebu.find("<style xml:id=\"c1\" tts:color=\"#ff0000\"/>"), std::string::npos);
  EXPECT_NE(ebu.find("begin=\"00:00:01.000\" end=\"00:00:02.500\" region=\"bottom\">"
                     "<span>a </span><span style=\"c1\">b</span></p>"),
            std::string::npos);
  EXPECT_EQ(ebu.find("tts:color=\"#ff0000\">"), std::string::npos);  // never inline

  // DFXP counts ticks of 10000000 a second, so a millisecond is 10000 ticks and 2500 ms becomes
  // 25000000t.
  std::string dfxp = write(TTMLProfile::DFXP, d);
  EXPECT_NE(dfxp.find("ttp:profile=\"http://www.w3.org/ns/ttml/profile/dfxp-presentation\" ttp:tickRate=\"10000000\""),
            std::string::npos);
  EXPECT_NE(dfxp.find("begin=\"10000000t\" end=\"25000000t\""), std::string::npos);

  // At 30000/1001 frames a second, 1000 ms is frame 29.97, rounded to 30, and 2500 ms is frame
  // 74.9, rounded to 75. Labels count 30 frames to the second, which gives 01:00 and 02:15.
  std::string frames = write(TTMLProfile::IMSC, d, {"29.97", "en"});
  EXPECT_NE(frames.find("xml:lang=\"en\""), std::string::npos);
  EXPECT_NE(frames.find("ttp:frameRate=\"30\" ttp:frameRateMultiplier=\"1000 1001\""), std::string::npos);
  EXPECT_NE(frames.find("begin=\"00:00:01:00\" end=\"00:00:02:15\""), std::string::npos);
}

TEST(TTMLWriter, UnknownFrameRateIsRefused) {
  // The sink accepts everything, so the only possible source of an error is the writer itself.
  Chunks chunks([](std::string&) -> Result<void> { return {}; }, 256);
  auto ok = writeTTML(chunks, TTMLProfile::IMSC, srt({{1, 0, 1, "x", {}}}), {"12.5", ""});
  ASSERT_FALSE(ok.has_value());
  EXPECT_EQ(ok.error().message, "unsupported frame rate \"12.5\"");
}

// Every profile, read back: the same times (to the frame where frames are written) and the
// same styled runs and position.
TEST(TTMLWriter, ReadBackGivesTheSameCues) {
  model::Document d = testdocs::generate({"srt", 200, 7});
  // Two entries are replaced by hand to be sure of a colour, an underline, a top position and a
  // right-aligned cue with a line break, whatever the generator produces.
  d.Entries[3].Text = "{\\an8}<u>under</u> <font color=\"#00ff00\">green</font>";
  d.Entries[4].Text = "{\\an9}a\n<b>b</b>";
  struct Case {
    const char* name;
    TTMLProfile profile;
    TTMLOptions options;
    // The largest difference allowed in milliseconds: none where milliseconds or ticks are
    // written, otherwise half a frame rounded up. At 25 a frame lasts 40 ms, so 20; at 23.976 it
    // lasts 41.7 ms, so 21; at 29.97 it lasts 33.4 ms, so 17.
    double tolerance;
  } cases[] = {
      {"imsc", TTMLProfile::IMSC, {}, 0},
      {"imsc in frames", TTMLProfile::IMSC, {"25", ""}, 20},
      {"imsc at 23.976", TTMLProfile::IMSC, {"23.976", ""}, 21},
      {"ebu-tt-d", TTMLProfile::EBUTTD, {}, 0},
      {"dfxp", TTMLProfile::DFXP, {}, 0},
      {"dfxp in frames", TTMLProfile::DFXP, {"29.97", ""}, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::Document back = readBack(write(c.profile, d, c.options));
    // Must stop the test on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(back.Entries.size(), d.Entries.size());
    for (size_t i = 0; i < d.Entries.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_LE(std::abs(back.Entries[i].Start - d.Entries[i].Start), c.tolerance);
      EXPECT_LE(std::abs(back.Entries[i].End - d.Entries[i].End), c.tolerance);
      EXPECT_EQ(markup::Runs(back.Entries[i].Text), markup::Runs(d.Entries[i].Text))
          << back.Entries[i].Text << " / " << d.Entries[i].Text;
    }
  }
}

TEST(TTMLWriter, KeepsWhatATTMLSourceCarried) {
  model::Document d;
  d.Format = "ttml";
  // Header values are held as plain text: the "&" is escaped when the title is written and comes
  // back bare when it is read.
  d.Header = {"lang=fr", "title=Le film & co"};
  // For TTML, Fields holds the id and then the kept styling properties, separated by semicolons.
  // The second id repeats the first, and the third starts with a digit, which an XML id may not.
  d.Entries = {{1, 1000, 2000, "x", {"intro", "tts:fontFamily=Arial;tts:textOutline=black 5%"}},
               {2, 2000, 3000, "y", {"intro", ""}},
               {3, 3000, 4000, "z", {"9bad", ""}}};
  std::string imsc = write(TTMLProfile::IMSC, d);
  EXPECT_NE(imsc.find("xml:lang=\"fr\""), std::string::npos);
  EXPECT_NE(imsc.find("<ttm:title>Le film &amp; co</ttm:title>"), std::string::npos);
  model::Document back = readBack(imsc);
  EXPECT_EQ(back.Header, (std::vector<std::string>{"lang=fr", "title=Le film & co"}));
  ASSERT_EQ(back.Entries.size(), 3u);
  EXPECT_EQ(back.Entries[0].Fields, (model::Fields{"intro", "tts:fontFamily=Arial;tts:textOutline=black 5%"}));
  // The replacement is "sub" and the place of the cue, here the second; the first cue keeps
  // "intro".
  EXPECT_EQ(back.Entries[1].Fields[0], "sub2");  // ids stay unique
  EXPECT_EQ(back.Entries[2].Fields[0], "sub3");  // and valid names

  // EBU-TT-D: by reference, and only properties its profile allows.
  std::string ebu = write(TTMLProfile::EBUTTD, d);
  // The font family moves into a generated style x1, which the paragraph then names, while the
  // text outline is left out of this profile's output altogether.
  EXPECT_NE(ebu.find("<style xml:id=\"x1\" tts:fontFamily=\"Arial\"/>"), std::string::npos);
  EXPECT_NE(ebu.find("region=\"bottom\" style=\"x1\">"), std::string::npos);
  EXPECT_EQ(ebu.find("textOutline"), std::string::npos);
}

// Cues read from TTML, SCC or EBU-STL carry HTML-like tags, converted for ASS as SubRip's are.
TEST(TTMLWriter, DeliveryTextConvertsToScripts) {
  for (const char* format : {"ttml", "scc", "stl"}) {
    SCOPED_TRACE(format);
    // The position block passes through unchanged, the italic tags become override switches and
    // the line feed becomes \N.
    EXPECT_EQ(CueText("{\\an8}<i>a</i>\nb", format, "ass"), "{\\an8}{\\i1}a{\\i0}\\Nb");
  }
  EXPECT_EQ(CueText("{\\i1}a{\\i0}", "ass", "ttml"), "{\\i1}a{\\i0}");  // read by markup::Runs
}

}  // namespace
}  // namespace lumora::convert
