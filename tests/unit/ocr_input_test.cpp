// Bad picture files: each a clear error for the file or an issue on its cue, never a crash,
// and the good display sets around a bad one still read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "media/subpictures.h"
#include "ocr/ocr.h"
#include "pgs_writer.h"

namespace lumora::ocr {
namespace {

using testing::PgsDisplaySet;
using testing::PgsEntry;

std::string writeTemp(const std::string& name, const std::string& bytes) {
  auto path = std::filesystem::temp_directory_path() /
              ("lumora-ocr-in-" + std::to_string(getpid()) + "-" + name);
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

// A 40x20 picture: a white block (index 1) in the middle of transparent (index 0).
std::vector<uint8_t> block() {
  std::vector<uint8_t> px(40 * 20, 0);
  for (int y = 5; y < 15; y++)
    for (int x = 10; x < 30; x++) px[size_t(y) * 40 + x] = 1;
  return px;
}
const std::vector<PgsEntry> kWhite = {{0, 16, 128, 128, 0}, {1, 235, 128, 128, 255}};
const std::vector<PgsEntry> kInvisible = {{0, 16, 128, 128, 0}, {1, 235, 128, 128, 0}};

std::vector<std::string> codes(const model::Document& doc, int64_t entry) {
  std::vector<std::string> out;
  for (const model::Issue& i : doc.ParseIssues)
    if (i.Entry == entry) out.emplace_back(std::string_view(i.Code));
  return out;
}

TEST(PictureInput, APaletteWithNoVisibleColourIsAnEmptyCue) {
  std::string sup = PgsDisplaySet(1000, 900, 900, 40, 20, block(), kInvisible) +
                    PgsDisplaySet(2000, 0, 0, 0, 0, {}, {});
  auto p = Open(writeTemp("invisible.sup", sup), {});
  ASSERT_TRUE(p.ok()) << p.error->message;
  ASSERT_EQ(p.doc.Entries.size(), 1u);
  EXPECT_EQ(p.doc.Entries[0].Text, "");
  EXPECT_EQ(p.doc.Entries[0].Start, 1000);
  EXPECT_EQ(p.doc.Entries[0].End, 2000);
  EXPECT_EQ(codes(p.doc, 1), std::vector<std::string>{"ocr_empty"});
}

TEST(PictureInput, AForcedPictureIsMarked) {
  std::string sup = PgsDisplaySet(1000, 900, 900, 40, 20, block(), kWhite, true) +
                    PgsDisplaySet(2000, 0, 0, 0, 0, {}, {});
  auto pictures = media::ReadSubpictures(writeTemp("forced.sup", sup));
  ASSERT_TRUE(pictures) << pictures.error().message;
  ASSERT_EQ(pictures->Pictures.size(), 1u);
  EXPECT_TRUE(pictures->Pictures[0].Forced);
  EXPECT_EQ(pictures->Pictures[0].X, 900);
  EXPECT_EQ(pictures->FrameHeight, 1080);
}

TEST(PictureInput, ABrokenDisplaySetLeavesTheOthersRead) {
  std::string good = PgsDisplaySet(1000, 900, 900, 40, 20, block(), kWhite);
  std::string broken = PgsDisplaySet(3000, 900, 900, 40, 20, block(), kWhite);
  // Its object declared far larger than its data (the segments' own sizes kept true).
  size_t ods = 0;
  for (size_t at = 0; at + 13 <= broken.size(); at += 13 + (uint8_t(broken[at + 11]) << 8 | uint8_t(broken[at + 12])))
    if (broken[at + 10] == 0x15) ods = at;
  ASSERT_GT(ods, 0u);
  broken[ods + 13 + 7] = char(0x0F), broken[ods + 13 + 9] = char(0x0F);
  std::string sup = good + PgsDisplaySet(2000, 0, 0, 0, 0, {}, {}) + broken +
                    PgsDisplaySet(4000, 900, 900, 40, 20, block(), kWhite) +
                    PgsDisplaySet(5000, 0, 0, 0, 0, {}, {});
  auto pictures = media::ReadSubpictures(writeTemp("broken.sup", sup));
  ASSERT_TRUE(pictures) << pictures.error().message;
  ASSERT_GE(pictures->Pictures.size(), 2u);
  EXPECT_EQ(pictures->Pictures.front().StartMs, 1000);
  EXPECT_EQ(pictures->Pictures.front().EndMs, 2000);
  EXPECT_EQ(pictures->Pictures.back().StartMs, 4000);
  EXPECT_EQ(pictures->Pictures.back().EndMs, 5000);
}

TEST(PictureInput, FilesThatAreNoPicturesFailClearly) {
  struct Case {
    std::string name, bytes, error;
  } cases[] = {
      {"garbage.sup", std::string(200, 'x'), ""},
      {"empty.sup", "", ""},
      {"clears.sup", PgsDisplaySet(1000, 0, 0, 0, 0, {}, {}), "no subtitle pictures found"},
  };
  for (const Case& c : cases) {
    auto p = Open(writeTemp(c.name, c.bytes), {});
    ASSERT_FALSE(p.ok()) << c.name;
    EXPECT_NE(p.error->message.find(c.name), std::string::npos) << p.error->message;
    if (!c.error.empty()) {
      EXPECT_NE(p.error->message.find(c.error), std::string::npos);
    }
  }
  auto missing = Open("/nonexistent/film.sup", {});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error->message.rfind("open /nonexistent/film.sup: ", 0), 0u);
}

TEST(PictureInput, ALanguageWithoutDataNamesTheInstalledOnes) {
  std::string sup = PgsDisplaySet(1000, 900, 900, 40, 20, block(), kWhite) +
                    PgsDisplaySet(2000, 0, 0, 0, 0, {}, {});
  Options o;
  o.Language = "xx";
  auto p = Open(writeTemp("lang.sup", sup), o);
  ASSERT_FALSE(p.ok());
  EXPECT_NE(p.error->message.find("no OCR data for xx (installed: "), std::string::npos)
      << p.error->message;
  EXPECT_NE(p.error->message.find("eng"), std::string::npos);
}

}  // namespace
}  // namespace lumora::ocr
