#include "first_placement.hpp"

#include <GLFW/glfw3.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <string>

// GLFW's native access on X11, declared here: its own header also wants the headers of display
// extensions the shell does not use.
extern "C" {
Display* glfwGetX11Display(void);
}

namespace quirelet::ui::shell {
namespace {

// Whether a window manager holds the screen's manager selection, as every ICCCM one does.
bool window_manager_running() {
  Display* display = glfwGetX11Display();
  if (display == nullptr) return false;
  const std::string name = "WM_S" + std::to_string(DefaultScreen(display));
  const Atom selection = XInternAtom(display, name.c_str(), False);
  return selection != None && XGetSelectionOwner(display, selection) != None;
}

}  // namespace

FirstPlacement first_placement(const ScreenBox& work_area, const FrameExtents& frame, std::array<int, 2> wanted,
                               std::array<int, 2> least) {
  FirstPlacement placement{wanted, std::nullopt, least};
  if (work_area.width <= 0 || work_area.height <= 0) return placement;
  const int room_width = std::max(1, work_area.width - frame.left - frame.right);
  const int room_height = std::max(1, work_area.height - frame.top - frame.bottom);
  if (wanted[0] <= room_width && wanted[1] <= room_height) return placement;
  placement.size = {std::min(wanted[0], room_width), std::min(wanted[1], room_height)};
  placement.position = std::array{work_area.x + frame.left, work_area.y + frame.top};
  placement.least = {std::min(least[0], room_width), std::min(least[1], room_height)};
  return placement;
}

FrameExtents frame_extents(GLFWwindow* window, float pixels_per_point) {
  FrameExtents frame;
  glfwGetWindowFrameSize(window, &frame.left, &frame.top, &frame.right, &frame.bottom);
  if (frame.left != 0 || frame.top != 0 || frame.right != 0 || frame.bottom != 0) return frame;
  if (!window_manager_running()) return frame;
  const auto px = [pixels_per_point](float points) { return static_cast<int>(std::lround(points * pixels_per_point)); };
  return FrameExtents{px(4), px(32), px(4), px(4)};
}

}  // namespace quirelet::ui::shell
