#include "review/redaction_panel.hpp"

#include <imgui.h>

#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

bool redact_all_button(ui::kit::Ui& ui, const ui::Palette& palette, bool enabled) {
  ImGui::Dummy(ImVec2(0, 4));
  ui::kit::WidgetOptions options;
  options.enabled = enabled;
  return ui::kit::pill_button(ui, ui::tr("Redact all"), true, palette, options).clicked && enabled;
}

}  // namespace quirelet::gui
