#include "desktop_drop.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <array>
#include <chrono>
#include <cstring>
#include <expected>
#include <string>
#include <thread>
#include <vector>

namespace quirelet::gui {

namespace {

Window find_drop_target(Display* display, Window parent, Atom aware) {
  Window root_return = 0;
  Window parent_return = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, parent, &root_return, &parent_return, &children, &count) == 0) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, children[i], aware, 0, 1, False, AnyPropertyType, &type, &format, &items, &after,
                           &data) == Success &&
        type != None) {
      found = children[i];
    }
    if (data != nullptr) XFree(data);
    if (found == 0) found = find_drop_target(display, children[i], aware);
  }
  if (children != nullptr) XFree(children);
  return found;
}

void send(Display* display, Window target, Atom type, const std::array<long, 5>& data) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.display = display;
  event.xclient.window = target;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[static_cast<std::size_t>(i)];
  XSendEvent(display, target, False, NoEventMask, &event);
  XFlush(display);
}

}  // namespace

std::expected<void, std::string> drop_files(const std::string& display_name, const std::vector<std::string>& paths,
                                            int x, int y) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) return std::unexpected("cannot open display " + display_name);
  struct Closer {
    Display* display;
    ~Closer() { XCloseDisplay(display); }
  } closer{display};
  const auto atom = [display](const char* name) { return XInternAtom(display, name, False); };
  const Atom aware = atom("XdndAware");
  const Atom selection = atom("XdndSelection");
  const Atom uri_list = atom("text/uri-list");
  const Window root = DefaultRootWindow(display);
  const Window target = find_drop_target(display, root, aware);
  if (target == 0) return std::unexpected(std::string("no window accepts drops"));
  const Window source = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, selection, source, CurrentTime);
  const long source_id = static_cast<long>(source);
  send(display, target, atom("XdndEnter"), {source_id, 5L << 24, static_cast<long>(uri_list), 0, 0});
  send(display, target, atom("XdndPosition"),
       {source_id, 0, (static_cast<long>(x) << 16) | y, CurrentTime, static_cast<long>(atom("XdndActionCopy"))});
  std::string uris;
  for (const std::string& path : paths) uris += "file://" + path + "\r\n";
  bool dropped = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (XPending(display) == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    XEvent event{};
    XNextEvent(display, &event);
    if (event.type == ClientMessage && event.xclient.message_type == atom("XdndStatus") && !dropped) {
      if ((event.xclient.data.l[1] & 1) == 0) return std::unexpected(std::string("the window refused the drop"));
      send(display, target, atom("XdndDrop"), {source_id, 0, CurrentTime, 0, 0});
      dropped = true;
    } else if (event.type == SelectionRequest) {
      const XSelectionRequestEvent& request = event.xselectionrequest;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = request.requestor;
      reply.xselection.selection = request.selection;
      reply.xselection.target = request.target;
      reply.xselection.time = request.time;
      reply.xselection.property = None;
      if (request.target == uri_list) {
        XChangeProperty(display, request.requestor, request.property, uri_list, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(uris.data()), static_cast<int>(uris.size()));
        reply.xselection.property = request.property;
      }
      XSendEvent(display, request.requestor, False, NoEventMask, &reply);
      XFlush(display);
    } else if (event.type == ClientMessage && event.xclient.message_type == atom("XdndFinished")) {
      return {};
    }
  }
  return std::unexpected(std::string("the window never finished the drop"));
}

}  // namespace quirelet::gui
