// The web view that shows the page, locked down: its own ephemeral context (nothing kept on
// disk), the page's scheme, no navigation away from the page, no new windows, no
// downloads, every permission request denied, the inspector only in debug builds. Its
// own context menu stays on.
#pragma once

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace lumora::gtk {

// A new web view with the window's background colour (RGB 18, 22, 29) until the page
// paints. Main thread.
GtkWidget* NewPageView(WebKitUserContentManager* content);

}  // namespace lumora::gtk
