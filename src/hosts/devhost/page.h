// The built page, served from its folder on disk (frontend/dist). Only regular files inside
// that folder are ever read: a request path with "..", ".", an empty or hidden segment or a
// backslash names nothing, and so does a link that leads out of the folder. Files are read
// at each request, so a rebuilt page is served without a restart. Thread-safe (const).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "text/error.h"

namespace lumora::devhost {

struct PageFile {
  std::string body;
  std::string mime;  // "text/html; charset=utf-8"
};

class Page {
 public:
  // root must be a folder holding index.html.
  static Result<Page> Open(const std::filesystem::path& root);

  // The file that the (already percent-decoded) request path names; "/" is index.html.
  // nullopt when it names nothing servable.
  std::optional<PageFile> Find(std::string_view requestPath) const;

 private:
  explicit Page(std::filesystem::path root) : root_(std::move(root)) {}
  std::filesystem::path root_;  // canonical
};

// The MIME type served for a file name, by its extension; unknown ones are
// "application/octet-stream".
std::string MimeType(std::string_view name);

// html with a classic script element loading src placed ahead of the page's first script
// (or, without one, at the end of the head), so the bridge exists before the page runs.
std::string WithBridge(std::string_view html, std::string_view src);

}  // namespace lumora::devhost
