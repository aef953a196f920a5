/*
 * Paints the fixed swatches as circles, five to a row, and hands back the colour clicked in this
 * frame, or nothing. The current colour is matched to a swatch by nearness to decide which circle
 * keeps a ring. Each cell is a custom widget that supplies the hit test and the accessibility
 * node, and the circles are painted into the rectangle it returns.
 */
#include "quirelet/ui/kit/colour_swatches.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::ui::kit {

std::optional<std::size_t> swatch_of(const std::array<double, 3>& colour) {
  for (std::size_t i = 0; i < SWATCHES.size(); ++i) {
    bool close = true;
    // Each channel must differ by less than 0.02, so 0.51 matches a swatch's 0.50 but 0.53 does
    // not; the first swatch that fits wins.
    for (std::size_t c = 0; c < 3; ++c) close = close && std::abs(colour[c] - SWATCHES[i].rgb[c]) < 0.02;
    if (close) return i;
  }
  return std::nullopt;
}

std::optional<std::array<double, 3>> colour_swatches(Ui& ui, const std::optional<std::array<double, 3>>& current,
                                                     const SwatchOptions& options) {
  constexpr std::size_t kPerRow = 5;
  constexpr float kCell = 22;
  constexpr float kGap = 6;
  const std::optional<std::size_t> marked = current ? swatch_of(*current) : std::nullopt;
  // Inside a block the caller has switched off the swatches are off too, and look it: the
  // toolkit fades only what it draws itself, not the circles painted here.
  const bool in_off_block = (ImGui::GetCurrentContext()->CurrentItemFlags & ImGuiItemFlags_Disabled) != 0;
  const bool enabled = options.enabled && !in_off_block;
  // In an off block the style's Alpha already carries DisabledAlpha, so it is multiplied in here
  // only when options alone switch the swatches off; otherwise they would fade twice.
  const float fade =
      ImGui::GetStyle().Alpha * (options.enabled || in_off_block ? 1.0F : ImGui::GetStyle().DisabledAlpha);
  const auto faded = [&](int alpha) { return static_cast<int>(std::lround(static_cast<float>(alpha) * fade)); };
  std::optional<std::array<double, 3>> picked;
  const IdGuard scope("swatches");
  const std::string row_id(options.row);
  // The row name enters the id, so differently named rows in one window keep separate cells.
  const IdGuard row(row_id.c_str());
  const StyleVarGuard spacing(ImGuiStyleVar_ItemSpacing, ImVec2(kGap, kGap));
  // One group, so that the second row starts under the first where a check box stands before it.
  const GroupGuard grid;
  for (std::size_t i = 0; i < SWATCHES.size(); ++i) {
    if (i % kPerRow != 0) ImGui::SameLine(0, kGap);
    const SwatchColour& swatch = SWATCHES[i];
    const std::string name(tr(swatch.name));
    const std::string label = options.row.empty() ? name : std::string(tr(options.row)) + " " + name;
    // Without a match marked is empty, which equals no index, so no cell is selected.
    const bool selected = marked == i;
    const Response cell = custom_widget(
        ui, {.id = swatch.name, .size = {kCell, kCell}, .label = label, .enabled = enabled, .selected = selected});
    const auto channel = [&](std::size_t k) {
      // Clamped first so the result stays within 0 to 255; 0.5 becomes 128.
      return static_cast<int>(std::lround(std::clamp(swatch.rgb[k], 0.0, 1.0) * 255));
    };
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 centre(static_cast<float>(cell.rect.x0 + cell.rect.x1) / 2,
                        static_cast<float>(cell.rect.y0 + cell.rect.y1) / 2);
    list->AddCircleFilled(centre, 9, IM_COL32(channel(0), channel(1), channel(2), faded(255)));
    list->AddCircle(centre, 9, IM_COL32(0, 0, 0, faded(40)), 0, 1);
    if (selected || (cell.hovered && enabled)) list->AddCircle(centre, 11, IM_COL32(20, 115, 230, faded(255)), 0, 1.5F);
    hover_text(ui, cell, name);
    if (cell.clicked && enabled) picked = swatch.rgb;
  }
  return picked;
}

}  // namespace quirelet::ui::kit
