/*
 * Turns test calls such as a click or a key tap into XTEST requests on one X connection, which is
 * opened together with a search for the window to drive. Calls with a position first convert it
 * from window points to screen pixels and queue a pointer motion, then queue the button, wheel or
 * key events on the same connection, so the server handles them in that order. XSync at the end
 * sends the queue and waits until the server has worked through it. By then the events are made,
 * but the driven program may not have reacted yet, so a test still has to wait for the effect.
 */
#include "real_input.hpp"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <vector>

namespace quirelet::gui {
namespace {

// XGetWMName returns zero for a window without the name property. The value it fills in is
// allocated by Xlib and must be given back with XFree, so the answer is worked out before the
// free.
bool has_title(Display* display, ::Window window) {
  XTextProperty name{};
  const bool titled = XGetWMName(display, window, &name) != 0 && name.value != nullptr;
  if (name.value != nullptr) XFree(name.value);
  return titled;
}

::Window first_titled_window(Display* display) {
  ::Window root_back = 0;
  ::Window parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  ::Window found = 0;
  // Only direct children of the root are looked at, and XQueryTree lists them from the bottom of
  // the stack to the top, so of two titled windows on show the lower one is found.
  if (XQueryTree(display, DefaultRootWindow(display), &root_back, &parent, &children, &count) != 0) {
    for (unsigned i = 0; i < count && found == 0; ++i) {
      // An unmapped window is passed over even when it has a title, because it could take neither
      // clicks nor the focus.
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
          has_title(display, children[i])) {
        found = children[i];
      }
    }
    // The child list belongs to Xlib's allocator and stays null when the root has no children.
    if (children != nullptr) XFree(children);
  }
  // Zero is no valid window id, so it stands for "none found" here and in open.
  return found;
}

KeySym keysym_of(char c) {
  // The control characters 9 and 10 are not key symbols themselves, so Tab and Return are mapped
  // by hand.
  if (c == '\t') return XK_Tab;
  if (c == '\n') return XK_Return;
  // Printable ASCII characters are their own key symbols.
  return static_cast<KeySym>(static_cast<unsigned char>(c));
}

// The key of that X key name on the server's keyboard, or 0 when it has none.
KeyCode key_named(Display* display, const std::string& key_name) {
  const KeySym symbol = XStringToKeysym(key_name.c_str());
  // Only the key is found, not the level the symbol sits on: on a usual layout "A" and "a" name
  // the same key, and a caller that wants the capital has to hold Shift itself.
  return symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
}

// X reports a wheel notch as a press and release of button 4 (up) or 5 (down).
void turn_wheel(Display* display, int notches) {
  const unsigned button = notches > 0 ? 5 : 4;
  // The sign picks the button and the size gives the number of pairs: -3 sends three press and
  // release pairs of button 4, and 0 sends nothing.
  for (int i = 0; i < std::abs(notches); ++i) {
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
  }
}

}  // namespace

// Owns the display connection and closes it when it goes. The window is only an id of something
// another client may own, so it is never destroyed here.
struct RealInput::Connection {
  Display* display = nullptr;
  ::Window window = 0;
  // Deleting the copy constructor also takes away the implicit default one, which make_unique in
  // open needs.
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    if (display != nullptr) XCloseDisplay(display);
  }
};

RealInput::RealInput(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}
// The moves and the destructor are defaulted here and not in the header because unique_ptr needs
// the complete Connection to delete it. A moved-from object has a null connection_, and its input
// methods must not be called.
RealInput::RealInput(RealInput&&) noexcept = default;
RealInput& RealInput::operator=(RealInput&&) noexcept = default;
RealInput::~RealInput() = default;

std::expected<RealInput, std::string> RealInput::open(const std::string& display_name) {
  auto connection = std::make_unique<Connection>();
  connection->display = XOpenDisplay(display_name.c_str());
  if (connection->display == nullptr) return std::unexpected("cannot open display " + display_name);
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  // XTEST is an optional extension, so it is asked for before any fake event is sent. On this and
  // the later error return the unique_ptr closes the display.
  if (XTestQueryExtension(connection->display, &event_base, &error_base, &major, &minor) == 0) {
    return std::unexpected("the X server has no XTEST extension");
  }
  // The window is looked up once, at this moment: it must already be shown, and one that replaces
  // it later is not picked up.
  connection->window = first_titled_window(connection->display);
  if (connection->window == 0) return std::unexpected("no window is shown on " + display_name);
  return RealInput(std::move(connection));
}

