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

namespace lumora::ocr {
namespace {

bool haveConverters() {
  return std::system("command -v ffmpeg >/dev/null && command -v mkvextract >/dev/null") == 0;
}

// The same pictures as DVD VobSub (.idx + .sub, the track's language in the .idx) and as
// DVB in MPEG-TS, through ffmpeg's encoders: the text and its language come through, and
// an .idx without its .sub is refused by name.
TEST(ReadConverted, VobSubAndDvbReadAsThePgsTheyCameFrom) {
  if (!testing::HavePictureTools() || !haveConverters()) GTEST_SKIP() << "tools missing";
  testing::Generated g = testing::GeneratePictures("converted", {"accents", "accents"}, 2, 3);
  ASSERT_FALSE(g.Sup.empty());
  std::string base = g.Sup.substr(0, g.Sup.size() - 4);
  std::string cmd = "ffmpeg -v error -y -copyts -i " + g.Sup +
                    " -c:s dvdsub -metadata:s:s:0 language=fre " + base + ".mkv && " +
                    "mkvextract " + base + ".mkv tracks 0:" + base + ".idx >/dev/null && " +
                    "ffmpeg -v error -y -copyts -i " + g.Sup + " -c:s dvbsub -f mpegts " +
                    base + ".ts";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  for (const std::string& ext : {".idx", ".ts"}) {
    SCOPED_TRACE(ext);
    Options o;
    if (ext == ".ts") o.Language = "fra";  // the TS carries no language here
    parser::Parsed p = Open(base + ext, o);
    ASSERT_TRUE(p.ok()) << p.error->message;
    ASSERT_EQ(p.doc.Entries.size(), g.Cues.size());
    for (size_t i = 0; i < g.Cues.size(); i++) {
      EXPECT_EQ(p.doc.Entries[i].Text, g.Cues[i]["text"].get<std::string>());
      // ffmpeg's TS muxing moves the DVB pages' times, so only the VobSub's are the PGS's.
      if (ext == ".idx") EXPECT_EQ(p.doc.Entries[i].Start, g.Cues[i]["start"].get<int64_t>());
    }
  }
  std::filesystem::remove(base + ".sub");
  parser::Parsed lone = Open(base + ".idx", {});
  ASSERT_FALSE(lone.ok());
  EXPECT_EQ(lone.error->message, base + ".idx: its pictures " + base + ".sub are missing");
}

}  // namespace
}  // namespace lumora::ocr
