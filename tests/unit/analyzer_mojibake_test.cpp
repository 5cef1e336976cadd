// Mojibake: repaired where UTF-8 was read as Windows-1252, never found in correct text, and
// reported once per file only when a delivery profile is given.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "analyzer/analyzer.h"
#include "analyzer/mojibake.h"
#include "analyzer_docs.h"

namespace lumora::analyzer {
namespace {

TEST(Mojibake, RepairsOnlyTheMisreadRuns) {
  struct Case {
    std::string name;
    std::string text;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"two-byte letter", "Caf\u00C3\u00A9", "Caf\u00E9"},
      {"three-byte quote", "it\u00E2\u20AC\u2122s", "it\u2019s"},
      {"capital with a cp1252 trail", "\u00C3\u2030t\u00C3\u00A9", "\u00C9t\u00E9"},
      {"music note", "\u00E2\u2122\u00AA la", "\u266A la"},
      {"an undefined byte kept as a C1 control", "\u00C3\u0081gua", "\u00C1gua"},
      {"correct text beside it is kept", "\u00E9t\u00E9 / \u00C3\u00A9t\u00C3\u00A9",
       "\u00E9t\u00E9 / \u00E9t\u00E9"},
      {"markup is kept", "<i>Ol\u00C3\u00A1</i>{\\b1}", "<i>Ol\u00E1</i>{\\b1}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(HasMojibake(c.text));
    EXPECT_EQ(UndoMojibake(c.text), std::optional<std::string>(c.want));
  }
}

TEST(Mojibake, NoFalsePositivesOnCorrectText) {
  const std::vector<std::string> texts = {
      // Portuguese
      "A\u00E7\u00E3o, cora\u00E7\u00E3o, n\u00E3o, p\u00E3o, m\u00E3e, irm\u00E3!",
      "S\u00C3O PAULO, JO\u00C3O E A IRM\u00C3 \u00C0S TR\u00CAS",
      "Voc\u00EA j\u00E1 comeu? \u00C9 av\u00F3 \u00B7 n\u00BA 3",
      // French
      "\u00C7a va ? \u00AB Tr\u00E8s \u00BB bien, o\u00F9 est l\u2019h\u00F4tel\u2026 No\u00EBl",
      "\u00C9L\u00C8VE \u00C0 L\u2019\u00C9COLE, c\u0153ur, na\u00EFve, d\u00E9j\u00E0 \u00A0!",
      // German
      "\u201EFu\u00DF\u201C, Gr\u00F6\u00DFe, Stra\u00DFe, \u00FCberm\u00E4\u00DFig \u2013 \u00C4\u00D6\u00DC",
      "\u201EGRO\u00DF\u201C \u00BBS\u00FC\u00DF\u00AB \u00E4\u00F6\u00FC\u00DF \u00A7 3 \u00B0C",
  };
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    EXPECT_FALSE(HasMojibake(t));
    EXPECT_EQ(UndoMojibake(t), std::nullopt);
  }
}

TEST(Mojibake, OneFindingPerFileWithAProfileOnly) {
  const model::Document d = doc({cue(1, 0, 1000, "fine"), cue(2, 2000, 3000, "Caf\u00C3\u00A9"),
                                 cue(3, 4000, 5000, "\u00C3\u00A9t\u00C3\u00A9")});
  EXPECT_EQ(Scan(d, 500, 1000, nullptr), Scan(d, 500, 1000));
  const profile::Profile* p = profile::Find("bbc");
  std::vector<model::Issue> all = Scan(d, 500, 1000, p);
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back().Code, "mojibake");
  EXPECT_EQ(all.back().Entry, 2);
  EXPECT_EQ(all.back().Message, "Text looks like UTF-8 read as Windows-1252 (mojibake)");
  EXPECT_EQ(std::count_if(all.begin(), all.end(),
                          [](const model::Issue& i) { return i.Code == "mojibake"; }),
            1);
}

}  // namespace
}  // namespace lumora::analyzer
