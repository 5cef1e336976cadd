/*
 * Checks how a format is picked from a file extension and the first bytes, and how the format
 * table answers by name. The FormatDetect tests build small tables with row and hand them to the
 * Detect that takes a table, so the rule is tried apart from the real rows. The FormatTable tests
 * use the Detect without a table, the lookups by name and the spelled lists, so their expected
 * values have to follow a change to the real formats.
 */
#include "format/format.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace lumora::format {
namespace {

// Rows shaped like formats still to come, to try the rule that picks among formats sharing
// an extension: two text formats of .txt told apart by their first bytes, three of .sub of
// which one (the last) has no sniff and takes what the others refuse, and one of .one
// alone whose sniff would refuse everything.
bool mpl2(std::string_view head) { return head.starts_with("["); }
// The size test comes first because it guards both indexes: head[8] needs nine bytes. In
// "00:00:01:Hello" the colons at 2 and 8 match, while "Hello", with five bytes, is refused before
// either is read.
bool tmplayer(std::string_view head) { return head.size() > 8 && head[2] == ':' && head[8] == ':'; }
bool microdvd(std::string_view head) { return head.starts_with("{"); }
// The length 4 is needed: built from the bare literal, the view would end at the first zero byte
// and be empty, and every head starts with an empty prefix.
bool vobsub(std::string_view head) { return head.starts_with(std::string_view("\0\0\1\xBA", 4)); }
bool never(std::string_view) { return false; }
bool always(std::string_view) { return true; }

// These arrays have static storage because row takes only a span, which does not own the strings
// and must not outlive them.
constexpr std::array<std::string_view, 1> kTXT = {"txt"};
constexpr std::array<std::string_view, 1> kSUB = {"sub"};
constexpr std::array<std::string_view, 1> kONE = {"one"};
constexpr std::array<std::string_view, 2> kBOTH = {"srt", "txt"};

// The values are positional, so a change to the order of Format's fields has to be repeated here.
// Rows differ only in name, extensions and sniff; family and time style are equal throughout and
// so cannot sway the choice.
Format row(std::string_view name, std::span<const std::string_view> ext, Sniff sniff) {
  return Format{name, ext, FormatFamily::Blocks, TimeStyle::Comma, false, false, sniff,
                "blocks", "", name, 1, {}, "", ""};
}

TEST(FormatDetect, SharedExtensionsAreToldApartByTheirFirstBytes) {
  const std::vector<Format> table = {
      row("mpl2", kTXT, mpl2),         row("tmplayer", kTXT, tmplayer),
      row("microdvd", kSUB, microdvd), row("vobsub", kSUB, vobsub),
      row("subviewer", kSUB, nullptr), row("lonely", kONE, never),
  };
  struct Case {
    std::string name, extension, head, want;  // want "" for none
  };
  const std::vector<Case> cases = {
      {"mpl2 by its bracket", "txt", "[10][25]Hello", "mpl2"},
      {"tmplayer by its time", "txt", "00:00:01:Hello", "tmplayer"},
      {"txt that neither claims, with no fallback", "txt", "Hello", ""},
      {"empty txt", "txt", "", ""},
      {"microdvd by its brace", "sub", "{1}{25}Hello", "microdvd"},
      {"vobsub by its pack header", "sub", std::string("\0\0\1\xBA\x44", 5), "vobsub"},
      {"subviewer takes what the sniffs refuse", "sub", "[INFORMATION]\n", "subviewer"},
      {"a lone candidate is taken on its extension", "one", "anything", "lonely"},
      {"an extension no row reads", "srt", "1\n00:00:01,000 --> 00:00:02,000\n", ""},
      {"the rule is case-exact: callers lower-case", "TXT", "[1][2]x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Format* got = Detect(table, c.extension, c.head);
    EXPECT_EQ(got == nullptr ? "" : std::string(got->Name), c.want);
  }
}

TEST(FormatDetect, SniffsRunInTableOrderOnTheFirstKibibytesOnly) {
  // Static, so the lambda can use it without a capture; only a lambda without captures converts to
  // a plain function pointer.
  static size_t seen = 0;
  Sniff measure = [](std::string_view head) {
    seen = head.size();
    return false;
  };
  // The first row refuses and the other two accept, so "second" shows that a refusal moves on and
  // that the earlier of two acceptances wins.
  const std::vector<Format> table = {row("first", kTXT, measure), row("second", kTXT, always),
                                     row("third", kTXT, always)};
  const std::string big(kSniffBytes * 3, '[');
  const Format* got = Detect(table, "txt", big);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->Name, "second");
  // The text is three times kSniffBytes long, so a head passed uncut would fail here, and so would
  // a first row that was skipped, as seen starts at 0.
  EXPECT_EQ(seen, kSniffBytes);
}

TEST(FormatDetect, AFormatOfSeveralExtensionsIsFoundByEach) {
  // The row without a sniff stands first, yet "[1][2]x" must reach mpl2: a sniff that accepts
  // beats the fallback whatever the table order.
  const std::vector<Format> table = {row("both", kBOTH, nullptr), row("mpl2", kTXT, mpl2)};
  EXPECT_EQ(Detect(table, "srt", "")->Name, "both");
  EXPECT_EQ(Detect(table, "txt", "[1][2]x")->Name, "mpl2");
  EXPECT_EQ(Detect(table, "txt", "plain")->Name, "both");  // the one without a sniff
}

// The four formats read today are chosen by their extension alone, whatever the bytes.
TEST(FormatTable, TheExistingFormatsAreChosenByExtension) {
  for (std::string_view name : {"srt", "vtt", "ass", "ssa"}) {
    SCOPED_TRACE(name);
    const Format* f = Detect(name, "[Script Info]\nWEBVTT\n{1}{2}");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Name, name);
    // Pointers are compared, so the lookups must return the same row and not an equal copy.
    EXPECT_EQ(Find(name), f);
    EXPECT_EQ(FindWritten(name), f);
    EXPECT_TRUE(Claimed(name));
  }
  for (std::string_view other : {"", "SRT", "srt "}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(Detect(other, ""), nullptr);
    EXPECT_EQ(Find(other), nullptr);
    EXPECT_FALSE(Claimed(other));
  }
}

