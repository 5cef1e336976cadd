// The page's files, embedded in the executable at build time (cmake/Embed.cmake), and the
// rules for serving them: MIME types come from the table the build generates; every
// response carries a strict Content-Security-Policy so the page runs only its own
// scripts and can reach nothing outside the executable.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace lumora::gtk {

struct Asset {
  std::string_view path;  // relative to the page's root: "index.html", "assets/index.js"
  std::string_view mime;  // "text/html; charset=utf-8"
  std::span<const unsigned char> bytes;
};

// The page (frontend/dist, or the built-in fallback page when that was not built).
std::span<const Asset> PageAssets();

// The asset at a request path ("/" and "" mean "index.html"; a leading "/" is ignored).
// Returns nullptr when there is none. Never matches ".." or empty segments.
const Asset* FindAsset(std::span<const Asset> assets, std::string_view path);

// The text of an asset (for scripts and HTML).
inline std::string_view Text(const Asset& a) {
  return {reinterpret_cast<const char*>(a.bytes.data()), a.bytes.size()};
}

// The policy sent with every response: only the page's own scheme for scripts, styles,
// images and fonts; no connections, frames, objects, forms or base changes.
extern const std::string_view kContentSecurityPolicy;

// html with a <meta http-equiv="Content-Security-Policy"> carrying kContentSecurityPolicy
// inserted right after its <head> tag (case-insensitive; the tag may have attributes).
// A document without a <head> tag gets the element at its very start.
std::string WithPolicyMeta(std::string_view html);

}  // namespace lumora::gtk
