/*
 * Turns a request path into the bytes and MIME type of a file under the page folder. Find checks
 * the path twice: first as text, segment by segment, then as the real location on disk once links
 * are resolved. Open makes the root canonical beforehand, which the second check relies on.
 * WithBridge edits HTML text by itself and reads no file.
 */
#include "hosts/devhost/page.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

namespace lumora::devhost {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // bytes above 0x7f can be as plain char.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The relative path a request names, or nullopt when any segment is unsafe.
std::optional<std::string> relativePath(std::string_view request) {
  if (request.empty() || request.front() != '/') return std::nullopt;
  request.remove_prefix(1);
  if (request.empty()) return "index.html";
  // A zero byte would end the path early once it reaches the system as a C string.
  if (request.find('\0') != std::string_view::npos || request.find('\\') != std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view rest = request;
  while (true) {
    size_t slash = rest.find('/');
    std::string_view segment = rest.substr(0, slash);
    // The leading dot covers ".", ".." and hidden names alike. The empty case covers "//" and a
    // trailing slash, so "/assets/" names nothing.
    if (segment.empty() || segment.front() == '.') return std::nullopt;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return std::string(request);
}

bool inside(const fs::path& root, const fs::path& p) {
  const std::string& r = root.native();
  const std::string& s = p.native();
  // The slash after the prefix matters: with the root /a/dist, the file /a/dist2/x shares the
  // prefix but has '2' in that place.
  return s.size() > r.size() + 1 && s.compare(0, r.size(), r) == 0 && s[r.size()] == '/';
}

// The needle must be in lower case already. Lowering goes byte by byte and keeps the length, so
// the position found also fits the original text.
size_t findNoCase(std::string_view haystack, std::string_view needle) {
  std::string h = lower(haystack);
  return h.find(needle);
}

}  // namespace

Result<Page> Page::Open(const fs::path& root) {
  std::error_code ec;
  fs::path canonical = fs::canonical(root, ec);
  if (ec) return Fail("page folder " + root.string() + ": " + ec.message());
  if (!fs::is_regular_file(canonical / "index.html", ec)) {
    return Fail("page folder " + root.string() + ": no index.html (build the page first)");
  }
  return Page(std::move(canonical));
}

std::optional<PageFile> Page::Find(std::string_view requestPath) const {
  auto rel = relativePath(requestPath);
  if (!rel) return std::nullopt;
  std::error_code ec;
  // Resolves links and fails for a missing file, so the check below judges the file that would
  // really be read.
  fs::path real = fs::canonical(root_ / *rel, ec);
  if (ec || !inside(root_, real) || !fs::is_regular_file(real, ec)) return std::nullopt;
  std::ifstream in(real, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream body;
  body << in.rdbuf();
  if (!in && !in.eof()) return std::nullopt;
  // The type follows the resolved name: a link a.txt that leads to b.js is served as a script.
  return PageFile{std::move(body).str(), MimeType(real.filename().native())};
}

std::string MimeType(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain; charset=utf-8"},
  }};
  // The last dot decides, so "app.js.map" is looked up as ".map" and gets the JSON type.
  size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    std::string ext = lower(name.substr(dot));
    for (const auto& [e, mime] : kTypes) {
      if (ext == e) return std::string(mime);
    }
  }
  return "application/octet-stream";
}

std::string WithBridge(std::string_view html, std::string_view src) {
  // src goes in unescaped, so it must hold no double quote.
  std::string tag = "<script src=\"" + std::string(src) + "\"></script>";
  size_t at = findNoCase(html, "<script");
  if (at == std::string_view::npos) at = findNoCase(html, "</head>");
  // With neither tag present, the bridge goes in front of the whole text.
  if (at == std::string_view::npos) at = 0;
  std::string out(html.substr(0, at));
  out += tag;
  out += html.substr(at);
  return out;
}

}  // namespace lumora::devhost
