/*
 * Answers a picture request from a preset path; the result tells that a preset existed, not that
 * `take` ran.
 */
#include "on_page/picture_preset.hpp"

#include <string_view>

namespace quirelet::gui {

bool answered_by_preset(const std::optional<std::string>& preset, const std::function<void(const std::string&)>& take) {
  if (!preset) return false;
  const std::string_view path = *preset;
  if (path.size() >= 4 && (path.ends_with(".png") || path.ends_with(".jpg"))) take(*preset);
  return true;
}

}  // namespace quirelet::gui
