#pragma once
// The tabs of the field properties dialog, each drawn for one frame from and into the dialog's
// record; shared by the dialog's frame and its tab files.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "forms/field_dialog_state.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::gui::field_dialog {

// What every tab draws with: the kit, the palette, and whether the body takes input.
struct TabContext {
  ui::kit::Ui& ui;
  const ui::Palette& palette;
  bool enabled = true;
  [[nodiscard]] ui::kit::WidgetOptions options(std::string id = {}) const { return {enabled, std::move(id)}; }
};

// A two-column grid of labels and controls, closed at the end of the scope.
class Grid {
 public:
  Grid(const char* id, float label_width, float row_gap);
  ~Grid();
  Grid(const Grid&) = delete;
  Grid& operator=(const Grid&) = delete;
  // Starts a row with `label` (translated) and moves to its control cell.
  void row(const TabContext& tab, std::string_view label) const;

 private:
  bool open_ = false;
};

// The window's preset colour swatches for one row, named "{row} {colour}" and taking no clicks
// while the tab is disabled; the clicked colour.
std::optional<forms::RgbColour> colour_swatches(const TabContext& tab, std::string_view row,
                                                const std::optional<forms::RgbColour>& current);
void section_heading(const TabContext& tab, std::string_view text);
void hint(const TabContext& tab, std::string_view text);
// A drop-down of translated (or, with `translate` off, literal) entries; the picked index.
std::optional<std::size_t> pick(const TabContext& tab, std::string_view name, std::string_view preview,
                                std::span<const char* const> entries, std::optional<std::size_t> marked, float width,
                                bool translate = true);

void general_tab(const TabContext& tab, FieldPropertiesForm& state, bool& submit);
void appearance_tab(const TabContext& tab, FieldPropertiesForm& state);
void position_tab(const TabContext& tab, FieldPropertiesForm& state);
void options_tab(const TabContext& tab, FieldPropertiesForm& state);
void format_tab(const TabContext& tab, FieldPropertiesForm& state);
void validate_tab(const TabContext& tab, FieldPropertiesForm& state);
void calculate_tab(const TabContext& tab, FieldPropertiesForm& state);
// `message` holds the failure of the last "Add" until one succeeds.
void actions_tab(const TabContext& tab, FieldPropertiesForm& state, std::string& message);

}  // namespace quirelet::gui::field_dialog
