#pragma once
// A widget the caller paints itself: the kit allocates its rectangle, senses the pointer and
// accessibility clicks and records its node; the caller draws into the returned rectangle.
#include <imgui.h>

#include <optional>
#include <string_view>

#include "quirelet/ui/kit/response.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::ui::kit {

struct CustomWidget {
  // Unique within the current toolkit scope; not shown.
  std::string_view id{};
  ImVec2 size{};
  Role role = Role::Button;
  // The accessible name.
  std::string_view label{};
  // The value the accessibility tree reports, such as a progress bar's percentage.
  std::optional<std::string> value{};
  // False for a widget that only senses hovering: it takes no clicks and is not reported
  // clickable.
  bool clickable = true;
  bool enabled = true;
  // What the accessibility tree reports when it differs from `enabled`: a row that is shown
  // unavailable but can still be chosen.
  std::optional<bool> reported_enabled{};
  std::optional<bool> selected{};
  // Drawn at this position instead of the layout's cursor (the layout does not advance).
  std::optional<ImVec2> at{};
};

Response custom_widget(Ui& ui, const CustomWidget& widget);

[[nodiscard]] inline ImU32 color(Rgba c) {
  return IM_COL32(c.r, c.g, c.b, c.a);
}
// `c` at `factor` of its opacity: what multiplying all four channels of the premultiplied colour
// gives, in the toolkit's straight alpha.
[[nodiscard]] Rgba scaled(Rgba c, float factor);

}  // namespace quirelet::ui::kit
