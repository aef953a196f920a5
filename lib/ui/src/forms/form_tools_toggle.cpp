// The switch on the form tool's page of the tools panel between filling the form in and laying
// its fields out.
#include <imgui.h>

#include "forms/form_page_area.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

void FormPageArea::draw_tools_toggle(const ui::Palette& palette) {
  if (app_.active_tab() == nullptr) return;
  const bool previewing = form_preview();
  ui::kit::Ui& ui = app_.ui();
  const ui::kit::Response toggle =
      ui::kit::text_pill_button(ui, ui::tr(previewing ? "Edit fields" : "Preview"), previewing, palette);
  ui::kit::hover_text(ui, toggle, ui::tr("Try the form as people filling it in will see it"));
  if (toggle.clicked) set_form_preview(!previewing);
  ImGui::Dummy(ImVec2(0, 6));
}

bool FormPageArea::fields_edited() const {
  return !state_.form_preview && (app_.tools_page_shown("form") || app_.active_tool().family == ToolFamily::FormLayout);
}

void FormPageArea::set_form_preview(bool on) {
  state_.form_preview = on;
  // No field tool, nor any other, stays in the hand while the form is tried out.
  if (on) app_.set_active_tool({}, {});
}

}  // namespace quirelet::gui
