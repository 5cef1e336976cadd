/*
 * Answers page requests from two sources: assets embedded in the program and media files streamed
 * from disk. Each request enters at serve, which checks the origin and then chooses the source by
 * path prefix. Both routes build a body stream, a response and the common headers, and a request
 * ends in one finish call, with a response or with an error. The media lookup lives on the heap
 * from registration on and reaches serve as its user data.
 */
#include "hosts/gtk/scheme.h"

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <string>

#include "app/serving.h"
#include "hosts/gtk/assets.h"
#include "hosts/gtk/stream.h"

namespace lumora::gtk {

namespace {

// Has no trailing slash, so a prefix match alone is not enough; IsPageUri also looks at the
// character that follows.
constexpr std::string_view kOrigin = "lumora://app";

// Finishes the request, so callers must return right after it. WebKit does not take over the
// error, hence the free.
void notFound(WebKitURISchemeRequest* request, const char* path) {
  GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", path);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// The caller owns one reference to stream and must release it; length is the byte count announced
// to WebKit.
struct Body {
  GInputStream* stream;
  gint64 length;
};

Body bodyOf(const Asset& asset) {
  if (asset.mime.starts_with("text/html")) {
    // The meta element repeats the header's policy, so it holds even if a header from a
    // custom scheme were ever ignored.
    std::string html = WithPolicyMeta(Text(asset));
    // html ends with this block while WebKit reads later, so the stream gets its own heap copy,
    // which the GBytes frees with its last reference.
    gsize size = html.size();
    GBytes* bytes = g_bytes_new_take(g_memdup2(html.data(), size), size);
    Body body{g_memory_input_stream_new_from_bytes(bytes), static_cast<gint64>(size)};
    g_bytes_unref(bytes);
    return body;
  }
  // Nothing is copied and no free function is given: the asset's bytes must stay valid until the
  // stream is finished with.
  return {g_memory_input_stream_new_from_data(asset.bytes.data(),
                                              static_cast<gssize>(asset.bytes.size()), nullptr),
          static_cast<gint64>(asset.bytes.size())};
}

// The headers every answer of the scheme carries; the type is repeated among them because
// headers given to a response replace its own.
SoupMessageHeaders* commonHeaders(const std::string& mime) {
  // The caller receives the only reference, and setting the headers on a response consumes it.
  // Build a new set for each response.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  std::string policy(kContentSecurityPolicy);
  soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
  soup_message_headers_append(headers, "Content-Type", mime.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  // The same text as kOrigin; the two must change together or the page's CORS fetches stop
  // matching.
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "lumora://app");
  soup_message_headers_append(headers, "Referrer-Policy", "no-referrer");
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  return headers;
}

constexpr std::string_view kMediaPrefix = "/media/";

// A paired media file, or the part of it the request's Range header asks for.
void serveMedia(WebKitURISchemeRequest* request, std::string_view id, const MediaLookup& lookup) {
  std::optional<std::string> path = lookup(id);
  // An unknown id and a file that cannot be opened end in the same error, whose text names neither
  // the id nor the path.
  std::optional<MediaStream> file = path ? OpenMedia(*path) : std::nullopt;
  if (!file) return notFound(request, "media");
  SoupMessageHeaders* asked = webkit_uri_scheme_request_get_http_headers(request);
  const char* range = asked != nullptr ? soup_message_headers_get_one(asked, "Range") : nullptr;
  app::Served s = app::ServeRange(range != nullptr ? range : "", file->size);
  // A 416 answer has an empty body and length 0. Otherwise the body covers just the chosen bytes:
  // by the HTTP rules "bytes=100-199" of a 1000-byte file means offset 100 and length 100.
  GInputStream* body = s.Status == 416 ? g_memory_input_stream_new() : Part(*file, s.Offset, s.Length);
  if (body == nullptr) return notFound(request, "media");
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(body, static_cast<gint64>(s.Status == 416 ? 0 : s.Length));
  // path holds a value here, since file could only be opened from one.
  std::string mime(app::MediaType(*path));
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(s.Status), nullptr);
  SoupMessageHeaders* headers = commonHeaders(mime);
  soup_message_headers_append(headers, "Accept-Ranges", "bytes");
  if (!s.ContentRange.empty()) soup_message_headers_append(headers, "Content-Range", s.ContentRange.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  // The response keeps its own reference to the body, and the body keeps the file stream open
  // after file goes out of scope.
  g_object_unref(body);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::string_view p = path != nullptr ? path : "";
  // The prefix includes its final slash: "/media/7" looks up "7", while "/media" is treated as an
  // asset path.
  if (IsPageUri(uri) && p.starts_with(kMediaPrefix)) {
    return serveMedia(request, p.substr(kMediaPrefix.size()), *static_cast<MediaLookup*>(data));
  }
  // A foreign origin skips the asset search and gets the same "not found" as a missing asset.
  const Asset* asset = IsPageUri(uri) ? FindAsset(PageAssets(), path != nullptr ? path : "") : nullptr;
  if (asset == nullptr) return notFound(request, path != nullptr ? path : "");

  Body body = bodyOf(*asset);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(body.stream, body.length);
  std::string mime(asset->mime);
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_response_set_http_headers(response, commonHeaders(mime));  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(body.stream);
}

}  // namespace

bool IsPageUri(std::string_view uri) {
  if (!uri.starts_with(kOrigin)) return false;
  std::string_view rest = uri.substr(kOrigin.size());
  return rest.empty() || rest.front() == '/';
}

void RegisterPageScheme(WebKitWebContext* context, MediaLookup media) {
  std::string scheme(kPageScheme);
  // The context owns the heap copy of the lookup and deletes it through the last argument, so it
  // stays valid for every call of serve.
  webkit_web_context_register_uri_scheme(
      context, scheme.c_str(), serve, new MediaLookup(std::move(media)),
      +[](gpointer data) { delete static_cast<MediaLookup*>(data); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_local(security, scheme.c_str());
  // Module scripts are fetched in CORS mode, even from the page's own origin.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace lumora::gtk