// TTML of any profile is read as "ttml" from its three extensions; an .xml file that is not
// TTML falls to the EBU-TT-D row, which only writes.
TEST(FormatTable, DeliveryFormatsByExtensionAndFirstBytes) {
  const std::string ttml = "<?xml version=\"1.0\"?>\n<tt xmlns=\"http://www.w3.org/ns/ttml\">";
  struct Case {
    std::string_view extension;
    std::string head;
    std::string_view want;
  } cases[] = {
      {"ttml", ttml, "ttml"}, {"ttml", "<html>", "ttml"}, {"xml", ttml, "ttml"},
      {"xml", "<html>", "ebu-tt-d"}, {"dfxp", ttml, "ttml"}, {"dfxp", "", "dfxp"},
      {"scc", "Scenarist_SCC V1.0", "scc"}, {"stl", "850STL25.01", "stl"},
  };
  // The dfxp rows show the order of choice: a TTML head takes the file to "ttml", and an empty
  // head falls back to "dfxp". Under the extension ttml even an html head is accepted.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.extension) + " " + c.head);
    const Format* f = Detect(c.extension, c.head);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Name, c.want);
  }
  EXPECT_EQ(Find("ebu-tt-d")->Reader, "");
  EXPECT_EQ(FindWritten("ebu-tt-d")->Extensions.front(), "xml");
  EXPECT_EQ(FindWritten("dfxp")->Extensions.front(), "dfxp");
  for (std::string_view name : {"ttml", "ebu-tt-d", "dfxp", "stl"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Encodes(*Find(name), "UTF-8"));
    EXPECT_FALSE(Encodes(*Find(name), "UTF-16LE"));
    EXPECT_FALSE(Encodes(*Find(name), "Windows-1252"));
  }
  EXPECT_TRUE(Encodes(*Find("scc"), "Windows-1252"));
  EXPECT_FALSE(Encodes(*Find("scc"), "UTF-16LE"));
}

TEST(FormatTable, FamiliesAndTimeStyles) {
  struct Case {
    std::string_view name;
    bool script, blocks;
    TimeStyle time;
  };
  // A name can belong to neither family, as ttml, scc and stl do, so a false IsScript does not
  // imply blocks. TimeOf still answers for "source", with Comma.
  const std::vector<Case> cases = {
      {"srt", false, true, TimeStyle::Comma},
      {"vtt", false, true, TimeStyle::Dot},
      {"ass", true, false, TimeStyle::Centiseconds},
      {"ssa", true, false, TimeStyle::Centiseconds},
      {"ttml", false, false, TimeStyle::Dot},
      {"scc", false, false, TimeStyle::Dot},
      {"stl", false, false, TimeStyle::Dot},
      {"source", false, false, TimeStyle::Comma},
      {"", false, false, TimeStyle::Comma},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsScript(c.name), c.script);
    EXPECT_EQ(IsBlocks(c.name), c.blocks);
    EXPECT_EQ(TimeOf(c.name), c.time);
  }
}

