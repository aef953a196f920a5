#pragma once
// The short words of the state report that a driving process reads first: the current tool in
// the words the quick option takes, the workspace modes, the two panels and the theme, written
// beside the areas' own sections from which they are read.
#include <nlohmann/json.hpp>
#include <string_view>

namespace quirelet::gui {

// The tool's word for `quick`: the command that chose it without its family's prefix
// (comment.note gives note, measure.area measure-area, sign.fill.date fill-date, form.add.text
// field-text), the named tools by their words, and select, hand, snapshot and stamp words as
// they are.
[[nodiscard]] std::string quick_tool_word(std::string_view tool);

// Adds quick_tool, mode, default_mode, left_panel, right_panel, theme, theme_preference and
// language to `report`, and whether the find bar and the comment composer are open to its active
// tab's view, reading its chrome, panels and comment tools sections.
void add_state_summary(nlohmann::json& report, std::string_view tool, std::string_view default_mode,
                       std::string_view language);

}  // namespace quirelet::gui
