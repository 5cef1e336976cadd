// The web view that shows the page, locked down: its own ephemeral context (nothing kept on
// disk), the page's scheme, no navigation away from the page, no new windows, no
// downloads, every permission request denied, the inspector only in debug builds. Its
// own context menu stays on.
#pragma once

#include "hosts/gtk/scheme.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _GTlsCertificate GTlsCertificate;

namespace lumora::gtk {

// A new web view with the window's background colour (RGB 18, 22, 29) until the page
// paints; its scheme serves the media files media names, and it trusts the certificate
// trusted (the media server's; may be null) for 127.0.0.1 alone. Main thread.
GtkWidget* NewPageView(WebKitUserContentManager* content, MediaLookup media,
                       GTlsCertificate* trusted);

}  // namespace lumora::gtk
