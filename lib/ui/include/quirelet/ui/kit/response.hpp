#pragma once
// What a widget did in this frame.
#include <cstdint>

#include "quirelet/ui/kit/access.hpp"

namespace quirelet::ui::kit {

struct Response {
  std::uint64_t id = 0;
  Bounds rect;
  bool clicked = false;
  bool double_clicked = false;
  bool secondary_clicked = false;
  bool hovered = false;
  bool drag_started = false;
  bool dragged = false;
  bool drag_stopped = false;
  bool changed = false;
  bool has_focus = false;
};

}  // namespace quirelet::ui::kit
