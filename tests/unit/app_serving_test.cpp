// What hosts answer a request for a paired media file: the byte range of a Range header and
// the type by extension.
#include <gtest/gtest.h>

#include "app/pairing.h"
#include "app/serving.h"

namespace lumora::app {
namespace {

// Runs ServeRange over a table of headers and file sizes and compares the four parts of each
// answer. The rows fall into three groups: 200 with the whole file when the header is absent or
// can't be used as one range, 206 for a part, and 416 when the range reads well but selects no
// byte.
TEST(ServeRange, Table) {
  struct Case {
    std::string name, header;
    uint64_t size;
    Served want;
  };
  // The end of a range is inclusive, so the length is last - first + 1: 10-10 is one byte, and
  // 900-5000 of 1000 bytes is cut to 900-999, which is 100. A suffix counts back from the end, so
  // -100 starts at 1000 - 100 = 900.
  const Case cases[] = {
      {"no header: the whole file", "", 1000, {200, 0, 1000, ""}},
      {"one range", "bytes=0-499", 1000, {206, 0, 500, "bytes 0-499/1000"}},
      {"one byte", "bytes=10-10", 1000, {206, 10, 1, "bytes 10-10/1000"}},
      {"to the end", "bytes=500-", 1000, {206, 500, 500, "bytes 500-999/1000"}},
      {"what players ask first", "bytes=0-", 1000, {206, 0, 1000, "bytes 0-999/1000"}},
      {"last byte past the end is clamped", "bytes=900-5000", 1000, {206, 900, 100, "bytes 900-999/1000"}},
      {"suffix", "bytes=-100", 1000, {206, 900, 100, "bytes 900-999/1000"}},
      {"suffix longer than the file", "bytes=-5000", 1000, {206, 0, 1000, "bytes 0-999/1000"}},
      {"unit in capitals, spaces", " Bytes= 5-9 ", 1000, {206, 5, 5, "bytes 5-9/1000"}},
      {"start at the end", "bytes=1000-", 1000, {416, 0, 0, "bytes */1000"}},
      {"start past the end", "bytes=2000-3000", 1000, {416, 0, 0, "bytes */1000"}},
      {"empty suffix", "bytes=-0", 1000, {416, 0, 0, "bytes */1000"}},
      {"any range of an empty file", "bytes=0-", 0, {416, 0, 0, "bytes */0"}},
      {"suffix of an empty file", "bytes=-10", 0, {416, 0, 0, "bytes */0"}},
      {"another unit is ignored", "items=0-1", 1000, {200, 0, 1000, ""}},
      {"several ranges are ignored", "bytes=0-1,5-6", 1000, {200, 0, 1000, ""}},
      {"backwards is ignored", "bytes=9-5", 1000, {200, 0, 1000, ""}},
      {"no numbers", "bytes=-", 1000, {200, 0, 1000, ""}},
      {"no dash", "bytes=5", 1000, {200, 0, 1000, ""}},
      {"not a number", "bytes=a-b", 1000, {200, 0, 1000, ""}},
      {"a sign", "bytes=+5-9", 1000, {200, 0, 1000, ""}},
      {"too large a number", "bytes=99999999999999999999-", 1000, {200, 0, 1000, ""}},
      {"unit alone", "bytes=", 1000, {200, 0, 1000, ""}},
  };
  for (const Case& c : cases) {
    // The rows share the expectations below, so a failure can be told apart only by this name.
    SCOPED_TRACE(c.name);
    Served got = ServeRange(c.header, c.size);
    EXPECT_EQ(got.Status, c.want.Status);
    EXPECT_EQ(got.Offset, c.want.Offset);
    EXPECT_EQ(got.Length, c.want.Length);
    EXPECT_EQ(got.ContentRange, c.want.ContentRange);
  }
}

TEST(MediaType, ByExtensionInAnyCase) {
  struct Case {
    std::string path, want;
  };
  // The last row has its dot in the folder, not in the file name, so it must get the fallback
  // type, as a subtitle file does.
  const Case cases[] = {
      {"/m/Film.webm", "video/webm"},         {"/m/Film.WEBM", "video/webm"},
      {"/m/a.mkv", "video/x-matroska"},       {"/m/a.mp4", "video/mp4"},
      {"/m/a.ogg", "audio/ogg"},              {"/m/a.opus", "audio/ogg"},
      {"/m/a.mp3", "audio/mpeg"},             {"/m/a.wav", "audio/wav"},
      {"/m/a.m4a", "audio/mp4"},              {"/m/a.flac", "audio/flac"},
      {"/m/a.srt", "application/octet-stream"}, {"/m.webm/noext", "application/octet-stream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(MediaType(c.path), c.want);
  }
}

// Ties two lists together: an extension added to MediaPatterns but unknown to MediaType would be
// served with the fallback type, and fails here.
TEST(MediaType, KnowsEveryMediaName) {
  for (const std::string& pattern : MediaPatterns()) {
    SCOPED_TRACE(pattern);
    // Dropping the first character turns a pattern such as *.mkv into the ending of /m/a.mkv.
    EXPECT_NE(MediaType("/m/a" + pattern.substr(1)), "application/octet-stream");
  }
}

}  // namespace
}  // namespace lumora::app
