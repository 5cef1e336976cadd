/*
 * Checks Fields, a list of strings handled as one value, by building, copying, moving and changing
 * it and reading it back through one helper. The test values sit past what one or two bytes can
 * count and include NUL bytes and empty strings, where lengths and boundaries are easiest to lose.
 * A changed list must also equal one built directly from the same values, whatever steps led to
 * it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/fields.h"

namespace lumora::model {
namespace {

using Strings = std::vector<std::string>;

// The values read back through iteration, checked against indexing on the way.
Strings readBack(const Fields& f) {
  Strings out;
  for (std::string_view v : f) {
    // The size of out is the index of the current value, as long as the value is appended after
    // this check.
    EXPECT_EQ(f[out.size()], v);
    out.emplace_back(v);
  }
  EXPECT_EQ(out.size(), f.size());
  EXPECT_EQ(f.empty(), out.empty());
  return out;
}

// The length is given because a plain literal would end at the NUL and leave just "a".
const std::string kNul("a\0b", 3);
const std::string kLong(300, 'x');     // longer than one byte can count
const std::string kHuge(70'000, 'y');  // longer than two bytes can count
const Strings kManyEmpty(300, "");     // more values than one byte can count

TEST(Fields, ReadsBackWhatItWasBuiltFrom) {
  struct Case {
    std::string name;
    Strings values;
  } cases[] = {
      {"no values", {}},
      {"one empty value", {""}},
      {"only empty values", {"", "", ""}},
      {"cue id and settings", {"intro", "align:start line:0"}},
      {"dialogue values",
       {"0", "0:00:01.00", "0:00:02.00", "Default", "", "0", "0", "0", "",
        "Hi, {\\i1}there{\\i0}\\Nagain"}},
      {"commas inside a value", {"a,b", ",", ",,"}},
      {"NUL bytes", {kNul, std::string(1, '\0'), ""}},
      {"a long value among short ones", {"a", kLong, "b"}},
      {"a very long value", {kHuge, "z"}},
      {"many empty values", kManyEmpty},
      {"non-ASCII bytes", {"naïve", "\xff\xfe", "—"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fields f(c.values);
    EXPECT_EQ(readBack(f), c.values);
    // Building from views must give the same value as building from strings.
    std::vector<std::string_view> views(c.values.begin(), c.values.end());
    EXPECT_EQ(Fields(views), f);

    Fields copy = f;
    EXPECT_EQ(copy, f);
    // Only the moved-to list is read from here on; nothing is expected of the source.
    Fields moved = std::move(copy);
    EXPECT_EQ(readBack(moved), c.values);
  }
}

TEST(Fields, ChangesKeepTheOtherValues) {
  // Only Set uses the position, and PopBack ignores the value as well. The Set rows change the
  // length of a middle value both ways, across the 255 that one byte can count, and the values
  // after it must survive the shift.
  enum class Op { PushBack, PopBack, Set };
  struct Case {
    std::string name;
    Strings start;
    Op op;
    size_t at;
    std::string value;
    Strings want;
  } cases[] = {
      {"push onto nothing", {}, Op::PushBack, 0, "x", {"x"}},
      {"push an empty value", {"a"}, Op::PushBack, 0, "", {"a", ""}},
      {"push a long value", {"a", "b"}, Op::PushBack, 0, kLong, {"a", "b", kLong}},
      {"push a NUL byte", {"a"}, Op::PushBack, 0, kNul, {"a", kNul}},
      {"pop the only value", {"a"}, Op::PopBack, 0, "", {}},
      {"pop the long value", {"a", kLong}, Op::PopBack, 0, "", {"a"}},
      {"pop an empty value", {"a", ""}, Op::PopBack, 0, "", {"a"}},
      {"grow a middle value", {"a", "bb", "c"}, Op::Set, 1, "bbbbbb", {"a", "bbbbbb", "c"}},
      {"shrink a middle value", {"a", "bbbbbb", "c"}, Op::Set, 1, "b", {"a", "b", "c"}},
      {"empty a middle value", {"a", "bb", "c"}, Op::Set, 1, "", {"a", "", "c"}},
      {"grow past one-byte counts", {"a", "b", "c"}, Op::Set, 1, kLong, {"a", kLong, "c"}},
      {"shrink back to one-byte counts", {"a", kLong, "c"}, Op::Set, 1, "b", {"a", "b", "c"}},
      {"set the first value", {"a", "b"}, Op::Set, 0, "first", {"first", "b"}},
      {"set the last value", {"a", "b"}, Op::Set, 1, "last", {"a", "last"}},
      {"set a value with a comma", {"a", "b"}, Op::Set, 0, "x,y", {"x,y", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fields f(c.start);
    switch (c.op) {
      case Op::PushBack:
        f.push_back(c.value);
        break;
      case Op::PopBack:
        f.pop_back();
        break;
      case Op::Set:
        f.set(c.at, c.value);
        break;
    }
    EXPECT_EQ(readBack(f), c.want);
    // Equality here means that a list which grew and shrank again keeps no trace of it that a
    // comparison could see.
    EXPECT_EQ(f, Fields(c.want));  // the same value as one built directly
  }
}

// The arguments come from the list being changed, so a change must not disturb them before they
// are copied. The push gives "abc", "de", "abc"; the set then replaces "de" with "bc", the tail of
// the first value.
TEST(Fields, ChangeFromItsOwnValues) {
  Fields f{"abc", "de"};
  f.push_back(f[0]);
  f.set(1, f[0].substr(1));
  EXPECT_EQ(readBack(f), (Strings{"abc", "bc", "abc"}));
}

TEST(Fields, Equality) {
  struct Case {
    std::string name;
    Fields a, b;
    bool equal;
  } cases[] = {
      {"same values", {"a", "b"}, {"a", "b"}, true},
      {"nothing and nothing", {}, {}, true},
      {"nothing and one empty value", {}, {""}, false},
      {"one and two empty values", {""}, {"", ""}, false},
      {"same bytes split differently", {"ab", ""}, {"a", "b"}, false},
      {"same bytes, one value or two", {"ab"}, {"a", "b"}, false},
      {"order matters", {"a", "b"}, {"b", "a"}, false},
      {"NUL byte or empty", {kNul}, {"a", "b"}, false},
      {"differ only in a long value", {"a", kLong}, {"a", kLong + "!"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both orders are compared, so a check that looks only at the left side's length would show.
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
  }
}

// Two empty values, or one of 11 bytes, must fit in the object itself. The 300-byte value has to
// report more than its own length, so the space for its bookkeeping is counted too.
TEST(Fields, ShortValuesNeedNoHeap) {
  EXPECT_EQ((Fields{"", ""}.heapBytes()), 0u);
  EXPECT_EQ((Fields{"X1:10 X2:20"}.heapBytes()), 0u);
  EXPECT_GT((Fields{kLong}.heapBytes()), kLong.size());
}

}  // namespace
}  // namespace lumora::model
