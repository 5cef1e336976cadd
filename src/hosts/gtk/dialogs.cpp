/*
 * Builds GTK choosers and message boxes and reports each response through a done callback. The
 * four choosers share newChooser and runChooser, and differ in their action, filters and the
 * function that reads the answer. Shown choosers are kept in one list, so CancelChoosers can
 * answer them from outside; message dialogs are not in it. The callback and what it needs live in
 * a heap State owned by the signal connection.
 */
#include "hosts/gtk/dialogs.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

namespace lumora::gtk {

namespace {

// The file choosers shown and not answered yet (main thread only).
std::vector<GtkNativeDialog*>& openChoosers() {
  // The list holds bare pointers without a reference: runChooser adds one before showing, and the
  // response handler removes it before releasing the dialog.
  static std::vector<GtkNativeDialog*> open;
  return open;
}

void addFilters(GtkFileChooser* chooser, const std::vector<app::FileFilter>& filters) {
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    // One filter entry can match several patterns: "*.srt;*.ass" adds two patterns under the same
    // name.
    for (const auto& p : SplitPatterns(f.patterns)) {
      gtk_file_filter_add_pattern(filter, Caseless(p).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
}

GtkFileChooserNative* newChooser(GtkWindow* parent, const std::string& title,
                                 GtkFileChooserAction action, const char* accept) {
  // A native chooser is not a widget and has no floating reference; the caller owns it until the
  // response handler drops that reference.
  GtkFileChooserNative* n =
      gtk_file_chooser_native_new(title.c_str(), parent, action, accept, "_Cancel");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(n), TRUE);
  return n;
}

// Takes ownership of a string allocated by GLib and frees it; null becomes "".
std::string takeString(gchar* s) {
  std::string out = s != nullptr ? s : "";
  g_free(s);
  return out;
}

// Connects the response of a native chooser to read(chooser) → done, then shows it.
template <class T, class Read>
void runChooser(GtkFileChooserNative* n, MainQueue::Done<T> done, Read read) {
  struct State {
    MainQueue::Done<T> done;
    Read read;
  };
  // The closure's destroy notifier deletes the state when the connection goes away, so the handler
  // itself must not delete it.
  auto* state = new State{std::move(done), std::move(read)};
  g_signal_connect_data(
      n, "response",
      G_CALLBACK(+[](GtkNativeDialog* d, gint response, gpointer user) {
        auto* s = static_cast<State*>(user);
        // Removed before done runs, so a CancelChoosers called from within done does not answer
        // this chooser a second time.
        std::erase(openChoosers(), d);
        // The default value is the cancelled answer, an empty list or "", and is replaced only on
        // acceptance.
        T answer{};
        if (response == GTK_RESPONSE_ACCEPT) answer = s->read(GTK_FILE_CHOOSER(d));
        s->done(std::move(answer));
        // Dropped last, since releasing the chooser also ends the connection that owns s.
        g_object_unref(d);
      }),
      state, +[](gpointer user, GClosure*) { delete static_cast<State*>(user); },
      GConnectFlags(0));
  openChoosers().push_back(GTK_NATIVE_DIALOG(n));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(n));
}

GtkMessageType messageType(const std::string& type) {
  if (type == "warning") return GTK_MESSAGE_WARNING;
  if (type == "error") return GTK_MESSAGE_ERROR;
  if (type == "question") return GTK_MESSAGE_QUESTION;
  // Unknown or empty types fall back to the information style.
  return GTK_MESSAGE_INFO;
}

}  // namespace

bool CancelChoosers() {
  // Iterates over a copy because each response handler erases its chooser from the original list.
  std::vector<GtkNativeDialog*> open = openChoosers();
  for (GtkNativeDialog* d : open) {
    // Hiding a native dialog ends the interaction without a response, so the cancel response is
    // emitted by hand to reach done.
    gtk_native_dialog_hide(d);
    g_signal_emit_by_name(d, "response", GTK_RESPONSE_CANCEL);  // answers and releases it
  }
  return !open.empty();
}

std::string Caseless(const std::string& pattern) {
  std::string out;
  for (char c : pattern) {
    // The ASCII functions ignore the locale and leave bytes of multi-byte UTF-8 characters alone.
    // Digits and signs have equal cases and are copied as they are: "*.mp3" becomes "*.[mM][pP]3".
    char lower = g_ascii_tolower(c), upper = g_ascii_toupper(c);
    if (lower == upper) {
      out += c;
    } else {
      out += '[';
      out += lower;
      out += upper;
      out += ']';
    }
  }
  return out;
}

std::vector<std::string> SplitPatterns(const std::vector<std::string>& patterns) {
  std::vector<std::string> out;
  for (const auto& p : patterns) {
    size_t start = 0;
    while (start <= p.size()) {
      size_t end = p.find(';', start);
      // The last piece has no separator after it, so it runs to the end. "*.srt; *.ass;" gives
      // "*.srt", then " *.ass" trimmed to "*.ass", then an empty piece that is dropped.
      if (end == std::string::npos) end = p.size();
      std::string one = p.substr(start, end - start);
      while (!one.empty() && one.front() == ' ') one.erase(0, 1);
      while (!one.empty() && one.back() == ' ') one.pop_back();
      if (!one.empty()) out.push_back(one);
      start = end + 1;
    }
  }
  return out;
}

void ShowOpenFiles(GtkWindow* parent, const app::OpenFilesDialog& d,
                   MainQueue::Done<std::vector<std::string>> done) {
  GtkFileChooserNative* n = newChooser(parent, d.title, GTK_FILE_CHOOSER_ACTION_OPEN, "_Open");
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(n), TRUE);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(n), TRUE);
  addFilters(GTK_FILE_CHOOSER(n), d.filters);
  runChooser<std::vector<std::string>>(n, std::move(done), [](GtkFileChooser* c) {
    std::vector<std::string> paths;
    // The caller owns both the nodes and the strings: takeString frees each string, and
    // g_slist_free then frees the nodes.
    GSList* list = gtk_file_chooser_get_filenames(c);
    for (GSList* it = list; it != nullptr; it = it->next) {
      paths.push_back(takeString(static_cast<gchar*>(it->data)));
    }
    g_slist_free(list);
    return paths;
  });
}

