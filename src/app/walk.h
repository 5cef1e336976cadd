// The folder walk of imports: depth-first, each folder's entries in byte order of their
// names, links to folders not followed. Internal to the service; pure apart from reading
// the file system; thread-safe.
#pragma once

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::app {

// Whether a walked file may be taken: some format is read from its extension, in any letter
// case (format::Claimed; the extension starts at the last "." after the last "/" or "\").
// A file of an extension several formats share (.txt, .sub, .json) is then taken only when
// its first bytes are one of them (format::Sniffed).
bool supported(std::string_view path);

// A file to import, and whether a folder walk reached it through a link whose target lies
// outside the walked folder (such a file may be saved as a new file, never replaced).
struct Listed {
  std::string path;
  bool linkedOut = false;
  bool walked = false;  // found by a folder walk (rather than named)
};

// Appends to found every file under folder (not a folder itself) that passes supported (or
// also, when given: the video files whose tracks are read) and
// is a regular file or a link to one (links whose target cannot be found are taken too, so
// that reading them reports why). A folder that cannot be listed, or a supported name that
// is a named pipe, a device or a socket, is reported through problem (its path, the error
// text) and the walk goes on. A stop request ends the walk at once.
void walk(const std::string& folder, std::stop_token stop, std::vector<Listed>& found,
          const std::function<void(const std::string& path, const std::string& error)>& problem,
          const std::function<bool(std::string_view path)>& also = {});

}  // namespace lumora::app
