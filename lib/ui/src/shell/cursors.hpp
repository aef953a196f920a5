#pragma once
// The GLFW cursors of one window. GLFW 3.3 has six standard shapes; the others are drawn here
// as small images so every shape the interface names looks different from the arrow.
#include <array>

#include "quirelet/ui/shell/cursor.hpp"

struct GLFWcursor;
struct GLFWwindow;

namespace quirelet::ui::shell {

class Cursors {
 public:
  Cursors();
  ~Cursors();
  Cursors(const Cursors&) = delete;
  Cursors& operator=(const Cursors&) = delete;
  // Sets `shape` on `window` when it differs from the one set last.
  void apply(GLFWwindow* window, CursorShape shape);

 private:
  static constexpr std::size_t kShapes = 12;
  std::array<GLFWcursor*, kShapes> cursors_{};
  std::size_t current_ = 0;
};

}  // namespace quirelet::ui::shell
