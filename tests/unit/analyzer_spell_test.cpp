// The spelling findings of the scanner, with a tiny dictionary and a counting checker.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analyzer/analyzer.h"
#include "analyzer_docs.h"
#include "spell_dictionary.h"

namespace lumora::analyzer {
namespace {

using model::Document;
using model::Issue;

// The tiny dictionary's words plus any given, counting how often each word is asked about.
class Counting : public spell::Checker {
 public:
  explicit Counting(const spell::Checker& inner) : inner_(inner) {}
  bool Known(std::string_view word) const override {
    std::lock_guard lock(mu_);
    ++known[std::string(word)];
    return inner_.Known(word);
  }
  std::vector<std::string> Suggest(std::string_view word) const override {
    std::lock_guard lock(mu_);
    ++suggested[std::string(word)];
    return inner_.Suggest(word);
  }
  mutable std::map<std::string, int> known;
  mutable std::map<std::string, int> suggested;

 private:
  const spell::Checker& inner_;
  mutable std::mutex mu_;
};

class ScanSpelling : public ::testing::Test {
 protected:
  testing::TinyDictionary dir;
  spell::Catalog catalog{{dir.Folder()}};
  spell::Speller speller{*catalog.Load("en_TEST"), nullptr};

  // The spelling findings as "entry:word" (the word read back from the message).
  std::vector<std::string> findings(const Document& d, const spell::Checker& c) {
    std::vector<std::string> out;
    for (const Issue& i : Scan(d, 500, 1000, nullptr, &c)) {
      if (i.Code != "spelling") continue;
      const std::string_view m = i.Message;
      const size_t open = m.find('"');
      out.push_back(std::to_string(i.Entry) + ":" +
                    std::string(m.substr(open + 1, m.find('"', open + 1) - open - 1)));
    }
    return out;
  }
};

TEST_F(ScanSpelling, ChecksThePlainWordsOfValidCues) {
  struct Case {
    std::string name;
    std::vector<std::string> texts;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {"known words", {"The cat sat on the mat."}, {}},
      {"tags and override blocks are not read",
       {"<font color=\"red\">cat</font> <i>teh</i>", "{\\an8\\i1}cat{\\i0} sat"},
       {"1:teh"}},
      {"character references decoded", {"cat &amp; mat &#99;at"}, {}},
      {"ASS line breaks", {"cat\\Nteh\\hmat"}, {"1:teh"}},
      {"one finding per word per cue", {"teh cat teh", "teh"}, {"1:teh", "2:teh"}},
      {"a capitalised opener is its lower-case form when seen",
       {"Teh cat.", "on teh mat. Teh"}, {"1:teh", "2:teh"}},
      {"a capitalised opener not seen otherwise stays", {"Zorg sat. Zorg"}, {"1:Zorg"}},
      {"names keep their capital", {"Paris sat. The cat on Paris"}, {}},
      {"in the order of the words", {"mta cat teh mta"}, {"1:mta", "1:teh"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<model::Entry> entries;
    for (const std::string& t : c.texts) entries.push_back(cue(entries.size() + 1, 0, 1000, t));
    EXPECT_EQ(findings(doc(entries), speller), c.want);
  }
}

TEST_F(ScanSpelling, MessagesCarryUpToFiveSuggestions) {
  const Document d = doc({cue(1, 0, 2000, "teh qqqqqqqqq")});
  const std::vector<Issue> got = Scan(d, 500, 1000, nullptr, &speller);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], (Issue{"spelling", 1, "Unknown word \"teh\" (suggestions: the)", "warning"}));
  EXPECT_EQ(got[1], (Issue{"spelling", 1, "Unknown word \"qqqqqqqqq\" (no suggestions)", "warning"}));
  // Many candidates are cut at five.
  testing::TinyDictionary many;
  many.Write("xx_MANY", "SET UTF-8\nTRY abcdefgh\n", "8\nbat\ncat\nfat\nhat\ngat\neat\ndat\naat\n");
  spell::Catalog c({many.Folder()});
  spell::Speller s(*c.Load("xx_MANY"), nullptr);
  const std::vector<Issue> five = Scan(doc({cue(1, 0, 2000, "zat")}), 500, 1000, nullptr, &s);
  ASSERT_EQ(five.size(), 1u);
  const std::string_view m = five[0].Message;
  EXPECT_EQ(std::count(m.begin(), m.end(), ','), 4) << m;
}

TEST_F(ScanSpelling, EachDistinctWordIsAskedOnce) {
  std::vector<model::Entry> entries;
  for (int i = 0; i < 50; ++i) entries.push_back(cue(i + 1, i * 1000, i * 1000 + 900, "teh cat. Teh mat"));
  Counting counting(speller);
  EXPECT_EQ(findings(doc(entries), counting).size(), 50u);
  EXPECT_EQ(counting.known, (std::map<std::string, int>{{"cat", 1}, {"mat", 1}, {"teh", 1}}));
  EXPECT_EQ(counting.suggested, (std::map<std::string, int>{{"teh", 1}}));
}

// The page reads the word and suggestions back from a finding's message.
TEST(ReadSpelling, ReadsBackWhatScanWrites) {
  struct Case {
    std::string message;
    std::optional<Misspelling> want;
  };
  const std::vector<Case> cases = {
      {"Unknown word \"teh\" (suggestions: the)", Misspelling{"teh", {"the"}}},
      {"Unknown word \"ação\" (suggestions: ação, a lot, açor)",
       Misspelling{"ação", {"ação", "a lot", "açor"}}},
      {"Unknown word \"don't\" (no suggestions)", Misspelling{"don't", {}}},
      {"Unknown word \"שלום\" (suggestions: שלומ)", Misspelling{"שלום", {"שלומ"}}},
      {"Unknown word \"a\\\"b\" (no suggestions)", std::nullopt},
      {"Unknown word \"teh\" (suggestions: the", std::nullopt},
      {"Line too long (45 > 42)", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const std::optional<Misspelling> got = ReadSpelling(c.message);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (!got) continue;
    EXPECT_EQ(got->word, c.want->word);
    EXPECT_EQ(got->suggestions, c.want->suggestions);
  }
}

TEST_F(ScanSpelling, InvalidCuesAndOtherFindingsAreKept) {
  model::Entry broken = cue(2, 0, 1000, "teh");
  broken.Invalid = true;
  const Document d = doc({cue(1, 0, 100, "mta"), broken, cue(3, 2000, 3000, "teh")});
  const std::vector<Issue> plain = Scan(d, 42, 20);
  const std::vector<Issue> spelled = Scan(d, 42, 20, nullptr, &speller);
  ASSERT_EQ(spelled.size(), plain.size() + 2);
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), spelled.begin()));
  EXPECT_EQ(findings(d, speller), (std::vector<std::string>{"1:mta", "3:teh"}));
  EXPECT_EQ(Scan(d, 42, 20, nullptr, nullptr), plain);
  spell::Speller accepting(*catalog.Load("en_TEST"), std::make_shared<spell::WordSet>(spell::WordSet{"teh"}));
  EXPECT_EQ(findings(d, accepting), (std::vector<std::string>{"1:mta"}));
}

}  // namespace
}  // namespace lumora::analyzer
