#include "hosts/gtk/host.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "hosts/gtk/assets.h"
#include "hosts/gtk/dialogs.h"
#include "hosts/gtk/drop.h"
#include "hosts/gtk/scheme.h"
#include "hosts/gtk/view.h"

namespace lumora::gtk {

namespace {

constexpr int kWidth = 1440, kHeight = 900, kMinWidth = 1040, kMinHeight = 640;
constexpr const char* kWindowCss = "window { background-color: rgb(18, 22, 29); }";

void paintBackground(GtkWidget* window) {
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, kWindowCss, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The style context holds its own reference to the provider.
  g_object_unref(css);
}

GtkWidget* newWindow() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Lumora");
  gtk_window_set_icon_name(GTK_WINDOW(window), "lumora");
  gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
  GdkGeometry min{};
  min.min_width = kMinWidth;
  min.min_height = kMinHeight;
  // Only the minimum size is flagged, so the zeros in the other fields of min have no effect.
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &min, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
  paintBackground(window);
  return window;
}

std::string jsString(WebKitJavascriptResult* result) {
  gchar* s = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  std::string out = s != nullptr ? s : "";
  g_free(s);
  return out;
}

}  // namespace

Host::Host(HostOptions options)
    : options_(std::move(options)),
      shell_(
          main_, [this] { return window_ != nullptr ? GTK_WINDOW(window_) : nullptr; },
          [this](const std::string& name, const text::Json& payload) { bridge_.Event(name, payload); }),
      bridge_(main_, pool_,
              [this](std::string_view method, const text::Json& params) {
                return app::CallText(app_, method, params);
              }),
      onDrop_([this](std::vector<std::string> paths) { bridge_.Drop(paths); }) {}

Host::~Host() {
  // Closing the queue first releases workers waiting for the main thread; stopping the pool first
  // could wait for them forever. Run makes the same calls, so both must tolerate repetition.
  main_.Close();
  pool_.Stop();
}

Result<void> Host::Run() {
  if (FindAsset(PageAssets(), "index.html") == nullptr) {
    return Fail("the page is missing from the executable");
  }
  if (auto built = build(); !built) return built;
  gtk_widget_show_all(window_);
  bool opened = false;
  {
    std::lock_guard lock(openMu_);
    running_ = true;
    opened = importing_ = !opening_.empty();
  }
  starter_ = std::jthread([this, opened] {
    app::Context context{&shell_, stop_.get_token()};
    if (media_) context.mediaBase = media_->Base();
    app_.Startup(context);
    started_.count_down();
    if (opened) importOpened();
    main_.Post([this] { bridge_.Open(); });
  });
  std::string uri(kPageUri);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view_), uri.c_str());
  gtk_main();
  gdk_event_handler_set(+[](GdkEvent* e, gpointer) { gtk_main_do_event(e); }, nullptr, nullptr);
  // The window is gone: free every worker waiting on it, then wait for them.
  main_.Close();
  stop_.request_stop();
  pool_.Stop();
  if (starter_.joinable()) starter_.join();
  if (closer_.joinable()) closer_.join();
  return {};
}

Result<void> Host::build() {
  window_ = newWindow();
  view_ = newView();
  gtk_container_add(GTK_CONTAINER(window_), view_);
  TakeFileDrops(view_, &onDrop_);
  g_signal_connect(window_, "delete-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     return static_cast<Host*>(self)->decideClose();
                   }),
                   this);
  // A close request while a modal file chooser is open would be dropped by GTK (the
  // chooser's grab): the chooser is answered as cancelled first, then the request goes on.
  gdk_event_handler_set(
      +[](GdkEvent* event, gpointer self) {
        GtkWidget* window = static_cast<Host*>(self)->window_;
        if (event->type == GDK_DELETE && window != nullptr &&
            event->any.window == gtk_widget_get_window(window)) {
          CancelChoosers();
        }
        gtk_main_do_event(event);
      },
      this, nullptr);
  // Ctrl+Q quits as closing the window does (the same questions first). The window's
  // accelerators are tried before the page gets the key.
  GtkAccelGroup* keys = gtk_accel_group_new();
  gtk_accel_group_connect(keys, GDK_KEY_q, GDK_CONTROL_MASK, GtkAccelFlags(0),
                          g_cclosure_new_swap(G_CALLBACK(+[](Host* self) -> gboolean {
                                                self->RequestClose();
                                                return TRUE;
                                              }),
                                              this, nullptr));
  gtk_window_add_accel_group(GTK_WINDOW(window_), keys);
  g_object_unref(keys);  // the window keeps it
  g_signal_connect(window_, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer self) { static_cast<Host*>(self)->destroyed(); }),
                   this);
  return {};
}

