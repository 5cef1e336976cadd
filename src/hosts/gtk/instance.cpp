#include "hosts/gtk/instance.h"

#include <gio/gio.h>

namespace lumora::gtk {

namespace {

// Whether a session bus is known. GLib would otherwise try to start one (dbus-launch),
// which would outlive the window; without one the window simply runs on its own.
bool sessionBusKnown() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return true;
  gchar* socket = g_build_filename(g_get_user_runtime_dir(), "bus", nullptr);
  bool found = g_file_test(socket, G_FILE_TEST_EXISTS);
  g_free(socket);
  return found;
}

std::vector<std::string> pathsOf(GFile** files, gint count) {
  std::vector<std::string> paths;
  for (gint i = 0; i < count; ++i) {
    gchar* path = g_file_get_path(files[i]);
    if (path != nullptr) paths.emplace_back(path);
    g_free(path);
  }
  return paths;
}

void onOpen(GApplication*, GFile** files, gint count, gchar*, gpointer self) {
  auto* handler = static_cast<std::function<void(std::vector<std::string>)>*>(self);
  if (*handler) (*handler)(pathsOf(files, count));
}

void onActivate(GApplication*, gpointer self) {
  auto* handler = static_cast<std::function<void(std::vector<std::string>)>*>(self);
  if (*handler) (*handler)({});
}

}  // namespace

Instance::Instance(bool unique) {
  if (!unique || !sessionBusKnown()) return;
  app_ = g_application_new(kApplicationId, G_APPLICATION_HANDLES_OPEN);
  g_signal_connect(app_, "open", G_CALLBACK(onOpen), &handler_);
  g_signal_connect(app_, "activate", G_CALLBACK(onActivate), &handler_);
  GError* error = nullptr;
  if (!g_application_register(app_, nullptr, &error)) {
    // A bus that does not answer: run on our own.
    g_error_free(error);
    g_object_unref(app_);
    app_ = nullptr;
  }
}

Instance::~Instance() {
  if (app_ != nullptr) g_object_unref(app_);
}

bool Instance::HandOver(const std::vector<std::string>& files) {
  if (app_ == nullptr || !g_application_get_is_remote(app_)) return false;
  std::vector<GFile*> list;
  for (const auto& f : files) list.push_back(g_file_new_for_commandline_arg(f.c_str()));
  if (list.empty()) g_application_activate(app_);
  else g_application_open(app_, list.data(), static_cast<gint>(list.size()), "");
  for (GFile* f : list) g_object_unref(f);
  // The request is sent without waiting for an answer: make sure it has left.
  if (GDBusConnection* bus = g_application_get_dbus_connection(app_)) {
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  }
  return true;
}

void Instance::OnOpen(std::function<void(std::vector<std::string>)> handler) {
  handler_ = std::move(handler);
}

std::vector<std::string> LocalPaths(const std::vector<std::string>& files) {
  std::vector<GFile*> list;
  for (const auto& f : files) list.push_back(g_file_new_for_commandline_arg(f.c_str()));
  std::vector<std::string> paths = pathsOf(list.data(), static_cast<gint>(list.size()));
  for (GFile* f : list) g_object_unref(f);
  return paths;
}

}  // namespace lumora::gtk
