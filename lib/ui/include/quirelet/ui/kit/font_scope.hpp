#pragma once
// A font of a named family and size for the scope it lives in.
#include <string_view>

#include "quirelet/ui/kit/ui.hpp"

namespace quirelet::ui::kit {

// Pushes the family's font at `size` points while it lives; the toolkit's font stays when the
// family is not ready yet (it is on the next frame).
class FontScope {
 public:
  FontScope(Ui& ui, std::string_view family, float size);
  ~FontScope();
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

 private:
  bool pushed_ = false;
};

}  // namespace quirelet::ui::kit
