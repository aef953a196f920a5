#pragma once
// Where the window opens and how small it may be made: its wanted size, in pixels, kept inside
// the monitor's work area together with the frame the window manager puts around it.
#include <array>
#include <optional>

struct GLFWwindow;

namespace quirelet::ui::shell {

struct ScreenBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The frame's thickness on each side, in pixels.
struct FrameExtents {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct FirstPlacement {
  // The client area's size, and its position when it had to move into the work area.
  std::array<int, 2> size{};
  std::optional<std::array<int, 2>> position;
  // The least client size: the wanted least, or less when the work area is smaller still.
  std::array<int, 2> least{};
};

// A window that fits keeps its size and the place the window manager gives it; one that does
// not is made as large as the work area less the frame and placed with its frame at the work
// area's top left corner, so its title bar stays on the screen.
[[nodiscard]] FirstPlacement first_placement(const ScreenBox& work_area, const FrameExtents& frame,
                                             std::array<int, 2> wanted, std::array<int, 2> least);

// The frame the window manager puts (or will put) around the window. A window manager that
// does not tell is allowed a title bar and thin borders at `pixels_per_point`; without one the
// window has no frame.
[[nodiscard]] FrameExtents frame_extents(GLFWwindow* window, float pixels_per_point);

}  // namespace quirelet::ui::shell
