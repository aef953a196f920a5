// The close button of a window, as the window system reports it: a WM_DELETE_WINDOW message;
// and the keyboard focus going to another program and coming back.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "window_harness.hpp"

namespace quirelet::ui::testing {

// Messages go to the direct children of the root window, without descending further. The list from
// XQueryTree belongs to the caller, hence the XFree, which is skipped when there are no children
// and the pointer stays null.
std::expected<void, std::string> XServer::close_windows() const {
  Display* x = XOpenDisplay(display_.c_str());
  if (x == nullptr) return std::unexpected("cannot open display " + display_);
  const Window root = DefaultRootWindow(x);
  const Atom protocols = XInternAtom(x, "WM_PROTOCOLS", False);
  const Atom remove = XInternAtom(x, "WM_DELETE_WINDOW", False);
  Window root_back = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(x, root, &root_back, &parent, &children, &count) != 0) {
    for (unsigned i = 0; i < count; ++i) {
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = children[i];
      event.xclient.message_type = protocols;
      // Format 32 makes Xlib read the payload as longs, so the protocol atom goes in l[0] and the
      // timestamp in l[1].
      event.xclient.format = 32;
      event.xclient.data.l[0] = static_cast<long>(remove);
      event.xclient.data.l[1] = CurrentTime;
      // With an empty event mask the server delivers the event to the client that created the
      // window, whatever input that client selected.
      XSendEvent(x, children[i], False, NoEventMask, &event);
    }
    if (children != nullptr) XFree(children);
  }
  // Closing the display also flushes the queued sends. Success means the messages were sent, not
  // that a window has closed.
  XCloseDisplay(x);
  return {};
}

namespace {

std::expected<void, std::string> set_focus(const std::string& display, ::Window to) {
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return std::unexpected("cannot open display " + display);
  XSetInputFocus(x, to, RevertToNone, CurrentTime);
  // Waits until the server has processed the focus request, so the change is made before the
  // caller goes on.
  XSync(x, False);
  XCloseDisplay(x);
  return {};
}

}  // namespace

std::expected<void, std::string> XServer::focus_away() const {
  // With focus on None the server discards keystrokes until a new focus is set.
  return set_focus(display_, None);
}

std::expected<void, std::string> XServer::focus_back() const {
  // PointerRoot names no window: keys go to whichever window is under the pointer, so the
  // pointer's position decides who receives them.
  return set_focus(display_, PointerRoot);
}

}  // namespace quirelet::ui::testing
