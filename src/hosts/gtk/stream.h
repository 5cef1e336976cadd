// Media files read for the page's scheme: a regular file open for reading, and a stream of
// one part of it, read from disk as WebKit asks for it (never the whole file at once).
// Main thread for opening; the part may be read from any one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

typedef struct _GFileInputStream GFileInputStream;
typedef struct _GInputStream GInputStream;

namespace lumora::gtk {

struct MediaStream {
  std::shared_ptr<GFileInputStream> in;
  uint64_t size = 0;
};

// The regular file at path open for reading; none when it cannot be opened or is no file.
std::optional<MediaStream> OpenMedia(const std::string& path);

// A new stream (owned by the caller) of length bytes of file from offset, or null when the
// file cannot seek there. It ends after length bytes even where the file goes on.
GInputStream* Part(const MediaStream& file, uint64_t offset, uint64_t length);

}  // namespace lumora::gtk
