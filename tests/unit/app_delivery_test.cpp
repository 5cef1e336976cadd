// The delivery repairs through the service: the settings' profile is used, a preview shows
// what applying does, the change is one undo step, and batches take the same profile.
#include "app_fixture.h"

namespace lumora::app::testing {
namespace {

// Runs single delivery switches on a three-cue file and compares preview, stored document and
// repair log. A pointer to a bool member of the options picks the switch, which lets a table list
// switches as data. The operation carries no profile, so a test that needs one calls UseProfile
// before Preview, Apply or Batch.
repair::Operation delivery(bool repair::Options::*field) {
  repair::Operation op;
  op.Kind = "repair";
  op.Repair.*field = true;
  return op;
}

// Cue 1 overlaps cue 2, cue 2 is too short, cue 3 holds a sound description and mojibake.
const char kTight[] =
    "1\n00:00:01,000 --> 00:00:03,000\nFirst\n\n"
    "2\n00:00:02,900 --> 00:00:03,200\nSecond\n\n"
    "3\n00:00:06,000 --> 00:00:08,000\n[bell] Caf\xC3\x83\xC2\xA9\n\n";

class AppDelivery : public AppTest {
 protected:
  // Starts from the current settings so that only the profile differs. A failed ASSERT here leaves
  // this helper, not the test that called it.
  void UseProfile(const std::string& name) {
    settings::Settings s = app->GetSettings();
    s.Profile = name;
    ASSERT_TRUE(app->UseSettings(s).has_value());
  }
};

TEST_F(AppDelivery, PreviewEqualsApplyAndOneUndoStep) {
  struct Case {
    std::string name;
    bool repair::Options::*field;
    std::vector<std::string> wantLog;
  };
  // The times follow from cue 2, which starts at 2900: an end of 2816 for cue 1 leaves a gap of 84
  // ms, and an end of 3733 for cue 2 makes it last 833 ms. Each switch touches exactly one cue.
  const std::vector<Case> cases = {
      {"minimum gap", &repair::Options::MinGap, {"Set entry 1 end to 2816 ms (minimum gap)"}},
      {"durations", &repair::Options::CueDurations,
       {"Set entry 2 end to 3733 ms (minimum duration)"}},
      {"hearing-impaired", &repair::Options::HearingImpaired,
       {"Removed hearing-impaired text 3"}},
      {"mojibake", &repair::Options::Mojibake, {"Repaired mojibake 3"}},
  };
  std::string a = File("tight.srt", kTight);
  Import({a});
  UseProfile("netflix-adult");
  const View before = Get(a);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto preview = app->Preview(a, delivery(c.field));
    ASSERT_TRUE(preview.has_value()) << preview.error().message;
    // Must stop the round on failure, because the first example is read below.
    ASSERT_EQ(preview->Changed, 1);
    ASSERT_TRUE(app->Apply(a, delivery(c.field)).has_value());
    const View after = Get(a);
    const auto& changed = preview->Examples[0];
    // Index counts from 1 and the vector from 0. The cues are numbered 1 to 3 in order, so index 3
    // is element 2.
    EXPECT_EQ(after.Doc.Entries[static_cast<size_t>(changed.Index) - 1], changed);
    EXPECT_EQ(after.Report.Repairs, c.wantLog);
    // The undo also resets the document for the next row; without it the repairs would pile up and
    // the exact log comparison would fail.
    ASSERT_TRUE(app->History(a, false).has_value());
    EXPECT_EQ(Get(a).Doc, before.Doc);
    EXPECT_FALSE(Get(a).CanUndo) << "one undo step";
  }
}

TEST_F(AppDelivery, WithoutAProfileTheSwitchesThatNeedOneAreRefused) {
  std::string a = File("tight.srt", kTight);
  Import({a});
  auto preview = app->Preview(a, delivery(&repair::Options::MinGap));
  ASSERT_FALSE(preview.has_value());
  EXPECT_EQ(preview.error().message,
            "repair \"minGap\" needs a delivery profile (choose one: netflix-adult, "
            "netflix-children, bbc)");
  EXPECT_FALSE(app->Apply(a, delivery(&repair::Options::MinGap)).has_value());
  EXPECT_FALSE(Get(a).CanUndo);
  // This switch works without a profile, in the same state in which the gap repair was just
  // refused.
  EXPECT_TRUE(app->Apply(a, delivery(&repair::Options::Mojibake)).has_value());
  EXPECT_EQ(Get(a).Report.Repairs, std::vector<std::string>{"Repaired mojibake 3"});
}

TEST_F(AppDelivery, ABatchUsesTheProfileOfItsStart) {
  std::string a = File("tight.srt", kTight);
  Import({a});
  UseProfile("netflix-adult");
  // The last argument asks for no saving; the repaired document still replaces the one in the
  // queue, with the same result as Apply.
  Batch({a}, delivery(&repair::Options::MinGap), false);
  EXPECT_EQ(Get(a).Report.Repairs,
            std::vector<std::string>{"Set entry 1 end to 2816 ms (minimum gap)"});
  EXPECT_EQ(Get(a).Doc.Entries[0].End, 2816);
}

}  // namespace
}  // namespace lumora::app::testing
