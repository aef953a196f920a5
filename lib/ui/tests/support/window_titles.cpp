// The titles of the windows as the window system shows them: the UTF-8 name a window gives the
// window manager (_NET_WM_NAME), else its plain name (WM_NAME).
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "window_harness.hpp"

namespace quirelet::ui::testing {
namespace {

// Opens its own connection to the display, walks the direct children of the root window and
// collects one title from each child that has one, leaving unnamed windows out. The helper reads a
// single property as bytes. An unset property yields no text, which is what sends the caller on to
// the second, plain name.
std::optional<std::string> text_property(Display* x, ::Window window, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x, window, property, 0, 4096, False, AnyPropertyType, &type, &format, &items, &after, &data) !=
      Success) {
    return std::nullopt;
  }
  std::optional<std::string> text;
  // Xlib counts items in units of the format, so the count is a byte length only when the format
  // is 8.
  if (data != nullptr && format == 8) text.emplace(reinterpret_cast<const char*>(data), items);
  if (data != nullptr) XFree(data);
  return text;
}

}  // namespace

std::expected<std::vector<std::string>, std::string> XServer::window_titles() const {
  Display* x = XOpenDisplay(display_.c_str());
  if (x == nullptr) return std::unexpected("cannot open display " + display_);
  const Atom utf8_name = XInternAtom(x, "_NET_WM_NAME", False);
  std::vector<std::string> titles;
  ::Window root_back = 0;
  ::Window parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  // A failed query ends in an empty list, not in an error.
  if (XQueryTree(x, DefaultRootWindow(x), &root_back, &parent, &children, &count) != 0) {
    for (unsigned i = 0; i < count; ++i) {
      auto title = text_property(x, children[i], utf8_name);
      if (!title) title = text_property(x, children[i], XA_WM_NAME);
      if (title) titles.push_back(std::move(*title));
    }
    if (children != nullptr) XFree(children);
  }
  XCloseDisplay(x);
  return titles;
}

}  // namespace quirelet::ui::testing
