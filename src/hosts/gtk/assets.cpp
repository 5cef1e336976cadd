/*
 * Finds embedded page files by request path and writes the content policy into HTML. A lookup
 * reduces the path to its stored form, refuses unsafe segments, then scans the span in order. The
 * policy element is placed by searching a lowercase copy and cutting the original at the offset
 * found there.
 */
#include "hosts/gtk/assets.h"

#include <algorithm>
#include <cctype>

namespace lumora::gtk {

const std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
    "font-src 'self'; connect-src 'none'; media-src 'self' https://127.0.0.1:*; object-src 'none'; "
    "frame-src 'none'; worker-src 'none'; base-uri 'none'; form-action 'none'";

namespace {

bool safePath(std::string_view path) {
  if (path.empty()) return false;
  size_t start = 0;
  // The bound is <= so that a trailing slash yields one last, empty segment: "assets/" splits into
  // "assets" and "" and is refused.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// Position just after the opening <head ...> tag, or npos.
size_t afterHeadTag(std::string_view html) {
  std::string lower(html);
  // Lowercasing byte for byte keeps the length, so an offset found in the copy also holds in html.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  size_t at = 0;
  while ((at = lower.find("<head", at)) != std::string::npos) {
    // The character after "<head" tells the tag from longer names: "<header>" has 'e' there and
    // the search goes on.
    char next = at + 5 < lower.size() ? lower[at + 5] : '\0';
    if (next == '>' || next == ' ' || next == '\t' || next == '\n' || next == '\r') {
      size_t close = lower.find('>', at);
      return close == std::string::npos ? std::string::npos : close + 1;
    }
    at += 5;
  }
  return std::string::npos;
}

}  // namespace

const Asset* FindAsset(std::span<const Asset> assets, std::string_view path) {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty()) path = "index.html";
  if (!safePath(path)) return nullptr;
  auto it = std::find_if(assets.begin(), assets.end(),
                         [&](const Asset& a) { return a.path == path; });
  // The pointer leads into the caller's span and is valid only as long as that array.
  return it == assets.end() ? nullptr : &*it;
}

std::string WithPolicyMeta(std::string_view html) {
  std::string meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"";
  meta += kContentSecurityPolicy;
  meta += "\">";
  size_t at = afterHeadTag(html);
  if (at == std::string::npos) at = 0;
  std::string out(html.substr(0, at));
  out += meta;
  out += html.substr(at);
  return out;
}

}  // namespace lumora::gtk
