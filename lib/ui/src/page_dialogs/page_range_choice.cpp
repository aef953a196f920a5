#include "page_dialogs/page_range_choice.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

std::vector<std::uint64_t> PageRangeChoice::pages(std::uint64_t page_count) const {
  const std::uint64_t lo = all_pages ? 1 : std::max<std::uint64_t>(from, 1);
  const std::uint64_t hi = all_pages ? page_count : std::min(to, page_count);
  std::vector<std::uint64_t> chosen;
  if (hi < lo) return chosen;
  for (std::uint64_t n = lo; n <= hi; ++n) {
    const bool even = n % 2 == 0;
    if (subset == PageRangeSubset::All || (subset == PageRangeSubset::Even) == even) chosen.push_back(n - 1);
  }
  return chosen;
}

namespace {
// Page numbers of up to five digits fit.
constexpr float kPageField = 52;
}  // namespace

void draw_page_range_chooser(ui::kit::Ui& ui, PageRangeChoice& choice, std::uint64_t page_count, float width,
                             const ui::Palette& palette) {
  using ui::tr;
  const std::uint64_t last = std::max<std::uint64_t>(page_count, 1);
  const float start = ImGui::GetCursorScreenPos().x;
  // One row: the two choices, the range and the subset, each text on its field's line.
  if (ui::kit::inline_radio_option(ui, tr("All pages"), choice.all_pages, palette).clicked) choice.all_pages = true;
  ImGui::SameLine();
  if (ui::kit::inline_radio_option(ui, tr("Pages from"), !choice.all_pages, palette).clicked) {
    choice.all_pages = false;
  }
  ImGui::SameLine();
  ui::kit::WidgetOptions range;
  range.enabled = !choice.all_pages;
  // The fields hold their limits for what is typed or dragged; a range chosen on a longer
  // document is kept as it is, so that it selects no page here rather than other pages.
  const auto field = [&](std::string_view name, std::uint64_t& value) {
    std::uint64_t shown = value;
    ImGui::SetNextItemWidth(kPageField);
    (void)ui::kit::number_field(ui, name, shown, 1, last, range);
    // Only the user's edit counts: the field also reports a value it pulled into its limits.
    if (ImGui::IsItemEdited()) value = shown;
  };
  field(tr("Pages from"), choice.from);
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  ui::kit::label(ui, tr("to"));
  ImGui::SameLine();
  if (choice.from == 1 && choice.to == 1) choice.to = last;
  field(tr("to"), choice.to);
  static constexpr std::array<const char*, 3> kSubsets = {"All pages in range", "Even pages only", "Odd pages only"};
  std::vector<std::string> items;
  float widest = 0;
  for (const char* text : kSubsets) {
    items.emplace_back(tr(text));
    widest = std::max(widest, ImGui::CalcTextSize(items.back().c_str()).x);
  }
  const ImGuiStyle& style = ImGui::GetStyle();
  const float box = std::ceil(widest + 2 * style.FramePadding.x + ImGui::GetFrameHeight());
  const std::string subset(tr("Subset"));
  // A language whose row is longer than the dialog is wide puts the subset under the range,
  // where the dialog keeps its own width and nothing stands outside it.
  const float subset_width = 12 + ImGui::CalcTextSize(subset.c_str()).x + style.ItemSpacing.x + box;
  if (ImGui::GetItemRectMax().x + subset_width <= start + width) {
    ImGui::SameLine(0, 12);
  }
  ImGui::AlignTextToFramePadding();
  ui::kit::label(ui, subset);
  ImGui::SameLine();
  const auto current = static_cast<std::size_t>(choice.subset);
  std::size_t picked = current;
  const ui::kit::Response drawn = ui::kit::choice_box(ui, subset, items[current], items, current, picked, box);
  if (drawn.changed) choice.subset = static_cast<PageRangeSubset>(picked);
}

}  // namespace quirelet::gui
