#include "chrome/quick_action_buttons.hpp"

#include <imgui.h>

#include <array>
#include <string_view>

#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icon_button.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

constexpr float kButtonSize = 32;

enum class QuickAction : std::uint8_t { Print, Save, Properties };

struct QuickButton {
  std::string_view icon;
  std::string_view hover;
  QuickAction action;
};

// In drawing order: the first at the right.
constexpr std::array<QuickButton, 3> kButtons = {{
    {"printer", "Print (\u2318P)", QuickAction::Print},
    {"save", "Save (M4)", QuickAction::Save},
    {"info", "Document properties (\u2318D)", QuickAction::Properties},
}};

void run(AreaContext& app, QuickAction action) {
  switch (action) {
    case QuickAction::Print: (void)app.run_command("print.dialog"); break;
    case QuickAction::Save: (void)app.run_command("file.save"); break;
    // The same dialog "file.properties" opens, on its first tab, without running a command.
    case QuickAction::Properties: app.open_dialog(ModalDialog{ModalDialog::Kind::Properties, 0}); break;
  }
}

}  // namespace

void quick_action_buttons(AreaContext& app, bool document_tab_active) {
  ui::kit::Ui& ui = app.ui();
  const ui::Palette palette = app.palette();
  const ui::kit::IdGuard scope("quick_actions");
  const ui::kit::DisabledGuard disabled(!document_tab_active);
  // Right to left: each button is placed one width and the spacing left of the one before.
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const ImVec2 start = ImGui::GetCursorPos();
  float right = start.x;
  for (const QuickButton& button : kButtons) {
    right -= kButtonSize;
    ImGui::SetCursorPos(ImVec2(right, start.y));
    const std::string_view hover = ui::tr(button.hover);
    const ui::kit::Response response = ui::kit::icon_button(ui, hover, button.icon, kButtonSize, false, palette,
                                                            {.enabled = document_tab_active, .id = {}});
    if (response.clicked && document_tab_active) run(app, button.action);
    right -= spacing;
  }
}

}  // namespace quirelet::gui
