// Finds and closes top-level X11 windows by title, for tests/window/run.
//   lumora-window-tool find <title>    prints "x y width height"; exit 1 when no such window
//   lumora-window-tool close <title>   asks it to close the way a window manager's close
//                                      button does (WM_DELETE_WINDOW); exit 1 when none
//   lumora-window-tool type <title> <text>   focuses it and types text, then Return, as key
//                                      presses and releases from the keyboard (XTest)
//   lumora-window-tool ctrl <title> <letter> focuses it and presses Ctrl and the letter
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

// Only a shown window counts: toolkits also title hidden helper windows (GDK's leader).
bool titled(Display* d, Window w, const char* title) {
  XWindowAttributes a{};
  if (XGetWindowAttributes(d, w, &a) == 0 || a.map_state != IsViewable) return false;
  char* name = nullptr;
  bool match = XFetchName(d, w, &name) != 0 && name != nullptr && std::strcmp(name, title) == 0;
  if (name != nullptr) XFree(name);
  return match;
}

Window find(Display* d, Window root, const char* title) {
  Window parent = 0, *children = nullptr;
  unsigned n = 0;
  if (XQueryTree(d, root, &root, &parent, &children, &n) == 0) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && found == 0; ++i) {
    if (titled(d, children[i], title)) found = children[i];
  }
  if (children != nullptr) XFree(children);
  return found;
}

void requestClose(Display* d, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XFlush(d);
}

// One key pressed and released, with Shift held when the character needs it.
void tap(Display* d, KeySym sym) {
  KeyCode code = XKeysymToKeycode(d, sym);
  if (code == 0) return;
  const bool shift = XkbKeycodeToKeysym(d, code, 0, 0) != sym;
  const KeyCode shiftCode = XKeysymToKeycode(d, XK_Shift_L);
  if (shift) XTestFakeKeyEvent(d, shiftCode, True, CurrentTime);
  // Pressed and released at once: the release is already queued while the press is handled,
  // as it is for a quick typist on a busy main loop.
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  if (shift) XTestFakeKeyEvent(d, shiftCode, False, CurrentTime);
  XSync(d, False);
  usleep(30000);  // a typist's pace: the chooser opens its location field on the first "/"
}

void typeInto(Display* d, Window w, const char* text) {
  XRaiseWindow(d, w);
  XSetInputFocus(d, w, RevertToParent, CurrentTime);
  XSync(d, False);
  usleep(300000);
  for (const char* c = text; *c != 0; ++c) {
    char name[2] = {*c, 0};
    KeySym sym = *c == '/' ? XK_slash : *c == '.' ? XK_period : *c == '-' ? XK_minus
               : *c == '_' ? XK_underscore : XStringToKeysym(name);
    tap(d, sym);
  }
  tap(d, XK_Return);
}

void ctrlKey(Display* d, Window w, char letter) {
  XRaiseWindow(d, w);
  XSetInputFocus(d, w, RevertToParent, CurrentTime);
  XSync(d, False);
  usleep(300000);
  const KeyCode ctrl = XKeysymToKeycode(d, XK_Control_L);
  XTestFakeKeyEvent(d, ctrl, True, CurrentTime);
  char name[2] = {letter, 0};
  tap(d, XStringToKeysym(name));
  XTestFakeKeyEvent(d, ctrl, False, CurrentTime);
  XSync(d, False);
}

}  // namespace

int main(int argc, char** argv) {
  bool close = argc == 3 && std::strcmp(argv[1], "close") == 0;
  bool type = argc == 4 && std::strcmp(argv[1], "type") == 0;
  bool ctrl = argc == 4 && std::strcmp(argv[1], "ctrl") == 0 && std::strlen(argv[3]) == 1;
  if (!type && !ctrl && (argc != 3 || (!close && std::strcmp(argv[1], "find") != 0))) {
    std::fprintf(stderr, "usage: lumora-window-tool find|close <title> | type <title> <text> | ctrl <title> <letter>\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    std::fprintf(stderr, "lumora-window-tool: no display\n");
    return 2;
  }
  Window w = find(d, DefaultRootWindow(d), argv[2]);
  if (w != 0 && close) requestClose(d, w);
  if (w != 0 && type) typeInto(d, w, argv[3]);
  if (w != 0 && ctrl) ctrlKey(d, w, argv[3][0]);
  if (w != 0 && !close && !type && !ctrl) {
    XWindowAttributes a{};
    XGetWindowAttributes(d, w, &a);
    std::printf("%d %d %d %d\n", a.x, a.y, a.width, a.height);
  }
  XCloseDisplay(d);
  return w != 0 ? 0 : 1;
}
