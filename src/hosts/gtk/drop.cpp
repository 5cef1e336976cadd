/*
 * Intercepts drags of URI lists before the widget's own handling and turns them into local paths.
 * Motion accepts the drag, the drop requests its data, and the data handler parses it, ends the
 * drag and calls the handler. Each step repeats the target test, so other drags pass through
 * untouched.
 */
#include "hosts/gtk/drop.h"

#include <gtk/gtk.h>

namespace lumora::gtk {

namespace {

using DropHandler = std::function<void(std::vector<std::string>)>;

std::string_view trimLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  return line;
}

// The uri-list target when the drag offers one, else GDK_NONE.
GdkAtom uriTarget(GtkWidget* widget, GdkDragContext* context) {
  // A temporary list used only to match what the drag offers; the atom found stays valid after the
  // list is released.
  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_uri_targets(list, 0);
  GdkAtom found = gtk_drag_dest_find_target(widget, context, list);
  gtk_target_list_unref(list);
  return found;
}

gboolean onMotion(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer) {
  if (uriTarget(widget, context) == GDK_NONE) return FALSE;
  // Stopping the emission keeps the remaining handlers of the widget from seeing the drag.
  g_signal_stop_emission_by_name(widget, "drag-motion");
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

gboolean onDrop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer) {
  GdkAtom target = uriTarget(widget, context);
  if (target == GDK_NONE) return FALSE;
  g_signal_stop_emission_by_name(widget, "drag-drop");
  // Only asks for the data; it arrives later in the drag-data-received signal, which onData
  // handles.
  gtk_drag_get_data(widget, context, target, time);
  return TRUE;
}

void onData(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* data,
            guint, guint time, gpointer user) {
  if (uriTarget(widget, context) == GDK_NONE) return;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  const guchar* bytes = gtk_selection_data_get_data(data);
  gint length = gtk_selection_data_get_length(data);
  std::vector<std::string> paths;
  if (bytes != nullptr && length > 0) {
    paths = PathsFromUriList({reinterpret_cast<const char*>(bytes), static_cast<size_t>(length)});
  }
  // The drag succeeds only if at least one path was found. FALSE tells the source not to delete
  // its files. Finishing comes before the handler so the source does not wait for it.
  gtk_drag_finish(context, !paths.empty(), FALSE, time);
  if (!paths.empty()) (*static_cast<const DropHandler*>(user))(std::move(paths));
}

void onLeave(GtkWidget* widget, GdkDragContext* context, guint, gpointer) {
  // The widget was not shown the motion, so it is not shown the leave either.
  if (uriTarget(widget, context) != GDK_NONE) g_signal_stop_emission_by_name(widget, "drag-leave");
}

}  // namespace

std::vector<std::string> PathsFromUriList(std::string_view list) {
  std::vector<std::string> paths;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find('\n', start);
    if (end == std::string_view::npos) end = list.size();
    std::string line(trimLine(list.substr(start, end - start)));
    // Advanced before the skip below, so that continue moves on to the next line.
    start = end + 1;
    if (line.empty() || line.front() == '#') continue;
    gchar* host = nullptr;
    gchar* path = g_filename_from_uri(line.c_str(), &host, nullptr);
    bool local = path != nullptr && (host == nullptr || g_str_equal(host, "localhost"));
    if (local && g_path_is_absolute(path)) paths.emplace_back(path);
    g_free(host);
    g_free(path);
  }
  return paths;
}

// Only connects signals: widget must already be a drag destination. The handler is passed by
// address, not copied.
void TakeFileDrops(GtkWidget* widget, const DropHandler* handler) {
  g_signal_connect(widget, "drag-motion", G_CALLBACK(onMotion), nullptr);
  g_signal_connect(widget, "drag-drop", G_CALLBACK(onDrop), nullptr);
  g_signal_connect(widget, "drag-data-received", G_CALLBACK(onData),
                   const_cast<DropHandler*>(handler));
  g_signal_connect(widget, "drag-leave", G_CALLBACK(onLeave), nullptr);
}

}  // namespace lumora::gtk
