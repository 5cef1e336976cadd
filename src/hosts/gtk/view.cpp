#include "hosts/gtk/view.h"

#include <utility>

#include <webkit2/webkit2.h>

#include <string>

#include "hosts/gtk/scheme.h"

namespace lumora::gtk {

namespace {

const char* requestUri(WebKitNavigationPolicyDecision* d) {
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(d);
  return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

// Only the page's own files may be shown; every other navigation, every new window and
// every response that would become a download is refused.
gboolean onPolicy(WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType type, gpointer) {
  bool allow = false;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    const char* uri = requestUri(WEBKIT_NAVIGATION_POLICY_DECISION(d));
    allow = uri != nullptr && IsPageUri(uri);
  } else if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* r = WEBKIT_RESPONSE_POLICY_DECISION(d);
    const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(r));
    allow = uri != nullptr && IsPageUri(uri) && webkit_response_policy_decision_is_mime_type_supported(r);
  }
  if (allow) {
    webkit_policy_decision_use(d);
  } else {
    webkit_policy_decision_ignore(d);
  }
  return TRUE;
}

GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean onPermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

void onDownload(WebKitWebContext*, WebKitDownload* download, gpointer) {
  webkit_download_cancel(download);
}

// A crashed page process leaves a blank window; show the page again, a few times at most so
// a page that crashes at once cannot spin.
gboolean onCrash(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
  constexpr int kMaxReloads = 3;
  int reloads = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), "lumora-reloads"));
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || reloads >= kMaxReloads) return FALSE;
  g_object_set_data(G_OBJECT(view), "lumora-reloads", GINT_TO_POINTER(reloads + 1));
  std::string uri(kPageUri);
  webkit_web_view_load_uri(view, uri.c_str());
  return FALSE;
}

WebKitSettings* newSettings() {
  WebKitSettings* s = webkit_settings_new();
#ifdef LUMORA_DEVTOOLS
  const gboolean devtools = TRUE;
#else
  const gboolean devtools = FALSE;
#endif
  g_object_set(s, "enable-developer-extras", devtools, "enable-write-console-messages-to-stdout",
               devtools, "javascript-can-open-windows-automatically", FALSE,
               "allow-file-access-from-file-urls", FALSE, "allow-universal-access-from-file-urls",
               FALSE, "enable-back-forward-navigation-gestures", FALSE, "enable-media-stream", FALSE, "enable-webrtc", FALSE, "enable-page-cache",
               FALSE, "enable-java", FALSE, nullptr);
  // The page is plain text and controls; accelerated compositing buys it nothing, and on
  // displays without working GL (virtual machines, remote and virtual X servers) it leaves
  // the window showing a stale frame after the first paint.
  webkit_settings_set_hardware_acceleration_policy(s, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return s;
}

}  // namespace

GtkWidget* NewPageView(WebKitUserContentManager* content, MediaLookup media,
                       GTlsCertificate* trusted) {
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  RegisterPageScheme(context, std::move(media));
  if (trusted != nullptr) webkit_web_context_allow_tls_certificate_for_host(context, trusted, "127.0.0.1");
  g_signal_connect(context, "download-started", G_CALLBACK(onDownload), nullptr);
  WebKitSettings* settings = newSettings();
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, "settings",
                                            settings, nullptr));
  g_object_unref(settings);
  g_object_unref(context);  // the view keeps it
  GdkRGBA background{18 / 255.0, 22 / 255.0, 29 / 255.0, 1.0};
  webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &background);
  g_signal_connect(view, "decide-policy", G_CALLBACK(onPolicy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(onCreate), nullptr);
  g_signal_connect(view, "permission-request", G_CALLBACK(onPermission), nullptr);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(onCrash), nullptr);
  return view;
}

}  // namespace lumora::gtk
