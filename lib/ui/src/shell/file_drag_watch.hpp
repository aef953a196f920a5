#pragma once
// Files dragged over the window by another program. The window system tells the window when such
// a drag enters, moves over it and leaves, but GLFW keeps those messages to itself and only
// reports the drop; the watch sees them as the display connection reads them, so a frame can
// show where the files would land before they are let go.
#include <memory>

struct GLFWwindow;

namespace quirelet::ui::shell {

class FileDragWatch {
 public:
  // Watches `window`; without an X display (another window system) files never count as hovering.
  explicit FileDragWatch(GLFWwindow* window);
  FileDragWatch(const FileDragWatch&) = delete;
  FileDragWatch& operator=(const FileDragWatch&) = delete;
  ~FileDragWatch();

  // Files are being dragged over the window now.
  [[nodiscard]] bool hovered() const;
  // True once after a drag entered or left since the last call.
  [[nodiscard]] bool take_changed();

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

}  // namespace quirelet::ui::shell