TEST(FormatTable, ListsInTheirOrders) {
  std::vector<std::string_view> menu, written;
  for (const Format* f : Menu()) menu.push_back(f->Name);
  for (const Format* f : Written()) written.push_back(f->Name);
  // The two orders differ: vtt follows ssa in the menu but comes second among the written formats,
  // which also lack sup, idx, tmplayer, transcript and vobsub.
  EXPECT_EQ(menu, (std::vector<std::string_view>{"srt", "ass", "ssa", "vtt", "ttml", "ebu-tt-d", "dfxp",
                                                 "scc", "stl", "sup", "idx", "sbv", "microdvd", "subviewer",
                                                 "mpl2", "tmplayer", "sami", "lrc", "transcript", "vobsub"}));
  EXPECT_EQ(written, (std::vector<std::string_view>{"srt", "vtt", "ass", "ssa", "ttml", "ebu-tt-d", "dfxp",
                                                    "scc", "stl", "sbv", "microdvd", "subviewer", "mpl2",
                                                    "sami", "lrc"}));
  EXPECT_EQ(Spelled(".", " and "), ".srt, .vtt, .ass, .ssa, .ttml, .xml, .dfxp, .scc, .stl, .sup, .idx, .sbv, .sub, "
                                   ".txt, .mpl, .smi, .sami, .lrc and .json");
  EXPECT_EQ(SpelledWritten(" or "),
            "srt, vtt, ass, ssa, ttml, ebu-tt-d, dfxp, scc, stl, sbv, microdvd, subviewer, mpl2, sami or lrc");
  // Only the two ends of the list are pinned, so an encoding added in the middle does not fail
  // this test.
  EXPECT_TRUE(SpelledEncodings(" or ").starts_with("UTF-8, UTF-16LE, Windows-1252, Windows-1250, "));
  EXPECT_TRUE(SpelledEncodings(" or ").ends_with(", EUC-KR or CP949"));
  for (std::string_view name : {"srt", "vtt", "ass", "ssa"}) {
    const Format& f = *Find(name);
    SCOPED_TRACE(f.Name);
    EXPECT_EQ(f.Extensions.front(), f.Name);  // output names keep today's extensions
    EXPECT_TRUE(Encodes(f, "UTF-8") && Encodes(f, "UTF-16LE") && Encodes(f, "Windows-1252"));
    EXPECT_FALSE(Encodes(f, "UTF-16BE"));
    EXPECT_FALSE(Encodes(f, "utf-8"));
  }
}

// The shared extensions: each file goes to the format its first lines show; a VobSub .sub
// is known as images; text of none of them is refused.
TEST(FormatTable, SharedExtensionsBySniff) {
  // Unlike the made-up table above, .sub has no catch-all here: SRT text under it is refused, not
  // given to subviewer.
  struct Case {
    std::string_view extension;
    std::string_view head;
    std::string_view want;  // "" for refused
  } cases[] = {
      {"sub", "{1}{1}25\n{25}{50}Hi\n", "microdvd"},
      {"sub", "\xEF\xBB\xBF{25}{50}Hi\r\n", "microdvd"},
      {"sub", "[INFORMATION]\n[TITLE]\n", "subviewer"},
      {"sub", "00:00:01.00,00:00:02.00\nHi\n", "subviewer"},
      {"sub", "[00:00:01]\nHi\n", "subviewer"},
      {"sub", std::string_view("\x00\x00\x01\xBA\x44", 5), "vobsub"},
      {"sub", "1\n00:00:01,000 --> 00:00:02,000\nHi\n", ""},
      {"txt", "[10][20]Hi\n", "mpl2"},
      {"txt", "00:00:01:Hi\n0:00:05=There\n", "tmplayer"},
      {"txt", "{10}{20}Hi\n", "microdvd"},
      {"txt", "Notes about the film\n", ""},
      {"mpl", "anything", "mpl2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    const Format* f = Detect(c.extension, c.head);
    EXPECT_EQ(f ? f->Name : "", c.want);
  }
  // UTF-16 with its mark is looked at as its ASCII.
  std::string utf16 = "\xFF\xFE";
  // The braces make a two-character string, the ASCII byte and then a zero, which is the
  // little-endian order the FF FE mark announces. With parentheses the character would be taken as
  // a count, and '[' would append 91 zero bytes.
  for (char ch : std::string_view("[1][2]Hi\n")) utf16 += std::string{ch, '\0'};
  ASSERT_NE(Detect("txt", utf16), nullptr);
  EXPECT_EQ(Detect("txt", utf16)->Name, "mpl2");
}

}  // namespace
}  // namespace lumora::format
