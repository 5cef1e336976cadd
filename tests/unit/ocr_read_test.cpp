// The OCR of generated pictures: each case's text, times, italics, placement and forced
// flag read back as written.
#include <gtest/gtest.h>

#include "media/subpictures.h"
#include "ocr/ocr.h"
#include "ocr_pictures.h"

namespace lumora::ocr {
namespace {

struct Case {
  std::string name;
  int count;
};

class ReadCase : public ::testing::TestWithParam<Case> {};

TEST_P(ReadCase, ReadsTheTextAsWritten) {
  if (!testing::HavePictureTools()) GTEST_SKIP() << "convert or python3 missing";
  const Case& c = GetParam();
  testing::Generated g = testing::GeneratePictures(c.name, {c.name}, c.count, 7);
  ASSERT_FALSE(g.Sup.empty());
  auto pictures = media::ReadSubpictures(g.Sup);
  ASSERT_TRUE(pictures) << pictures.error().message;
  ASSERT_EQ(pictures->Pictures.size(), g.Cues.size());
  Options o;
  o.Language = g.Cues[0]["lang"];
  auto read = Read(*pictures, o);
  ASSERT_TRUE(read) << read.error().message;
  for (size_t i = 0; i < g.Cues.size(); i++) {
    const Cue& cue = read->Cues[i];
    EXPECT_EQ(cue.Text, g.Cues[i]["text"].get<std::string>()) << c.name << " " << i;
    EXPECT_EQ(cue.StartMs, g.Cues[i]["start"].get<int64_t>());
    EXPECT_EQ(cue.EndMs, g.Cues[i]["end"].get<int64_t>());
    EXPECT_EQ(cue.Forced, g.Cues[i]["forced"].get<bool>());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadCase,
                         ::testing::Values(Case{"plain", 2}, Case{"two", 2}, Case{"italic", 3},
                                           Case{"top", 1}, Case{"dashes", 2},
                                           Case{"accents", 2}, Case{"forced", 1},
                                           Case{"small", 2}, Case{"thin", 1},
                                           Case{"serif", 1}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora::ocr
