/*
 * Makes, carries and checks the secret that opens the test host. NewToken's text goes to the
 * browser through TokenCookie, comes back in a header that CookieValue takes apart, and is
 * compared by SameToken. LocalHost judges the Host header without looking at the token.
 */
#include "hosts/devhost/access.h"

#include <sys/random.h>

#include <array>

namespace lumora::devhost {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

Result<std::string> NewToken() {
  std::array<unsigned char, 32> bytes{};
  // A short read counts as failure too, or the token would end in the zeros the array starts with.
  if (getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
    return Fail("no random bytes for the access token");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  token.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    // High half first: the byte 0x3f becomes "3f".
    token += kHex[b >> 4];
    token += kHex[b & 0x0f];
  }
  return token;
}

bool SameToken(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    // Differences are gathered instead of returned at once, so the loop runs to the end wherever
    // the first one lies.
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return diff == 0;
}

std::string CookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    size_t end = header.find(';');
    std::string_view pair = trim(header.substr(0, end));
    // The header moves on before the pair is looked at, so skipping a pair without '=' cannot loop
    // forever.
    header = end == std::string_view::npos ? std::string_view{} : header.substr(end + 1);
    size_t eq = pair.find('=');
    if (eq == std::string_view::npos) continue;
    if (trim(pair.substr(0, eq)) == name) return std::string(trim(pair.substr(eq + 1)));
  }
  return "";
}

std::string TokenCookie(std::string_view token) {
  std::string c(kTokenCookie);
  c += '=';
  c += token;
  c += "; Path=/; HttpOnly; SameSite=Strict";
  return c;
}

bool LocalHost(std::string_view host, int port) {
  std::string suffix = ":" + std::to_string(port);
  // The port must be there: for 8080, "localhost:8080" passes and a bare "localhost" does not.
  return host == "127.0.0.1" + suffix || host == "localhost" + suffix;
}

}  // namespace lumora::devhost
