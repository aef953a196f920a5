#pragma once
// A scroll area as tall as its content, up to a limit: a short list leaves the room under it to
// what follows, a long one scrolls within the limit.
#include <imgui.h>

namespace quirelet::ui::kit {

class FittedScroll {
 public:
  // `id` names the area within the current window; `limit` is its greatest height in points;
  // `width` 0 takes the width the window has left.
  FittedScroll(const char* id, float limit, float width = 0);
  ~FittedScroll();
  FittedScroll(const FittedScroll&) = delete;
  FittedScroll& operator=(const FittedScroll&) = delete;

 private:
  ImGuiID measured_;
};

}  // namespace quirelet::ui::kit
