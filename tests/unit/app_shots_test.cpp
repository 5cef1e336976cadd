// The shot-change repairs and findings through the service, with the changes from a keyframe
// file: a preview shows what applying does, the change is one undo step, a batch takes each
// file's own changes, and a file of another film or none at all changes nothing.
#include "app_fixture.h"

namespace lumora::app::testing {
namespace {

// At 25 fps (Aegisub's file gives the rate): changes at frames 100 (4 s) and 250 (10 s).
const char kKeyframes[] = "# keyframe format v1\nfps 25\n0\n100\n250\n";
// Cue 1 starts 3 frames after the change at 4 s; cue 2 ends 4 frames before the one at 10 s.
const char kNear[] =
    "1\n00:00:04,120 --> 00:00:06,000\nFirst\n\n"
    "2\n00:00:07,000 --> 00:00:09,840\nSecond\n\n";

repair::Operation snap(const std::string& shots) {
  repair::Operation op;
  op.Kind = "repair";
  op.Repair.ShotChanges = true;
  op.Shots = shots;
  return op;
}

class AppShots : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    settings::Settings s = app->GetSettings();
    s.Profile = "netflix-adult";
    ASSERT_TRUE(app->UseSettings(s).has_value());
  }
};

TEST_F(AppShots, PreviewEqualsApplyAndOneUndoStep) {
  std::string a = File("near.srt", kNear);
  std::string keys = File("film.keyframes.txt", kKeyframes);
  Import({a});
  auto issues = app->ShotIssues(a, keys);
  ASSERT_TRUE(issues.has_value()) << issues.error().message;
  ASSERT_EQ(issues->size(), 2u);
  EXPECT_EQ((*issues)[0].Code.view(), "shot_change_start");
  const View before = Get(a);
  auto preview = app->Preview(a, snap(keys));
  ASSERT_TRUE(preview.has_value()) << preview.error().message;
  ASSERT_EQ(preview->Changed, 2);
  ASSERT_TRUE(app->Apply(a, snap(keys)).has_value());
  const View after = Get(a);
  for (const auto& e : preview->Examples) EXPECT_EQ(after.Doc.Entries[size_t(e.Index) - 1], e);
  EXPECT_EQ(after.Report.Repairs,
            (std::vector<std::string>{"Set entry 1 start to 4000 ms (shot change)",
                                      "Set entry 2 end to 9920 ms (shot change)"}));
  EXPECT_TRUE(app->ShotIssues(a, keys)->empty());
  ASSERT_TRUE(app->History(a, false).has_value());
  EXPECT_EQ(Get(a).Doc, before.Doc);
  EXPECT_FALSE(Get(a).CanUndo) << "one undo step";
}

TEST_F(AppShots, ABatchSnapsEachFile) {
  std::string a = File("near.srt", kNear);
  std::string keys = File("film.keyframes.txt", kKeyframes);
  Import({a});
  Batch({a}, snap(keys), false);
  EXPECT_EQ(Get(a).Doc.Entries[0].Start, 4000);
  EXPECT_EQ(Get(a).Doc.Entries[1].End, 9920);
}

TEST_F(AppShots, NoChangesOrAnUnreadableFileChangeNothing) {
  std::string a = File("near.srt", kNear);
  std::string bad = File("bad.keyframes.txt", "12\nnot a frame\n");
  Import({a});
  struct Case {
    std::string name, shots, want;
  };
  const std::vector<Case> cases = {
      {"a bad keyframe file", bad, bad + ": line 2: not a frame number or a time: \"not a frame\""},
      {"no media beside it", "", "no media file for near.srt in " + dir.string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto preview = app->Preview(a, snap(c.shots));
    ASSERT_FALSE(preview.has_value());
    EXPECT_EQ(preview.error().message, c.want);
    EXPECT_FALSE(app->Apply(a, snap(c.shots)).has_value());
    EXPECT_FALSE(Get(a).CanUndo);
  }
  auto media = app->MediaShots((dir / "film.mkv").string());
  ASSERT_FALSE(media.has_value());
  EXPECT_EQ(media.error().message,
            (dir / "film.mkv").string() + ": shot changes not detected yet; detect them first");
}

}  // namespace
}  // namespace lumora::app::testing