GtkWidget* Host::newView() {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Scripts and listeners are attached before the view exists, so the first page already has them.
  bridge_.Attach(content);
  for (const auto& source : options_.scripts) {
    WebKitUserScript* s =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, s);
    webkit_user_script_unref(s);
  }
  if (!options_.channel.empty()) {
    std::string signal = "script-message-received::" + options_.channel;
    g_signal_connect(content, signal.c_str(),
                     G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* r, gpointer self) {
                       auto* host = static_cast<Host*>(self);
                       if (host->options_.onChannel) host->options_.onChannel(jsString(r));
                     }),
                     this);
    webkit_user_content_manager_register_script_message_handler(content, options_.channel.c_str());
  }
  MediaLookup media = [this](std::string_view id) { return app_.PairedMedia(id); };
  // A failed start is not fatal: media_ stays empty, the start-up leaves the media base unset and
  // the view gets a null certificate.
  if (auto started = MediaServer::Start(media); started) {
    media_ = std::move(*started);
  } else {
    g_warning("%s; media will not play", started.error().message.c_str());
  }
  GtkWidget* view = NewPageView(content, media, media_ ? media_->Certificate() : nullptr);
  g_object_unref(content);  // the view keeps it
  bridge_.SetView(WEBKIT_WEB_VIEW(view));
  return view;
}

void Host::RequestClose() {
  // Goes through delete-event like the user's close button, so decideClose still has its say.
  if (window_ != nullptr) gtk_window_close(GTK_WINDOW(window_));
}

void Host::DropUriList(std::string_view list) {
  auto paths = PathsFromUriList(list);
  // Calls the same handler as a real drop and, like it, only when a local path was found.
  if (!paths.empty()) onDrop_(std::move(paths));
}

void Host::Open(std::vector<std::string> paths) {
  if (paths.empty()) return;
  std::lock_guard lock(openMu_);
  opening_.insert(opening_.end(), paths.begin(), paths.end());
  // Before Run the start-up imports them; while an import waits, it takes them too.
  if (!running_ || importing_) return;
  // Set before the job is queued and under the lock, so a second Open cannot start a second
  // importer.
  importing_ = true;
  pool_.Submit([this] { importOpened(); });
}

// One thread at a time (importing_). The service runs one job at a time: while another job
// runs, wait for it instead of losing the files; what was opened meanwhile joins them.
void Host::importOpened() {
  started_.wait();
  while (true) {
    std::vector<std::string> paths;
    {
      std::lock_guard lock(openMu_);
      // The emptiness test and the clearing of importing_ share one lock: an Open just before is
      // seen here, and one just after finds the flag clear and queues a new importer.
      if (opening_.empty() || stop_.stop_requested()) {
        importing_ = false;
        return;
      }
      // Takes the whole batch, so the lock is free during the import and Open does not block on
      // it.
      paths.swap(opening_);
    }
    if (app_.ImportPaths(paths)) continue;
    {
      std::lock_guard lock(openMu_);
      // Put back in front to keep the order: a refused batch a, b with c opened meanwhile becomes
      // a, b, c.
      opening_.insert(opening_.begin(), paths.begin(), paths.end());
    }
    // Waits without the lock, so more files can be opened during the other job.
    app_.Wait();
  }
}

void Host::Present() {
  if (window_ != nullptr) gtk_window_present(GTK_WINDOW(window_));
}

// delete-event: true keeps the window. The service decides on its own thread, since it may
// need to ask (a dialog marshalled back here); the window stays open meanwhile.
bool Host::decideClose() {
  if (closeApproved_) return false;
  if (closing_) return true;
  closing_ = true;
  if (closer_.joinable()) closer_.join();  // the previous decision has already reported
  closer_ = std::jthread([this] {
    bool prevent = app_.BeforeClose();
    main_.Post([this, prevent] { finishClose(prevent); });
  });
  return true;
}

void Host::finishClose(bool prevent) {
  // Cleared even when the close is refused, so that the next request asks again.
  closing_ = false;
  if (prevent || window_ == nullptr) return;
  closeApproved_ = true;
  stop_.request_stop();
  gtk_widget_destroy(window_);
}

void Host::destroyed() {
  // Detached first, so late replies and events find no view and are dropped. The null window
  // likewise turns RequestClose and Present into no-ops.
  bridge_.SetView(nullptr);
  window_ = nullptr;
  view_ = nullptr;
  main_.Close();
  stop_.request_stop();
  // Ends gtk_main, and Run goes on to its clean-up.
  gtk_main_quit();
}

}  // namespace lumora::gtk
