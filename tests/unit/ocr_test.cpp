// The OCR module without the engine: the confusion rules, the cue's text, and the
// preparation of pictures (lines, slant, compositing).
#include <gtest/gtest.h>

#include <set>

#include "ocr/engine.h"
#include "ocr/prepare.h"
#include "ocr/text.h"

namespace lumora::ocr {
namespace {

// A small stand-in for the dictionary.
bool known(std::string_view w) {
  static const std::set<std::string_view> words = {
      "I",    "It",   "it",     "is",   "mine", "modern", "burn",  "turn", "corner", "time",
      "The",  "the",  "Okay",   "going", "Go",  "home",   "Where", "are",  "you",    "Ill",
      "arm",  "warm", "barn",   "me",   "Is"};
  return words.contains(w);
}

struct RuleCase {
  std::string in, language, want;
};

TEST(RepairLine, AppliesTheConfusionRules) {
  const RuleCase cases[] = {
      // | and l for I: alone always, first in a word only where the dictionary agrees
      {"| know.", "eng", "I know."},
      {"l'm here, l'll go.", "eng", "I'm here, I'll go."},
      {"] don't know.", "eng", "I don't know."},
      {"lt is mine.", "eng", "It is mine."},
      {"- lt is. lt is.", "eng", "- It is. It is."},
      {"The ls", "eng", "The ls"},  // mid-sentence: not "Is"
      {"l'aube", "fra", "l'aube"},
      // rn and m: whichever the dictionary knows
      {"It is rnine.", "eng", "It is mine."},
      {"The comer", "eng", "The corner"},
      {"burn and turn and barn", "eng", "burn and turn and barn"},
      {"rnodern warm", "eng", "modern warm"},
      // 0 for O among letters, not in numbers
      {"0kay, g0ing h0me at 10:30.", "eng", "Okay, going home at 10:30."},
      // quotes and apostrophes
      {"It\u2019s \u201cmine\u201d", "eng", "It's \"mine\""},
      {"''Go home''", "eng", "\"Go home\""},
      // dialogue dashes
      {"\u2014Where are you?", "eng", "- Where are you?"},
      {"-Okay.", "eng", "- Okay."},
      // spacing of punctuation: none before in English, French's own
      {"Where are you ? Go home .", "eng", "Where are you? Go home."},
      {"Où es-tu? Viens ,vite!", "fra", "Où es-tu ? Viens, vite !"},
      {"Il dit : oui ; non", "fra", "Il dit : oui ; non"},
  };
  for (const RuleCase& c : cases) EXPECT_EQ(RepairLine(c.in, c.language, known), c.want) << c.in;
}

TEST(RepairLine, LeavesJudgedRulesAloneWithoutADictionary) {
  EXPECT_EQ(RepairLine("lt is rnine", "eng", {}), "lt is rnine");
  EXPECT_EQ(RepairLine("| l'm", "eng", {}), "I I'm");  // the unambiguous rules still apply
}

TEST(CueText, WritesLinesItalicsAndPlacement) {
  struct Case {
    std::vector<ReadLine> lines;
    bool top;
    std::string want;
  } cases[] = {
      {{{"One.", false}, {"Two.", false}}, false, "One.\nTwo."},
      {{{"One.", true}, {"Two.", true}}, false, "<i>One.\nTwo.</i>"},
      {{{"- One.", false}, {"- Two.", true}}, false, "- One.\n<i>- Two.</i>"},
      {{{"Top.", false}}, true, "{\\an8}Top."},
      {{{"Top.", true}}, true, "{\\an8}<i>Top.</i>"},
      {{{"", true}, {"Kept.", false}}, false, "Kept."},
      {{}, false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CueText(c.lines, c.top), c.want) << c.want;
}

TEST(AtTop, ByTheMiddleOfThePicture) {
  EXPECT_TRUE(AtTop(60, 100, 1080));
  EXPECT_FALSE(AtTop(900, 100, 1080));
  EXPECT_FALSE(AtTop(60, 100, 0));  // no frame size: not placed
}

// A picture with filled rectangles (x, y, w, h) of colour 1 on transparent 0.
std::vector<uint8_t> boxes(int w, int h, std::initializer_list<std::array<int, 4>> rects) {
  std::vector<uint8_t> px(size_t(w) * h, 0);
  for (const auto& r : rects)
    for (int y = r[1]; y < r[1] + r[3]; y++)
      for (int x = r[0]; x < r[0] + r[2]; x++) px[size_t(y) * w + x] = 1;
  return px;
}
const std::vector<uint32_t> kWhite = {0, 0xFFFFFFFF};

Grey picture(int w, int h, std::initializer_list<std::array<int, 4>> rects) {
  return Composite(boxes(w, h, rects), kWhite, w, h);
}

TEST(Prepare, CompositesThePaletteOverBlack) {
  const std::vector<uint32_t> palette = {0xFFFFFFFF, 0x80FFFFFF, 0xFF000000, 0x00FFFFFF};
  Grey g = Composite(std::vector<uint8_t>{0, 1, 2, 3, 4}, palette, 5, 1);
  EXPECT_EQ(g.Pixels, (std::vector<uint8_t>{255, 128, 0, 0, 0}));  // 4: past the palette
  // A palette whose colours are all transparent shows nothing.
  const std::vector<uint32_t> invisible = {0, 0x00FFFFFF};
  EXPECT_FALSE(HasInk(Composite(boxes(20, 10, {{2, 2, 10, 5}}), invisible, 20, 10)));
  EXPECT_TRUE(HasInk(picture(20, 10, {{2, 2, 10, 5}})));
}

TEST(Prepare, SplitsLinesAndJoinsAccentsToThem) {
  // Two lines of height 30 with a gap, and a 4-row accent just above the second.
  Grey g = picture(100, 100, {{5, 5, 90, 30}, {10, 50, 5, 4}, {5, 58, 90, 30}});
  auto bands = LineBands(g);
  ASSERT_EQ(bands.size(), 2u);
  EXPECT_EQ(bands[0], (std::pair{5, 35}));
  EXPECT_EQ(bands[1], (std::pair{50, 88}));
  auto lines = SplitLines(g);
  ASSERT_EQ(lines.size(), 2u);
  // Dark on light, with a light margin.
  EXPECT_EQ(lines[0].Image.At(0, 0), 255);
  EXPECT_EQ(lines[0].Image.At(lines[0].Image.Width / 2, lines[0].Image.Height / 2), 0);
}

TEST(Prepare, ScalesSmallLinesUp) {
  Grey g = picture(60, 20, {{5, 5, 50, 10}});
  auto lines = SplitLines(g);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_GE(lines[0].Image.Height, kMinLineHeight);
}

// Vertical strokes sheared by s: row y's strokes shifted right by s * (h - 1 - y).
Grey strokes(double s) {
  const int w = 200, h = 40;
  Grey g{w, h, std::vector<uint8_t>(size_t(w) * h)};
  for (int y = 0; y < h; y++)
    for (int stroke = 0; stroke < 8; stroke++)
      for (int t = 0; t < 4; t++) {
        int x = 20 + stroke * 20 + t + int(s * (h - 1 - y));
        g.Pixels[size_t(y) * w + x] = 255;
      }
  return g;
}

TEST(Prepare, MeasuresTheSlantOfStrokes) {
  EXPECT_EQ(MeasureSlant(strokes(0)).Shear, 0);
  Slant italic = MeasureSlant(strokes(0.2));
  EXPECT_NEAR(italic.Shear, 0.2, 0.03);
  EXPECT_GT(italic.Gain, kItalicGain);
  EXPECT_TRUE(SplitLines(strokes(0.2))[0].Italic);
  EXPECT_FALSE(SplitLines(strokes(0))[0].Italic);
}

TEST(Languages, NamesTheCodesOfContainersAndIdxFiles) {
  const std::pair<std::string, std::string> cases[] = {
      {"en", "eng"}, {"eng", "eng"}, {"fre", "fra"}, {"FR", "fra"}, {"ger", "deu"},
      {"dut", "nld"}, {"xx", ""},
  };
  for (const auto& [code, want] : cases) EXPECT_EQ(LanguageName(code), want) << code;
  EXPECT_EQ(ShortName("deu"), "de");
}

}  // namespace
}  // namespace lumora::ocr
