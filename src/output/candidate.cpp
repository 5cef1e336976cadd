#include <string>
#include <string_view>

#include "format/format.h"
#include "model/model.h"
#include "output/files.h"
#include "output/output.h"
#include "text/unicode.h"
#include "text/format.h"

namespace lumora::output {
namespace {

// The source's file name without its extension (from the last "." of the name that is not
// followed by a "\").
std::string_view stem(std::string_view source) {
  while (source.size() > 1 && source.back() == '/') source.remove_suffix(1);
  size_t slash = source.rfind('/');
  std::string_view name = slash == std::string_view::npos ? source : source.substr(slash + 1);
  size_t dot = name.rfind('.');
  size_t backslash = name.rfind('\\');
  if (dot != std::string_view::npos && (backslash == std::string_view::npos || dot > backslash)) {
    name = name.substr(0, dot);
  }
  return name;
}

}  // namespace

std::span<const std::string_view> ContainerFormats() {
  static constexpr std::string_view kKinds[] = {"mkv", "mk3d", "webm", "mp4", "m4v",
                                                "mov", "ts",   "m2ts", "mts", "avi"};
  return kKinds;
}

bool IsContainerFormat(std::string_view ext) {
  std::string lower = text::ToLowerASCII(ext);
  for (std::string_view k : ContainerFormats()) {
    if (lower == k) return true;
  }
  return false;
}

Result<std::string> Candidate(std::string_view source, std::string_view folder,
                              std::string_view suffix, std::string_view format, int64_t n) {
  if (!model::ValidSuffix(suffix)) {
    return Fail(
        "suffix must be nonempty, contain no Windows filename special characters, and not end "
        "in a dot or space");
  }
  // A copy of a video file keeps the video's own extension.
  const format::Format* row = format::FindWritten(format);
  if (row == nullptr && !IsContainerFormat(format)) return Fail("unsupported output format");
  std::string name(stem(source));
  name += suffix;
  if (n >= 2) name += " (" + text::Itoa(n) + ")";
  name += '.';
  name += row != nullptr ? row->Extensions.front() : format;
  if (folder.empty()) return CleanPath(name);
  return CleanPath(std::string(folder) + "/" + name);
}

}  // namespace lumora::output
