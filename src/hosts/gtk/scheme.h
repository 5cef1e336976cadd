// The page's own URI scheme. lumora://app/<path> answers with the embedded file at <path>
// ("/" is index.html), its MIME type, the Content-Security-Policy header and no caching;
// anything else is "not found". lumora://app/media/<id> answers with the media file of the
// current pairing with that id, streamed from disk, one byte range when asked (206 with
// Content-Range, 416 out of range; app/serving.h); any other id is "not found". Nothing
// else is read from disk, nothing from the network.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

typedef struct _WebKitWebContext WebKitWebContext;

namespace lumora::gtk {

inline constexpr std::string_view kPageScheme = "lumora";
inline constexpr std::string_view kPageUri = "lumora://app/index.html";

// True when uri names a file of the page (lumora://app/...), the only place the web view
// may go.
bool IsPageUri(std::string_view uri);

// The path of the media file paired under an id, or none (App::PairedMedia). Main thread.
using MediaLookup = std::function<std::optional<std::string>(std::string_view id)>;

// Registers the scheme on context as a secure, local scheme served from PageAssets() and,
// under media/, the files media names.
void RegisterPageScheme(WebKitWebContext* context, MediaLookup media);

}  // namespace lumora::gtk
