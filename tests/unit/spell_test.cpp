#include "spell/spell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "spell/user_words.h"
#include "spell/words.h"
#include "spell_dictionary.h"

namespace lumora::spell {
namespace {

using testing::TinyDictionary;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Words, SplitsAtNonLettersAndMarksSentenceStarts) {
  struct Case {
    std::string name;
    std::string text;
    std::vector<std::pair<std::string, bool>> want;  // word, opens a sentence
  };
  const std::vector<Case> cases = {
      {"sentences", "Hi. Don't go! Now?then", {{"Hi", true}, {"Don't", true}, {"go", false},
                                               {"Now", true}, {"then", true}}},
      {"apostrophes between letters only", "l'homme d\u2019accord rock 'n' roll",
       {{"l'homme", true}, {"d\u2019accord", false}, {"rock", false}, {"n", false},
        {"roll", false}}},
      {"digits make no word", "3D mp3 ok 42", {{"ok", false}}},
      {"escapes and line breaks", "one\\Ntwo\\hthree\nfour",
       {{"one", true}, {"two", false}, {"three", false}, {"four", false}}},
      {"dialogue dashes", "- Yes\n- No \u2014 maybe\n\u2013 Why",
       {{"Yes", true}, {"No", true}, {"maybe", false}, {"Why", true}}},
      {"unicode letters and marks", "\u00c7a va\u2026 U\u0308ber \u0645\u0631\u062d\u0628\u0627",
       {{"\u00c7a", true}, {"va", false}, {"U\u0308ber", true},
        {"\u0645\u0631\u062d\u0628\u0627", false}}},
      // Chinese, Japanese and Thai put no spaces between words: what spaces cut out of them
      // is a phrase, never a word to look up.
      {"scripts without spaces", "OK \u4f60\u597d\u4e16\u754c \u3053\u3093\u306b\u3061\u306f"
       "\u30c6\u30ec\u30d3 \u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35\u0e04\u0e23\u0e31\u0e1a fine",
       {{"OK", true}, {"fine", false}}},
      {"addresses and paths", "mail me@host or see /usr/bin now",
       {{"mail", true}, {"or", false}, {"see", false}, {"now", false}}},
      {"nothing", " ... \n -- ", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::string, bool>> got;
    for (const Word& w : Words(c.text)) got.emplace_back(std::string(w.text), w.sentenceStart);
    EXPECT_EQ(got, c.want);
  }
}

TEST(Words, CapitalisedAndLowerFirst) {
  EXPECT_TRUE(Capitalised("Teh"));
  EXPECT_TRUE(Capitalised("\u00c9t\u00e9"));
  EXPECT_FALSE(Capitalised("NASA"));
  EXPECT_FALSE(Capitalised("teh"));
  EXPECT_FALSE(Capitalised("McDonald"));
  EXPECT_EQ(LowerFirst("\u00c9t\u00e9"), "\u00e9t\u00e9");
}

TEST(Catalog, ResolvesNamesAndTags) {
  TinyDictionary dir;
  for (const char* name : {"en_US", "en_GB", "fr", "de_AT", "de_DE", "pt_BR"}) {
    dir.Write(name, "SET UTF-8\n", "0\n");
  }
  std::ofstream(dir.Folder() + "/xx_XX.aff") << "SET UTF-8\n";  // no .dic: not listed
  Catalog c({dir.Folder()});
  EXPECT_EQ(c.Languages(), (std::vector<std::string>{"de_AT", "de_DE", "en_GB", "en_TEST",
                                                     "en_US", "fr", "pt_BR"}));
  struct Case {
    std::string name;
    std::string want;  // the language, or the error
  };
  const std::string available = "(available: de_AT, de_DE, en_GB, en_TEST, en_US, fr, pt_BR)";
  const std::vector<Case> cases = {
      {"en_US", "en_US"},   {"en-us", "en_US"}, {"EN_gb", "en_GB"}, {"de", "de_DE"},
      {"en", "en_GB"},      {"pt", "pt_BR"},    {"fr", "fr"},       {"fr-CA", "fr"},
      {"xx", "unknown spelling language \"xx\" " + available},
      {"", "unknown spelling language \"\" " + available},
      {"e", "unknown spelling language \"e\" " + available},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto got = c.Resolve(k.name);
    EXPECT_EQ(got ? *got : got.error().message, k.want);
  }
  Catalog empty({dir.Folder() + "/none"});
  EXPECT_EQ(empty.Resolve("en").error().message,
            "no spelling dictionaries are installed (looked in " + dir.Folder() + "/none)");
}

TEST(Catalog, LoadsATinyDictionaryOnceAndChecksWords) {
  TinyDictionary dir;
  Catalog c({dir.Folder()});
  auto dict = c.Load("en-test");
  ASSERT_TRUE(dict) << dict.error().message;
  EXPECT_EQ((*dict)->Language(), "en_TEST");
  struct Case {
    std::string word;
    bool known;
  };
  for (const Case& k : std::vector<Case>{{"the", true}, {"The", true}, {"THE", true},
                                         {"Paris", true}, {"paris", false}, {"teh", false},
                                         {"don't", true}, {"mats", false}}) {
    SCOPED_TRACE(k.word);
    EXPECT_EQ((*dict)->Known(k.word), k.known);
  }
  auto suggestions = (*dict)->Suggest("teh");
  ASSERT_FALSE(suggestions.empty());
  EXPECT_EQ(suggestions.front(), "the");
  EXPECT_LE((*dict)->Suggest("at", 2).size(), 2u);

  // Concurrent first loads of another catalog share one dictionary.
  Catalog fresh({dir.Folder()});
  std::vector<DictionaryPtr> got(4);
  {
    std::vector<std::jthread> threads;
    for (size_t i = 0; i < got.size(); ++i) {
      threads.emplace_back([&, i] { got[i] = *fresh.Load("en_TEST"); });
    }
  }
  for (const DictionaryPtr& d : got) EXPECT_EQ(d, got.front());
  EXPECT_EQ(*fresh.Load("en_test"), got.front());
}

TEST(Catalog, RefusesWhatItCannotLoad) {
  TinyDictionary dir;
  dir.Write("la_TIN", "SET ISO8859-1\n", "1\nunus\n");
  Catalog c({dir.Folder()});
  EXPECT_EQ(c.Load("la_TIN").error().message,
            "spelling dictionary la_TIN: encoding ISO8859-1 is not supported (only UTF-8)");
  EXPECT_EQ(c.Load("zz").error().message,
            "unknown spelling language \"zz\" (available: en_TEST, la_TIN)");
}

TEST(Speller, AcceptsTheUsersWords) {
  TinyDictionary dir;
  Catalog c({dir.Folder()});
  auto words = std::make_shared<WordSet>(WordSet{"Zorg"});
  Speller s(*c.Load("en_TEST"), words);
  EXPECT_TRUE(s.Known("Zorg"));
  EXPECT_TRUE(s.Known("cat"));
  EXPECT_FALSE(s.Known("zorg"));
  Speller bare(*c.Load("en_TEST"), nullptr);
  EXPECT_FALSE(bare.Known("Zorg"));
}

TEST(InstalledDictionary, ChecksEnglishWhenInstalled) {
  if (!std::filesystem::exists(std::string(kInstalledFolder) + "/en_US.dic")) {
    GTEST_SKIP() << "no en_US dictionary installed";
  }
  auto dict = Installed().Load("en");
  ASSERT_TRUE(dict) << dict.error().message;
  EXPECT_TRUE((*dict)->Known("receive"));
  EXPECT_TRUE((*dict)->Known("don't"));
  EXPECT_TRUE((*dict)->Known("don\u2019t"));
  EXPECT_FALSE((*dict)->Known("recieve"));
  auto s = (*dict)->Suggest("recieve");
  EXPECT_LE(s.size(), kSuggestions);
  EXPECT_NE(std::find(s.begin(), s.end(), "receive"), s.end());
}

// SuggestEach and Prefetch make words on helper threads with Hunspell objects of their own:
// the suggestions must be those one object makes for each word alone, repeats, words asked
// before and words prefetched included, also when two scans ask at once. For each installed
// language of the table.
TEST(InstalledDictionary, SuggestEachMatchesSuggestingOneAtATime) {
  struct Case {
    std::string language;
    std::vector<std::string_view> words;
  };
  const std::vector<Case> cases = {
      {"en_US", {"recieve", "teh", "definately", "teh", "Kaelen", "seperate", "wierd", "occured", "acheive"}},
      {"de_DE", {"Fahrad", "Strasenbahn", "Wohnungschlüssel", "gestren", "Fahrad", "Haustürschlusel"}},
      {"es_ES", {"aora", "niñio", "corazon", "habia", "aora", "mañanna"}},
      {"fr", {"aujourdhui", "beacoup", "maison", "sil", "beacoup", "éléphan"}},
      {"pt_BR", {"açao", "nao", "voce", "amanha", "nao", "coraçao"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    if (!std::filesystem::exists(std::string(kInstalledFolder) + "/" + c.language + ".dic")) continue;
    Catalog alone({std::string(kInstalledFolder)});
    auto one = alone.Load(c.language);
    ASSERT_TRUE(one) << one.error().message;
    std::vector<std::vector<std::string>> want;
    for (std::string_view w : c.words) want.push_back((*one)->Suggest(w));
    Catalog shared({std::string(kInstalledFolder)});
    auto many = shared.Load(c.language);
    ASSERT_TRUE(many) << many.error().message;
    (*many)->Suggest(c.words[1], 2);  // asked before, with fewer wanted
    (*many)->Prefetch(c.words[2]);
    std::vector<std::vector<std::vector<std::string>>> got(2);
    {
      std::vector<std::jthread> scans;
      for (auto& g : got) scans.emplace_back([&] { g = (*many)->SuggestEach(c.words); });
    }
    for (const auto& g : got) EXPECT_EQ(g, want);
    EXPECT_EQ((*many)->SuggestEach({c.words[0]}, 1),
              (std::vector<std::vector<std::string>>{{(*one)->Suggest(c.words[0], 1)}}));
  }
  Catalog empty({std::string(kInstalledFolder)});
  if (auto d = empty.Load("en_US")) EXPECT_TRUE((*d)->SuggestEach({}).empty());
}

class UserWordsTest : public ::testing::Test {
 protected:
  TinyDictionary dir;  // only for its fresh folder
  std::string path = dir.Folder() + "/config/Lumora/words.txt";
};

TEST_F(UserWordsTest, AddsSavesAndReloads) {
  UserWords w(path);
  EXPECT_EQ(w.Add("Zorg").error().message, "personal word list " + path + ": not read yet");
  ASSERT_TRUE(w.Load());  // missing: an empty list
  const uint64_t before = w.Current().version;
  ASSERT_TRUE(w.Add("Zorg"));
  ASSERT_TRUE(w.Add("na\u00efve"));
  ASSERT_TRUE(w.Add("Zorg"));
  EXPECT_EQ(readAll(path), "Zorg\nna\u00efve\n");
  ASSERT_TRUE(w.Ignore("teh"));
  const Accepted now = w.Current();
  EXPECT_GT(now.version, before);
  EXPECT_EQ(*now.words, (WordSet{"Zorg", "na\u00efve", "teh"}));
  EXPECT_EQ(w.Add("two words").error().message, "white space or a control character in a word");
  EXPECT_EQ(w.Ignore("").error().message, "empty word");

  UserWords again(path);
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.Personal(), (std::vector<std::string>{"Zorg", "na\u00efve"}));
  EXPECT_EQ(*again.Current().words, (WordSet{"Zorg", "na\u00efve"}));  // ignored: session only
  for (const auto& e : std::filesystem::directory_iterator(dir.Folder() + "/config/Lumora")) {
    EXPECT_EQ(e.path().filename(), "words.txt");  // no temporary file left
  }
}

TEST_F(UserWordsTest, ABrokenListIsReportedAndLeftAlone) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string why;
  };
  const std::vector<Case> cases = {
      {"not UTF-8", "one\n\xff\xfe\n", "not UTF-8 text"},
      {"white space", "one\ntwo words\n", "line 2: white space or a control character in a word"},
      {"empty line", "one\n\ntwo\n", "line 2: empty word"},
      {"control", "one\ttab\n", "line 1: white space or a control character in a word"},
      {"carriage return", "one\r\n", "line 1: white space or a control character in a word"},
  };
  std::filesystem::create_directories(dir.Folder() + "/config/Lumora");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    UserWords w(path);
    const std::string want = "personal word list " + path + ": " + c.why;
    auto loaded = w.Load();
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().message, want);
    EXPECT_TRUE(w.Current().words->empty());
    EXPECT_EQ(w.Add("Zorg").error().message, want);
    EXPECT_TRUE(w.Ignore("Zorg"));  // the session still works
    EXPECT_EQ(readAll(path), c.bytes);
    // Mended on disk, the list is read again and may be added to.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "one\n";
    ASSERT_TRUE(w.Load());
    ASSERT_TRUE(w.Add("two"));
    EXPECT_EQ(readAll(path), "one\ntwo\n");
  }
}

TEST_F(UserWordsTest, WithoutAFileTheListLivesInMemory) {
  UserWords w;
  ASSERT_TRUE(w.Load());
  ASSERT_TRUE(w.Add("Zorg"));
  EXPECT_EQ(*w.Current().words, WordSet{"Zorg"});
}

}  // namespace
}  // namespace lumora::spell
