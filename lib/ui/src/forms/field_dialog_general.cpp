// The General, Appearance and Position tabs of the field properties dialog, and the grid,
// headings and drop-downs every tab lays out with.
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "dialogs/standard_font_list.hpp"
#include "forms/field_dialog_view.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/colour_swatches.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/label_grid.hpp"
#include "quirelet/ui/kit/option_fields.hpp"
#include "quirelet/ui/kit/rows.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui::field_dialog {
namespace {

using ui::tr;

constexpr const char* kThickness[] = {"Thin", "Medium", "Thick"};
constexpr const char* kLineStyles[] = {"Solid", "Dashed", "Beveled", "Inset", "Underline"};
constexpr const char* kRotations[] = {"0\u00B0", "90\u00B0", "180\u00B0", "270\u00B0"};

// "No color" and the swatches for a colour that may be absent.
void colour_choice_menu(const TabContext& tab, std::string_view row, std::optional<forms::RgbColour>& colour) {
  bool none = !colour.has_value();
  if (ui::kit::check_box(tab.ui, tr("No color"), none, tab.options(std::string(row))).changed) {
    if (none) {
      colour.reset();
    } else {
      colour = forms::RgbColour{0, 0, 0};
    }
  }
  ImGui::SameLine(0, 10);
  if (const auto picked = colour_swatches(tab, row, colour)) colour = *picked;
}

}  // namespace

std::optional<forms::RgbColour> colour_swatches(const TabContext& tab, std::string_view row,
                                                const std::optional<forms::RgbColour>& current) {
  return ui::kit::colour_swatches(tab.ui, current, {.row = row, .enabled = tab.enabled});
}

Grid::Grid(const char* id, float label_width, float row_gap) {
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(6, row_gap / 2));
  open_ = ImGui::BeginTable(id, 2, ImGuiTableFlags_SizingFixedFit);
  if (open_) {
    ImGui::TableSetupColumn("labels", ImGuiTableColumnFlags_WidthFixed, label_width);
    ImGui::TableSetupColumn("controls", ImGuiTableColumnFlags_WidthStretch);
  }
}

Grid::~Grid() {
  if (open_) ImGui::EndTable();
  ImGui::PopStyleVar();
}

void Grid::row(const TabContext& tab, std::string_view label) const {
  if (!open_) return;
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  if (!label.empty()) ui::kit::label(tab.ui, tr(label));
  ImGui::TableNextColumn();
}

void section_heading(const TabContext& tab, std::string_view text) {
  ui::kit::section_heading(tab.ui, text, tab.palette);
}

void hint(const TabContext& tab, std::string_view text) {
  (void)ui::kit::small_label(tab.ui, tr(text), tab.palette.text_weak);
}

std::optional<std::size_t> pick(const TabContext& tab, std::string_view name, std::string_view preview,
                                std::span<const char* const> entries, std::optional<std::size_t> marked, float width,
                                bool translate) {
  std::vector<std::string> items;
  for (const char* entry : entries) items.emplace_back(translate ? tr(entry) : std::string_view(entry));
  std::size_t picked = 0;
  if (ui::kit::choice_box(tab.ui, tr(name), preview, items, marked, picked, width, tab.options()).changed) {
    return picked;
  }
  return std::nullopt;
}

namespace {

// The Name and Tooltip rows; Enter in the name sets `submit`, as OK does.
void general_grid(const TabContext& tab, std::string& name, std::string& tooltip, bool& submit) {
  // The label column is as wide as its longer label, so the boxes stand 12 points from it.
  // Whole points, as the table rounds its column widths: a column a fraction narrower would break the label.
  const auto width_of = [](std::string_view text) {
    return std::ceil(ImGui::CalcTextSize(text.data(), text.data() + text.size()).x);
  };
  const Grid grid("field-general", std::max(width_of(tr("Name:")), width_of(tr("Tooltip:"))), 10);
  grid.row(tab, "Name:");
  ui::kit::TextFieldOptions entry;
  entry.width = 340;
  entry.enabled = tab.enabled;
  (void)ui::kit::text_field(tab.ui, tr("Name:"), name, entry);
  // A single-line box gives up the focus when Enter confirms it.
  if (ImGui::IsItemDeactivated() && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                                     ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false))) {
    submit = true;
  }
  grid.row(tab, "Tooltip:");
  (void)ui::kit::text_field(tab.ui, tr("Tooltip:"), tooltip, entry);
}

}  // namespace

void general_tab(const TabContext& tab, FieldPropertiesForm& state, bool& submit) {
  general_grid(tab, state.name, state.tooltip, submit);
  ui::kit::space_between(12);
  section_heading(tab, "Common Properties");
  (void)ui::kit::check_box(tab.ui, tr("Read Only"), state.read_only, tab.options());
  (void)ui::kit::check_box(tab.ui, tr("Required"), state.required, tab.options());
}

