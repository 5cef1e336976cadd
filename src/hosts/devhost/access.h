// Who may talk to the test host: whoever holds the random token printed at start. The
// browser brings it once as a query parameter (?token=...), gets it back as a cookie and
// sends the cookie with every later request; test code sends it as a header. Pure
// functions; thread-safe.
#pragma once

#include <string>
#include <string_view>

#include "text/error.h"

namespace lumora::devhost {

inline constexpr std::string_view kTokenCookie = "lumora_devhost";
inline constexpr std::string_view kTokenHeader = "X-Lumora-Token";
inline constexpr std::string_view kTokenQuery = "token";

// 32 bytes from the system's random source as 64 lower-case hexadecimal digits.
Result<std::string> NewToken();

// True when a equals b. The time taken depends only on the lengths, never on where the
// texts differ.
bool SameToken(std::string_view a, std::string_view b);

// The value of the cookie `name` in a Cookie header ("a=1; b=2"), or "" when absent.
std::string CookieValue(std::string_view header, std::string_view name);

// The Set-Cookie value that hands the token to the browser: only for this host and path,
// never readable by scripts, never sent from another site.
std::string TokenCookie(std::string_view token);

// True when a Host header names this server (127.0.0.1 or localhost with its port), which
// keeps pages from other names (a rebound DNS name) out even before the token is checked.
bool LocalHost(std::string_view host, int port);

}  // namespace lumora::devhost
