/*
 * Holds CueKey to the verdict of DuplicateKey on pairs of entries, then checks which entries
 * RepeatedKeys marks within a document. The document's format and its list of field names decide
 * what counts, so a CueKey is built for one document and used on entries read by its rules.
 */
#include "model/cue_key.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lumora::model {
namespace {

Document document(std::string format, std::vector<std::string> eventFormat = {}) {
  Document d;
  d.Format = std::move(format);
  d.EventFormat = std::move(eventFormat);
  return d;
}

TEST(CueKey, AgreesWithDuplicateKey) {
  struct Case {
    std::string name;
    Document doc;
    Entry a, b;
    bool same;
  };
  const Document srt = document("srt");
  // The padded, upper-case " START " must still be taken as the start field, so names are matched
  // without regard to case or outer spaces.
  const Document ass = document("ass", {"Layer", " START ", "End", "Style", "Text"});
  // With the ass format, fields at the start, end and text positions are left out. So {"0", "a"}
  // and {"0", "b", "c"} are the same cue: positions 1 and 2 drop out and "0" is left on both
  // sides. Fields past the end of the format still count, and vtt counts a field even if it is
  // called "Start".
  const std::vector<Case> cases = {
      {"same cue", srt, {1, 0, 1000, "Hi", {"x"}, false}, {1, 0, 1000, "Hi", {"x"}, false}, true},
      {"number and validity do not count", srt, {1, 0, 1000, "Hi", {}, false},
       {9, 0, 1000, "Hi", {}, true}, true},
      {"start", srt, {1, 0, 1000, "Hi", {}, false}, {1, 1, 1000, "Hi", {}, false}, false},
      {"end", srt, {1, 0, 1000, "Hi", {}, false}, {1, 0, 999, "Hi", {}, false}, false},
      {"text", srt, {1, 0, 1000, "Hi", {}, false}, {1, 0, 1000, "Hi ", {}, false}, false},
      {"invalid byte is not its replacement", srt, {1, 0, 1000, "\xff", {}, false},
       {1, 0, 1000, "\uFFFD", {}, false}, false},
      {"no field is not one empty field", srt, {1, 0, 1000, "Hi", {}, false},
       {1, 0, 1000, "Hi", {""}, false}, false},
      {"fields do not run together", srt, {1, 0, 1000, "Hi", {"a b", ""}, false},
       {1, 0, 1000, "Hi", {"a", "b"}, false}, false},
      {"vtt counts every field", document("vtt", {"Start"}), {1, 0, 1000, "Hi", {"a", ""}, false},
       {1, 0, 1000, "Hi", {"b", ""}, false}, false},
      {"ass leaves out start, end and text", ass,
       {1, 1500, 2000, "x", {"0", "0:00:01.50", "0:00:02.00", "Default", "x"}, false},
       {2, 1500, 2000, "x", {"0", "0:00:01.500", "0:00:02.000", "Default", "y"}, false}, true},
      {"ass counts the other fields", ass,
       {1, 1500, 2000, "x", {"0", "a", "b", "Default", "x"}, false},
       {2, 1500, 2000, "x", {"0", "a", "b", "Other", "x"}, false}, false},
      {"ass field lists of other lengths", ass, {1, 0, 1000, "x", {"0", "a"}, false},
       {2, 0, 1000, "x", {"0", "b", "c"}, false}, true},
      {"ass fields beyond the format count", ass,
       {1, 0, 1000, "x", {"0", "a", "b", "S", "x", "extra"}, false},
       {2, 0, 1000, "x", {"0", "a", "b", "S", "x"}, false}, false},
      {"ssa like ass", document("ssa", {"Start"}), {1, 0, 1000, "x", {"a"}, false},
       {2, 0, 1000, "x", {"b"}, false}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CueKey key(c.doc);
    // Tests the row itself against DuplicateKey first, so a wrong expectation is not blamed on
    // CueKey.
    ASSERT_EQ(DuplicateKey(c.a, c.doc) == DuplicateKey(c.b, c.doc), c.same);
    EXPECT_EQ(key.Same(c.a, c.b), c.same);
    EXPECT_EQ(key.Same(c.b, c.a), c.same);
    // Hashes are compared only for equal cues, because different ones may share a hash.
    if (c.same) {
      EXPECT_EQ(key.Hash(c.a), key.Hash(c.b));
    }
  }
}

TEST(RepeatedKeys, OnlyEntriesTakenCount) {
  Document d = document("srt");
  d.Entries = {{1, 0, 1000, "a", {}, false},
               {2, 0, 1000, "a", {}, true},
               {3, 0, 1000, "a", {}, false},
               {4, 0, 1000, "b", {}, false},
               {5, 0, 1000, "a", {}, false}};
  struct Case {
    std::string name;
    std::vector<bool> taken;
    std::vector<bool> want;
  };
  // An entry is marked when an earlier taken entry has the same key; one not taken is neither
  // marked nor remembered. With the first two left out, the third becomes the first "a" and only
  // the fifth is a repeat.
  const std::vector<Case> cases = {
      {"every entry", {true, true, true, true, true}, {false, true, true, false, true}},
      {"valid entries", {true, false, true, true, true}, {false, false, true, false, true}},
      {"the first left out", {false, false, true, true, true}, {false, false, false, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The callback gets the position in Entries, counted from 0, not the entry's number.
    EXPECT_EQ(RepeatedKeys(d, [&](size_t p) { return c.taken[p]; }), c.want);
  }
}

}  // namespace
}  // namespace lumora::model
