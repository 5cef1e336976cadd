// The page's own URI scheme. lumora://app/<path> answers with the embedded file at <path>
// ("/" is index.html), its MIME type, the Content-Security-Policy header and no caching;
// anything else is "not found". Nothing is read from disk or network.
#pragma once

#include <string_view>

typedef struct _WebKitWebContext WebKitWebContext;

namespace lumora::gtk {

inline constexpr std::string_view kPageScheme = "lumora";
inline constexpr std::string_view kPageUri = "lumora://app/index.html";

// True when uri names a file of the page (lumora://app/...), the only place the web view
// may go.
bool IsPageUri(std::string_view uri);

// Registers the scheme on context as a secure, local scheme served from PageAssets().
void RegisterPageScheme(WebKitWebContext* context);

}  // namespace lumora::gtk
