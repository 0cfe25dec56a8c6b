// Listens on the X display's root window for what programs send the window manager there, and
// prints one line for each: "activate 0x<window> source=<n> time=<timestamp>" for an activation
// request (_NET_ACTIVE_WINDOW) and "startup <message>" for a startup notification message
// (_NET_STARTUP_INFO, e.g. `remove: ID="..."`). Prints "ready" once it listens.
//   e2e-startup-probe
#include <X11/Xlib.h>

#include <cstdio>
#include <string>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
  const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
  const Atom activate = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  // Startup messages go to PropertyChange listeners, activation requests to substructure ones.
  XSelectInput(display, root, PropertyChangeMask | SubstructureNotifyMask);
  XSync(display, False);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("ready\n");
  std::string message;
  while (true) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != ClientMessage) {
      continue;
    }
    const XClientMessageEvent& client = event.xclient;
    if (client.message_type == activate) {
      std::printf("activate 0x%lx source=%ld time=%ld\n", client.window, client.data.l[0], client.data.l[1]);
      continue;
    }
    if (client.message_type == begin) {
      message.clear();
    } else if (client.message_type != more) {
      continue;
    }
    // A message comes in pieces of 20 bytes and ends at its first zero byte.
    for (char c : client.data.b) {
      if (c == '\0') {
        std::printf("startup %s\n", message.c_str());
        message.clear();
        break;
      }
      if (message.size() < 4096) {
        message += c;
      }
    }
  }
}
