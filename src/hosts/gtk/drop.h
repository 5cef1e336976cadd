// Files dropped on the window. GTK offers them as a text/uri-list (RFC 2483); the page wants
// absolute local paths. The web view never sees such a drop, so it cannot navigate to or
// open a dropped file.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace lumora::gtk {

// The absolute local paths named by a text/uri-list, in order. Lines are separated by CRLF
// or LF; comment lines ("#...") and blank lines are skipped, and so is every URI that is not
// a local file (http:, a file URI with a remote host, an invalid escape).
std::vector<std::string> PathsFromUriList(std::string_view list);

// Takes over drops of files on widget (and so on the whole window when it fills it):
// a drag that offers text/uri-list is accepted as a copy and, when dropped, handed to
// onDrop with its paths (not called when none of them is a local file). Other drags (text
// dragged inside the page) are left to the widget. onDrop runs on the main thread and must
// outlive the widget.
void TakeFileDrops(GtkWidget* widget, const std::function<void(std::vector<std::string>)>* onDrop);

}  // namespace lumora::gtk
