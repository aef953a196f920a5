/*
 * Reads and writes the clipboard through the window whose GLFW context is current on the calling
 * thread; without one, a read gives nothing and a write gives false.
 */
#include "quirelet/ui/shell/clipboard_text.hpp"

#include <GLFW/glfw3.h>

namespace quirelet::ui::shell {

std::optional<std::string> read_clipboard_text() {
  GLFWwindow* window = glfwGetCurrentContext();
  if (window == nullptr) return std::nullopt;
  const char* text = glfwGetClipboardString(window);
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

bool write_clipboard_text(std::string_view text) {
  GLFWwindow* window = glfwGetCurrentContext();
  if (window == nullptr) return false;
  glfwSetClipboardString(window, std::string(text).c_str());
  return true;
}

}  // namespace quirelet::ui::shell
