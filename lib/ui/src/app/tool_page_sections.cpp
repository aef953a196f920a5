// The sections the areas add to a tool's page in the tools panel, in the order the page shows
// them: measuring, the form switch and the Format text panel before the tool's commands, the
// stamps and the Fill & Sign entries after them.
#include "app/app.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"

namespace quirelet::gui {

std::optional<std::string> App::draw_tool_page_sections(std::string_view tool_id, ToolPagePart part) {
  const ui::Palette palette = chrome_palette();
  std::optional<std::string> chosen;
  if (part == ToolPagePart::BeforeCommands) {
    if (tool_id == "measure") measure_.measure_panel();
    if (tool_id == "form") form_page_.draw_tools_toggle(palette);
    content_edit_.draw_format_section(tool_id, palette);
    return std::nullopt;
  }
  if (tool_id == "stamp") {
    place_.stamp_list(palette);
    scripts_.custom_stamp_section(palette);
  }
  if (tool_id == "fill_sign") {
    // Only the tool panel heads the entries; the toolbar's menu shows them under its tool rows.
    ui::kit::section_heading(ui_, "Sign yourself", palette);
    chosen = fill_sign_.fill_sign_tools_menu(palette);
  }
  return chosen;
}

}  // namespace quirelet::gui