namespace {

// "Auto" and the size box beside it; the box stays disabled, showing 0, while Auto is ticked.
void font_size_row(const TabContext& tab, double& font_size) {
  bool automatic = font_size == 0;
  if (ui::kit::check_box(tab.ui, tr("Auto"), automatic, tab.options()).changed) font_size = automatic ? 0 : 12;
  ImGui::SameLine(0, 10);
  ImGui::SetNextItemWidth(120);
  double size = font_size;
  ui::kit::WidgetOptions size_options = tab.options();
  size_options.enabled = tab.enabled && !automatic;
  constexpr ui::kit::DragSpeed kSizeStep{0.25F};
  if (!automatic &&
      ui::kit::decimal_field(tab.ui, tr("Font Size:"), size, 2, 100, "%.2f pt", kSizeStep, size_options).changed) {
    font_size = size;
  } else if (automatic) {
    double shown = 0;
    (void)ui::kit::decimal_field(tab.ui, tr("Font Size:"), shown, 0, 100, "%.2f pt", kSizeStep, size_options);
  }
}

// The three standard fonts, under their own names in every language.
void font_choice(const TabContext& tab, WidgetAppearance& look) {
  (void)standard_font_list(tab.ui, tr("Font:"), look.font, 200, tab.options());
}

// Font size, and for a field with a look of its own its font and text colour.
void text_style_grid(const TabContext& tab, FieldPropertiesForm& state) {
  const Grid grid("field-text-style", 110, 10);
  grid.row(tab, "Font Size:");
  font_size_row(tab, state.font_size);
  if (!state.appearance) return;
  WidgetAppearance& look = *state.appearance;
  grid.row(tab, "Font:");
  font_choice(tab, look);
  grid.row(tab, "Text Color:");
  if (const auto picked = colour_swatches(tab, "Text Color:", look.text_color)) look.text_color = *picked;
}

void line_style_choice(const TabContext& tab, WidgetAppearance& look) {
  const std::size_t style = std::min<std::size_t>(look.border_style, 4);
  if (const auto chosen = pick(tab, "Line Style:", tr(kLineStyles[style]), kLineStyles, style, 200)) {
    look.border_style = static_cast<std::uint8_t>(*chosen);
  }
}

void borders_grid(const TabContext& tab, WidgetAppearance& look) {
  const Grid grid("field-borders", 110, 8);
  grid.row(tab, "Border Color:");
  colour_choice_menu(tab, "Border Color:", look.border_color);
  grid.row(tab, "Fill Color:");
  colour_choice_menu(tab, "Fill Color:", look.fill_color);
  grid.row(tab, "Line Thickness:");
  const std::size_t thickness = line_thickness_choice(look.border_width);
  if (const auto chosen = pick(tab, "Line Thickness:", tr(kThickness[thickness]), kThickness, thickness, 200)) {
    look.border_width = static_cast<double>(*chosen + 1);
  }
  grid.row(tab, "Line Style:");
  line_style_choice(tab, look);
}

}  // namespace

void appearance_tab(const TabContext& tab, FieldPropertiesForm& state) {
  text_style_grid(tab, state);
  if (!state.appearance) return;
  section_heading(tab, "Borders and Colors");
  borders_grid(tab, *state.appearance);
}

namespace {

// Left and bottom, then width and height, each in points within the page's reach.
void position_grid(const TabContext& tab, std::array<double, 4>& rect) {
  ui::kit::LabelGrid grid(tab.ui, "field-position", {.pairs = 2, .control_width = 120});
  const auto box = [&](const char* name, double& value, double low) {
    grid.label(tr(name));
    ImGui::SetNextItemWidth(120);
    (void)ui::kit::decimal_field(tab.ui, tr(name), value, low, 14400, "%.1f pt", ui::kit::DragSpeed{0.5F},
                                 tab.options());
  };
  box("Left:", rect[0], -14400);
  box("Bottom:", rect[1], -14400);
  box("Width:", rect[2], 4);
  box("Height:", rect[3], 4);
}

// The closed box shows the rotation in degrees; the four entries go round in quarter turns.
std::optional<std::uint64_t> rotation_choice(const TabContext& tab, std::uint64_t rotation) {
  const std::size_t shown = std::min<std::size_t>(rotation / 90, 3);
  const std::string face = std::to_string(rotation) + "\u00B0";
  if (const auto chosen = pick(tab, "Rotation:", face, kRotations, shown, 120, false)) return *chosen * 90;
  return std::nullopt;
}

// A turn between upright and sideways also turns the rectangle about its centre.
void rotation_row(const TabContext& tab, std::array<double, 4>& rect, std::uint64_t& rotation) {
  ImGui::AlignTextToFramePadding();
  ui::kit::label(tab.ui, tr("Rotation:"));
  ImGui::SameLine(0, 12);
  if (const auto chosen = rotation_choice(tab, rotation)) choose_rotation(rect, rotation, *chosen);
}

}  // namespace

void position_tab(const TabContext& tab, FieldPropertiesForm& state) {
  position_grid(tab, state.rect);
  hint(tab, "Points from the page's bottom-left corner.");
  ui::kit::space_between(8);
  rotation_row(tab, state.rect, state.rotation);
}

}  // namespace quirelet::gui::field_dialog
