/*
 * Carries JSON-RPC text from the page's script channel to pool workers, and answers, events and
 * drops back by calling functions on window.__lumoraHost. Messages are held until the bridge
 * opens; each then runs on a worker, whose answer is posted to the main queue before it touches
 * the view. Events collect in one text buffer, which is flushed by a posted task, a timer, or a
 * reply or drop that must not overtake them. The buffer, timer and view have no lock, so only the
 * main thread may use them.
 */
#include "hosts/gtk/bridge.h"

#include <webkit2/webkit2.h>

#include <memory>

#include "rpc/rpc.h"

namespace lumora::gtk {

namespace {

constexpr const char* kChannel = "lumora";
// The least time between two runs of events, in microseconds: about a frame.
constexpr gint64 kEventGap = 16'000;

std::string messageText(WebKitJavascriptResult* result) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return {};
  gchar* s = jsc_value_to_string(value);
  std::string out = s != nullptr ? s : "";
  g_free(s);
  return out;
}

void onMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
  static_cast<Bridge*>(self)->Receive(messageText(result));
}

}  // namespace

Bridge::Bridge(MainQueue& main, WorkerPool& pool, Caller call)
    : main_(main), pool_(pool), call_(std::move(call)) {}

Bridge::~Bridge() {
  // The timer holds a bare pointer to this bridge, so it must not outlive it.
  if (timer_ != 0) g_source_remove(timer_);
}

void Bridge::Attach(WebKitUserContentManager* manager) {
  std::string source(rpc::BridgeScript());
  WebKitUserScript* user = webkit_user_script_new(
      source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, user);
  webkit_user_script_unref(user);
  // Connected before the channel is registered, so no early message is missed; the signal's detail
  // must match kChannel.
  g_signal_connect(manager, "script-message-received::lumora", G_CALLBACK(onMessage), this);
  webkit_user_content_manager_register_script_message_handler(manager, kChannel);
}

void Bridge::Open() {
  open_ = true;
  std::vector<std::string> held;
  // Later messages no longer enter held_, as open_ is already set.
  held.swap(held_);
  for (auto& m : held) run(std::move(m));
}

void Bridge::Receive(std::string message) {
  if (!open_) {
    held_.push_back(std::move(message));
    return;
  }
  run(std::move(message));
}

void Bridge::run(std::string message) {
  // Shared because the worker task and the refusal below both need the parsed request.
  auto request = std::make_shared<const rpc::Message>(rpc::Read(message));
  bool queued = pool_.Submit([this, request] {
    auto answer = rpc::Answer(*request, [this](const rpc::Request& r) {
      return rpc::FromCall(call_(r.method, r.params));
    });
    // A message holding only notifications has no answer, so nothing is posted.
    if (answer) main_.Post([this, answer = std::move(*answer)] { reply(answer); });
  });
  if (queued) return;
  if (auto refused = rpc::Refuse(*request, {rpc::kInvalidRequest, "the window is closing"})) {
    reply(*refused);
  }
}

void Bridge::reply(const std::string& replyText) {
  flush();
  deliver("window.__lumoraHost.settle(m)", "", replyText);
}

// One message per event costs the page process a script run each; ten thousand files'
// progress would keep it busy for longer than the import itself.
void Bridge::Event(const std::string& name, const text::Json& payload) {
  if (pendingCount_ > 0) pending_ += ',';
  pending_ += '[';
  pending_ += text::Dump(text::Json(name));
  pending_ += ',';
  pending_ += text::Dump(payload);
  pending_ += ']';
  pendingCount_++;
  if (flushPosted_) return;
  flushPosted_ = true;
  // With the last run 5,500 µs ago, wait is 10,500 µs, rounded up below to 11 ms so the timer
  // doesn't fire early.
  const gint64 wait = lastFlush_ + kEventGap - g_get_monotonic_time();
  if (wait <= 0) {
    main_.Post([this] { flush(); });
    return;
  }
  timer_ = g_timeout_add(static_cast<guint>((wait + 999) / 1000), +[](gpointer self) -> gboolean {
    auto* bridge = static_cast<Bridge*>(self);
    // Cleared first, or flush would remove the very source that is now being dispatched.
    bridge->timer_ = 0;
    bridge->flush();
    return G_SOURCE_REMOVE;
  }, this);
}

void Bridge::flush() {
  flushPosted_ = false;
  if (timer_ != 0) {  // a reply or a drop came first
    g_source_remove(timer_);
    timer_ = 0;
  }
  // An empty flush leaves lastFlush_ alone, so it doesn't delay the next event.
  if (pendingCount_ == 0) return;
  lastFlush_ = g_get_monotonic_time();
  std::string events = "[" + pending_ + "]";
  pending_.clear();
  pendingCount_ = 0;
  deliver("window.__lumoraHost.emitAll(m)", "", events);
}

void Bridge::Drop(const std::vector<std::string>& paths) {
  flush();
  text::Json list = text::Json::array();
  for (const auto& p : paths) list.push_back(p);
  deliver("window.__lumoraHost.drop(m)", "", text::Dump(list));
}

// The values travel as arguments, never pasted into the script's text.
void Bridge::deliver(const char* call, const std::string& name, const std::string& json) {
  if (view_ == nullptr) return;
  std::string body = std::string("if (window.__lumoraHost) ") + call + ";";
  GVariantDict dict;
  g_variant_dict_init(&dict, nullptr);
  g_variant_dict_insert(&dict, "n", "s", name.c_str());
  g_variant_dict_insert(&dict, "m", "s", json.c_str());
  // The call takes over the floating variant; with no callback, script errors go unreported.
  webkit_web_view_call_async_javascript_function(view_, body.c_str(), -1, g_variant_dict_end(&dict),
                                                 nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace lumora::gtk