void ShowOpenFile(GtkWindow* parent, const app::OpenFilesDialog& d, MainQueue::Done<std::string> done) {
  GtkFileChooserNative* n = newChooser(parent, d.title, GTK_FILE_CHOOSER_ACTION_OPEN, "_Open");
  // Restricted to local files because the answer is read as a file name, which a remote location
  // may not have.
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(n), TRUE);
  addFilters(GTK_FILE_CHOOSER(n), d.filters);
  runChooser<std::string>(n, std::move(done), [](GtkFileChooser* c) {
    return takeString(gtk_file_chooser_get_filename(c));
  });
}

void ShowChooseFolder(GtkWindow* parent, const app::FolderDialog& d,
                      MainQueue::Done<std::string> done) {
  GtkFileChooserNative* n =
      newChooser(parent, d.title, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Select");
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(n), TRUE);
  runChooser<std::string>(n, std::move(done), [](GtkFileChooser* c) {
    return takeString(gtk_file_chooser_get_filename(c));
  });
}

void ShowSaveFile(GtkWindow* parent, const app::SaveFileDialog& d,
                  MainQueue::Done<std::string> done) {
  GtkFileChooserNative* n = newChooser(parent, d.title, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save");
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(n), TRUE);
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(n), FALSE);
  // Only a suggestion for the name field; the user can change it, and an empty default leaves the
  // field untouched.
  if (!d.defaultName.empty()) gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(n), d.defaultName.c_str());
  addFilters(GTK_FILE_CHOOSER(n), d.filters);
  runChooser<std::string>(n, std::move(done), [](GtkFileChooser* c) {
    return takeString(gtk_file_chooser_get_filename(c));
  });
}

void ShowMessage(GtkWindow* parent, const app::MessageDialog& d, MainQueue::Done<std::string> done) {
  // The texts pass through "%s" so that a percent sign in them is shown as it is. No stock buttons
  // are added, because the loop below numbers its own.
  GtkWidget* w = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                        messageType(d.type), GTK_BUTTONS_NONE, "%s", d.title.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(w), "%s", d.message.c_str());
  gtk_window_set_title(GTK_WINDOW(w), d.title.c_str());
  std::vector<std::string> labels = d.buttons;
  if (labels.empty()) labels.push_back("OK");
  for (size_t i = 0; i < labels.size(); ++i) {
    // The index serves as the response id. GTK's own responses are negative, so the two ranges
    // cannot collide: with labels "Save" and "Discard", 1 means "Discard", while closing the
    // dialog sends a negative id and selects the cancel label.
    gtk_dialog_add_button(GTK_DIALOG(w), labels[i].c_str(), static_cast<gint>(i));
    if (labels[i] == d.defaultButton) gtk_dialog_set_default_response(GTK_DIALOG(w), static_cast<gint>(i));
  }
  struct State {
    std::vector<std::string> labels;
    std::string cancel;
    MainQueue::Done<std::string> done;
  };
  auto* state = new State{std::move(labels), d.cancelButton, std::move(done)};
  g_signal_connect_data(
      w, "response",
      G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer user) {
        auto* s = static_cast<State*>(user);
        bool pressed = response >= 0 && static_cast<size_t>(response) < s->labels.size();
        // The label is read from the state before the dialog is destroyed, since that ends the
        // connection and frees s.
        s->done(pressed ? s->labels[static_cast<size_t>(response)] : s->cancel);
        gtk_widget_destroy(GTK_WIDGET(dialog));
      }),
      state, +[](gpointer user, GClosure*) { delete static_cast<State*>(user); },
      GConnectFlags(0));
  gtk_widget_show_all(w);
}

}  // namespace lumora::gtk