std::expected<void, std::string> RealInput::move(double x, double y, double pixels_per_point) {
  Display* display = connection_->display;
  int left = 0;
  int top = 0;
  ::Window child = 0;
  // The window's corner is asked for anew on each move, so a window that has been moved since is
  // still hit. The call fails when the two windows are on different screens.
  if (XTranslateCoordinates(display, connection_->window, DefaultRootWindow(display), 0, 0, &left, &top, &child) == 0) {
    return std::unexpected("the window is not on the screen");
  }
  // The cast drops the fraction: with the window's left edge at 100, x = 12.5 at 1.5 pixels per
  // point is 18.75, so the pointer goes to 118.
  const int screen_x = left + static_cast<int>(x * pixels_per_point);
  const int screen_y = top + static_cast<int>(y * pixels_per_point);
  // The last argument of the XTest calls is a delay in milliseconds, not a time stamp. CurrentTime
  // is 0, so here and below it means "no delay".
  XTestFakeMotionEvent(display, DefaultScreen(display), screen_x, screen_y, CurrentTime);
  return {};
}

std::expected<void, std::string> RealInput::click_pressing(double x, double y, const std::string& key_name,
                                                           double pixels_per_point) {
  Display* display = connection_->display;
  const KeyCode code = key_named(display, key_name);
  // The key is checked before the pointer moves, so an unknown name sends no input at all.
  if (code == 0) return std::unexpected("no key " + key_name);
  if (auto moved = move(x, y, pixels_per_point); !moved) return moved;
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  // The key goes down between the button's press and release, and comes up last, so the two
  // overlap instead of nesting.
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XSync(display, False);
  return {};
}

std::expected<void, std::string> RealInput::holding(double x, double y, const std::string& key_name,
                                                    double pixels_per_point, const std::function<void()>& inside) {
  Display* display = connection_->display;
  const KeyCode code = key_named(display, key_name);
  if (code == 0) return std::unexpected("no key " + key_name);
  if (auto moved = move(x, y, pixels_per_point); !moved) return moved;
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  // `inside` must send on this same connection, because only the order of requests there keeps its
  // events between the key's press and release. Neither it nor its caller needs an XSync of its
  // own.
  inside();
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XSync(display, False);
  return {};
}

std::expected<void, std::string> RealInput::click_holding(double x, double y, const std::string& key_name,
                                                          double pixels_per_point) {
  Display* display = connection_->display;
  return holding(x, y, key_name, pixels_per_point, [display] {
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
  });
}

std::expected<void, std::string> RealInput::click(double x, double y, double pixels_per_point, int count) {
  Display* display = connection_->display;
  if (auto moved = move(x, y, pixels_per_point); !moved) return moved;
  // A count of 0 only moves the pointer, and a count of 2 gives press, release, a 1 ms delay,
  // press, release.
  for (int i = 0; i < count; ++i) {
    // Each press a millisecond after the release before it, as a quick finger makes them.
    XTestFakeButtonEvent(display, 1, True, i == 0 ? CurrentTime : 1);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
  }
  XSync(display, False);
  return {};
}

std::expected<void, std::string> RealInput::press(double x, double y, double pixels_per_point) {
  Display* display = connection_->display;
  if (auto moved = move(x, y, pixels_per_point); !moved) return moved;
  // The button stays down on the server after the return, so a later let_go has to pair with this
  // call.
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XSync(display, False);
  return {};
}

std::expected<void, std::string> RealInput::flick(double x0, double y0, double x1, double y1, double pixels_per_point) {
  Display* display = connection_->display;
  if (auto moved = move(x0, y0, pixels_per_point); !moved) return moved;
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  if (auto moved = move(x1, y1, pixels_per_point); !moved) return moved;
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
  return {};
}

std::expected<void, std::string> RealInput::focus_away() {
  // With the focus set to None the server discards key events until a focus window is set again,
  // so keys sent before focus_back reach nobody.
  XSetInputFocus(connection_->display, None, RevertToNone, CurrentTime);
  XSync(connection_->display, False);
  return {};
}

std::expected<void, std::string> RealInput::focus_back() {
  // The window must be viewable at this point, or the server answers with a BadMatch error.
  // RevertToParent names where the focus goes if the window later stops being viewable.
  XSetInputFocus(connection_->display, connection_->window, RevertToParent, CurrentTime);
  XSync(connection_->display, False);
  return {};
}

std::expected<void, std::string> RealInput::let_go() {
  XTestFakeButtonEvent(connection_->display, 1, False, CurrentTime);
  XSync(connection_->display, False);
  return {};
}

