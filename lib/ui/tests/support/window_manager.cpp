// A real window manager for the tests that need frames around the window, and the rectangles
// the shown top-level windows take on the screen.
#include <X11/Xlib.h>

#include <thread>

#include "window_harness.hpp"

namespace quirelet::ui::testing {
namespace {

// By X convention a window manager owns the selection WM_S followed by its screen number, so
// screen 0 is managed once WM_S0 has an owner.
bool screen_managed(Display* x) {
  const std::string name = "WM_S" + std::to_string(DefaultScreen(x));
  return XGetSelectionOwner(x, XInternAtom(x, name.c_str(), False)) != None;
}

}  // namespace

std::expected<RunningProgram, std::string> start_window_manager(const XServer& server) {
  const std::filesystem::path program = "/usr/bin/openbox";
  if (!std::filesystem::exists(program)) return std::unexpected(std::string("openbox is not installed"));
  Display* x = XOpenDisplay(server.display().c_str());
  if (x == nullptr) return std::unexpected("cannot open display " + server.display());
  auto running = RunningProgram::start(program, {}, {{"DISPLAY", server.display()}}, "/dev/null");
  bool managed = false;
  // Polls 200 times, 50 ms apart, so about ten seconds at most; a failed start skips the loop and
  // is reported after the display is closed.
  for (int i = 0; running && i < 200 && !managed; ++i) {
    managed = screen_managed(x);
    if (!managed) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  XCloseDisplay(x);
  if (!running) return std::unexpected(running.error());
  // Returning here destroys `running`, which ends the openbox that was started.
  if (!managed) return std::unexpected(std::string("openbox never managed the screen"));
  return running;
}

std::expected<std::vector<ScreenRect>, std::string> shown_top_level_windows(const XServer& server) {
  Display* x = XOpenDisplay(server.display().c_str());
  if (x == nullptr) return std::unexpected("cannot open display " + server.display());
  std::vector<ScreenRect> shown;
  ::Window root_back = 0;
  ::Window parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  // Only direct children of the root are listed, so a framed window counts once, by its frame. A
  // failed query gives an empty list, not an error.
  if (XQueryTree(x, DefaultRootWindow(x), &root_back, &parent, &children, &count) != 0) {
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(x, children[i], &attributes) == 0) continue;
      // Unmapped windows and input-only ones show nothing on the screen.
      if (attributes.map_state != IsViewable || attributes.c_class != InputOutput) continue;
      const int border = attributes.border_width;
      // X reports the size without the border but the position of the outer corner: width 800 with
      // border 1 becomes 802, x unchanged.
      shown.push_back({attributes.x, attributes.y, attributes.width + 2 * border, attributes.height + 2 * border});
    }
    if (children != nullptr) XFree(children);
  }
  XCloseDisplay(x);
  return shown;
}

}  // namespace quirelet::ui::testing
