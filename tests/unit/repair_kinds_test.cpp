// The table of operation kinds: its rows against the Operation record and Apply.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "repair/apply.h"
#include "repair/kinds.h"
#include "repair/operation.h"

namespace lumora::repair {
namespace {

Operation ofKind(std::string_view name) {
  Operation op;
  op.Kind = name;
  return op;
}

// Every parameter a row names is a key of the operation record, so the page and the
// command line can fill it in by that key.
TEST(KindTable, ParametersAreKeysOfTheOperationRecord) {
  Operation all;
  all.Media = "m";
  all.Mode = "auto";
  all.Force = true;
  all.Profile = "p";
  all.Shots = "s";
  std::set<std::string> keys;
  const Json written = ToJSON(all);
  for (auto it = written.begin(); it != written.end(); ++it) keys.insert(it.key());
  std::set<std::string_view> names;
  for (const Kind& k : Kinds()) {
    SCOPED_TRACE(k.Name);
    EXPECT_TRUE(names.insert(k.Name).second) << "named twice";
    EXPECT_FALSE(k.Params.empty());
    for (std::string_view p : k.Params) EXPECT_TRUE(keys.contains(std::string(p))) << p;
    EXPECT_EQ(FindKind(k.Name), &k);
    // A step of its own, or the service's: never both, never neither.
    EXPECT_EQ(k.Run == nullptr, k.Needs != Service::None);
  }
}

TEST(KindTable, QuestionsAskedOfTheRows) {
  struct Case {
    std::string_view kind;
    bool changes, service, target, matches, profile, limits;
  };
  const Case cases[] = {
      {"repair", true, false, false, false, true, false},
      {"offset", true, false, false, false, false, false},
      {"replace", true, false, false, true, false, false},
      {"text", true, false, false, false, false, true},
      {"convert", false, false, true, false, false, false},
      {"sync", true, true, false, false, false, false},
      {"Sync", true, false, false, false, false, false},  // unknown: refused later by Apply
      {"", true, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind));
    const Operation op = ofKind(c.kind);
    EXPECT_EQ(ChangesDocument(op), c.changes);
    EXPECT_EQ(NeedsService(op), c.service);
    EXPECT_EQ(SetsTarget(op), c.target);
    EXPECT_EQ(CountsMatches(op), c.matches);
    EXPECT_EQ(Takes(op, "profile"), c.profile);
    EXPECT_EQ(Takes(op, "maxLines"), c.limits);
  }
}

// "sync" has a row but no step here: Apply refuses it as it refuses any unknown kind.
TEST(KindTable, ApplyRefusesAKindTheServiceCarriesOut) {
  model::Document doc;
  doc.Format = "srt";
  doc.Entries = {{1, 1000, 2000, "Hi", {}, false}};
  auto done = Apply(doc, ofKind("sync"));
  ASSERT_FALSE(done.has_value());
  EXPECT_EQ(done.error().message, "unknown operation \"sync\"");
  EXPECT_EQ(ApplyToScratch(doc, ofKind("sync")).error().message, "unknown operation \"sync\"");
  EXPECT_EQ(doc.Entries[0].Start, 1000);
}

}  // namespace
}  // namespace lumora::repair
