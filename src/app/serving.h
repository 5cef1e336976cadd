// What a host answers a request for a paired media file (see App::PairedMedia): the part of
// the file a Range header asks for, and the file's type by its extension. Both hosts, the
// window's scheme and the test host's HTTP, answer the same way. Pure functions; thread-safe.
//
//   Served s = ServeRange(req.header("Range"), size);
//   // s.Status 200: the whole file; 206: Length bytes from Offset, with s.ContentRange;
//   // 416: nothing, with s.ContentRange "bytes */SIZE".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumora::app {

struct Served {
  int Status = 200;
  uint64_t Offset = 0;
  uint64_t Length = 0;
  std::string ContentRange;  // "" for a 200
};

// The answer to a request with this Range header value ("" when there is none) for a file
// of size bytes. One range of bytes is served: "bytes=A-B" (B clamped to the last byte),
// "bytes=A-" (to the end) and "bytes=-N" (the last N bytes, the whole file when N is larger).
// A range that starts at or past the end, a suffix of 0 bytes, or any range of an empty
// file is 416. A header that is not one well-formed byte range (another unit, several ranges,
// A > B, no digits, numbers too large) is ignored: the whole file, as HTTP allows.
Served ServeRange(std::string_view header, uint64_t size);

// The MIME type of a media file by its extension, in any letter case ("video/webm",
// "audio/ogg", ...); "application/octet-stream" for any other.
std::string_view MediaType(std::string_view path);

}  // namespace lumora::app
