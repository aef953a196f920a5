/*
 * Plays the source side of an XDND drag over its own X connection. Entering finds a target window,
 * claims the drag selection and announces the files; each position then waits for the window's
 * status answer, and a drop waits for its finished message. While waiting, the same loop serves
 * the window's requests for the file list, so data only flows during a wait. The session owns the
 * connection and remembers whether a drag is still over the window, which decides whether ending
 * it sends a leave.
 */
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

// Searches depth first, testing each child before its descendants, and stops at the first window
// that carries the property. Returns 0 when nothing matches or the tree cannot be queried;
// `parent` itself is not tested.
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

}  // namespace

struct FileDrag::Session {
  Display* display = nullptr;
  Window target = 0;
  Window source = 0;
  std::string uris;
  // True from the enter message until a drop or leave is sent.
  bool over = false;

  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  // Also cleans up after an enter that failed partway, hence the checks. The leave names the
  // source window, so it goes out before that window and the connection are gone.
  ~Session() {
    if (display == nullptr) return;
    if (over) send("XdndLeave", {static_cast<long>(source), 0, 0, 0, 0});
    if (source != 0) XDestroyWindow(display, source);
    XCloseDisplay(display);
  }

  Atom atom(const char* name) const { return XInternAtom(display, name, False); }

  void send(const char* type, const std::array<long, 5>& data) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = target;
    event.xclient.message_type = atom(type);
    event.xclient.format = 32;
    for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[static_cast<std::size_t>(i)];
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
  }

  void position(int x, int y) const {
    // The screen point is packed into one word, x in the high 16 bits and y in the low: (300, 300)
    // becomes 300 * 65536 + 300 = 19661100.
    send("XdndPosition", {static_cast<long>(source), 0, (static_cast<long>(x) << 16) | y, CurrentTime,
                          static_cast<long>(atom("XdndActionCopy"))});
  }

  // Answers the window's requests for the file list until it sends `wanted`; the message's
  // first data word after the window's own, or an error after twenty seconds.
  std::expected<long, std::string> await(const char* wanted) const {
    const Atom uri_list = atom("text/uri-list");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      // XNextEvent blocks on an empty queue, which would defeat the deadline, so it is only called
      // when an event is pending.
      if (XPending(display) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      XEvent event{};
      XNextEvent(display, &event);
      if (event.type == ClientMessage && event.xclient.message_type == atom(wanted)) return event.xclient.data.l[1];
      if (event.type != SelectionRequest) continue;
      const XSelectionRequestEvent& request = event.xselectionrequest;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = request.requestor;
      reply.xselection.selection = request.selection;
      reply.xselection.target = request.target;
      reply.xselection.time = request.time;
      // None tells the requestor that the conversion was refused; it stays for any target other
      // than the file list.
      reply.xselection.property = None;
      if (request.target == uri_list) {
        // The data must be in the property before the notification below says it is there.
        XChangeProperty(display, request.requestor, request.property, uri_list, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(uris.data()), static_cast<int>(uris.size()));
        reply.xselection.property = request.property;
      }
      XSendEvent(display, request.requestor, False, NoEventMask, &reply);
      XFlush(display);
    }
    return std::unexpected(std::string("the window never sent ") + wanted);
  }

  std::expected<void, std::string> accepted() const {
    auto status = await("XdndStatus");
    if (!status) return std::unexpected(status.error());
    // Bit 0 of the status flags says whether the window would take a drop at this point.
    if ((*status & 1) == 0) return std::unexpected(std::string("the window refused the drop"));
    return {};
  }
};

FileDrag::FileDrag(std::unique_ptr<Session> session) : session_(std::move(session)) {}
// Defaulted here rather than in the header because destroying the unique_ptr needs the complete
// Session.
FileDrag::FileDrag(FileDrag&&) noexcept = default;
FileDrag& FileDrag::operator=(FileDrag&&) noexcept = default;
FileDrag::~FileDrag() = default;

std::expected<FileDrag, std::string> FileDrag::enter(const std::string& display_name,
                                                     const std::vector<std::string>& paths, int x, int y) {
  auto session = std::make_unique<Session>();
  session->display = XOpenDisplay(display_name.c_str());
  if (session->display == nullptr) return std::unexpected("cannot open display " + display_name);
  Display* display = session->display;
  const Window root = DefaultRootWindow(display);
  session->target = find_drop_target(display, root, session->atom("XdndAware"));
  if (session->target == 0) return std::unexpected(std::string("no window accepts drops"));
  session->source = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  // Ownership comes before the enter message, so the window finds an owner as soon as it asks for
  // the data.
  XSetSelectionOwner(display, session->atom("XdndSelection"), session->source, CurrentTime);
  for (const std::string& path : paths) session->uris += "file://" + path + "\r\n";
  // The top byte of the second word is the protocol version, 5; its lowest bit stays clear because
  // the types fit in the three words that follow.
  session->send("XdndEnter", {static_cast<long>(session->source), 5L << 24,
                              static_cast<long>(session->atom("text/uri-list")), 0, 0});
  // Set before waiting for the answer, so a refusal or timeout below still sends a leave when the
  // session is destroyed.
  session->over = true;
  session->position(x, y);
  if (auto ok = session->accepted(); !ok) return std::unexpected(ok.error());
  return FileDrag(std::move(session));
}

std::expected<void, std::string> FileDrag::move(int x, int y) {
  session_->position(x, y);
  return session_->accepted();
}

std::expected<void, std::string> FileDrag::drop() {
  session_->send("XdndDrop", {static_cast<long>(session_->source), 0, CurrentTime, 0, 0});
  // Cleared before the wait, so a timeout does not make the destructor send a leave after the
  // drop.
  session_->over = false;
  auto finished = session_->await("XdndFinished");
  if (!finished) return std::unexpected(finished.error());
  return {};
}

void FileDrag::leave() {
  if (!session_->over) return;
  session_->send("XdndLeave", {static_cast<long>(session_->source), 0, 0, 0, 0});
  session_->over = false;
}

std::expected<void, std::string> drop_files(const std::string& display_name, const std::vector<std::string>& paths,
                                            int x, int y) {
  auto drag = FileDrag::enter(display_name, paths, x, y);
  if (!drag) return std::unexpected(drag.error());
  return drag->drop();
}

}  // namespace quirelet::gui