std::expected<void, std::string> RealInput::hover(double x, double y, double pixels_per_point) {
  if (auto moved = move(x, y, pixels_per_point); !moved) return moved;
  XSync(connection_->display, False);
  return {};
}

std::expected<void, std::string> RealInput::wheel(double x, double y, int notches, double pixels_per_point) {
  Display* display = connection_->display;
  // The server delivers wheel buttons to what lies under the pointer, so the motion has to come
  // first.
  if (auto moved = move(x, y, pixels_per_point); !moved) return moved;
  turn_wheel(display, notches);
  XSync(display, False);
  return {};
}

std::expected<void, std::string> RealInput::wheel_holding(double x, double y, int notches, const std::string& key_name,
                                                          double pixels_per_point) {
  Display* display = connection_->display;
  return holding(x, y, key_name, pixels_per_point, [display, notches] { turn_wheel(display, notches); });
}

std::expected<void, std::string> RealInput::secondary_click(double x, double y, double pixels_per_point) {
  Display* display = connection_->display;
  if (auto moved = move(x, y, pixels_per_point); !moved) return moved;
  XTestFakeButtonEvent(display, 3, True, CurrentTime);
  XTestFakeButtonEvent(display, 3, False, CurrentTime);
  XSync(display, False);
  return {};
}

std::expected<void, std::string> RealInput::type(std::string_view keys) {
  Display* display = connection_->display;
  const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
  // The server stamps each event one millisecond after the one before: GLFW takes two presses of
  // one key with the same time stamp for the input method's duplicate and drops the second press
  // (its character still comes), so a second Tab in the same millisecond would be lost.
  constexpr unsigned long kApart = 1;
  for (const char c : keys) {
    const KeySym symbol = keysym_of(c);
    const KeyCode code = XKeysymToKeycode(display, symbol);
    if (code == 0) return std::unexpected(std::string("no key types ") + c);
    // A key whose first level is another symbol gives this one with Shift.
    const bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != symbol;
    // For 'a' the key's first level is the symbol itself, so two events go out. 'A' is found on
    // the same key but differs from that first level, so Shift goes down before it and up after
    // it: four events, a millisecond apart.
    if (shifted) XTestFakeKeyEvent(display, shift, True, kApart);
    XTestFakeKeyEvent(display, code, True, kApart);
    XTestFakeKeyEvent(display, code, False, kApart);
    if (shifted) XTestFakeKeyEvent(display, shift, False, kApart);
  }
  XSync(display, False);
  return {};
}

std::expected<void, std::string> RealInput::tap(const std::string& key_name) {
  Display* display = connection_->display;
  const KeyCode code = key_named(display, key_name);
  if (code == 0) return std::unexpected("no key " + key_name);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XSync(display, False);
  return {};
}

std::expected<void, std::string> RealInput::tap_holding(const std::string& key_name, const std::string& held_name) {
  Display* display = connection_->display;
  const KeyCode code = key_named(display, key_name);
  const KeyCode held = key_named(display, held_name);
  // Both names are checked before the first event, so a wrong one cannot leave the other key held
  // down.
  if (code == 0) return std::unexpected("no key " + key_name);
  if (held == 0) return std::unexpected("no key " + held_name);
  // A millisecond apart: the toolkit reads the modifier as down when the key's press comes.
  XTestFakeKeyEvent(display, held, True, 1);
  XTestFakeKeyEvent(display, code, True, 1);
  XTestFakeKeyEvent(display, code, False, 1);
  XTestFakeKeyEvent(display, held, False, 1);
  XSync(display, False);
  return {};
}

std::expected<void, std::string> RealInput::chord(const std::string& key_name,
                                                  std::span<const std::string> held_names) {
  Display* display = connection_->display;
  const KeyCode code = key_named(display, key_name);
  if (code == 0) return std::unexpected("no key " + key_name);
  std::vector<KeyCode> held;
  // All held keys are looked up before any goes down, and an empty list makes the chord a plain
  // tap.
  for (const std::string& name : held_names) {
    held.push_back(key_named(display, name));
    if (held.back() == 0) return std::unexpected("no key " + name);
  }
  for (const KeyCode h : held) XTestFakeKeyEvent(display, h, True, CurrentTime);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  // For held names Control_L and Shift_L, Control goes down first and comes up last, with Shift
  // released right after the tapped key.
  for (auto h = held.rbegin(); h != held.rend(); ++h) XTestFakeKeyEvent(display, *h, False, CurrentTime);
  XSync(display, False);
  return {};
}

}  // namespace quirelet::gui
