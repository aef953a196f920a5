/*
 * Wraps the toolkit's radio button and number drag so that they answer accessibility clicks too: a
 * radio button's click chooses its option, a field's moves the keyboard focus into it. Both then
 * register a node with the value as it stands after the input.
 */
#include "quirelet/ui/kit/option_fields.hpp"

#include <imgui.h>

#include <algorithm>
#include <cstdio>

#include "quirelet/ui/kit/guards.hpp"
#include "widget_items.hpp"

namespace quirelet::ui::kit {

Response radio_button(Ui& ui, std::string_view label, int& chosen, int option, const WidgetOptions& options) {
  std::string text(label);
  if (!options.id.empty()) text += "##" + options.id;
  const std::uint64_t id = ImGui::GetID(text.c_str());
  const int before = chosen;
  // The click is taken even when the control is disabled, and then has no effect.
  const bool semantic = ui.take_click(id) && options.enabled;
  bool clicked = false;
  {
    DisabledGuard disabled(!options.enabled);
    clicked = ImGui::RadioButton(text.c_str(), chosen == option);
  }
  if (clicked || semantic) chosen = option;
  Response r = item_response(id);
  r.clicked = clicked || semantic;
  // Clicking the option already chosen reports a click but no change.
  r.changed = chosen != before;
  AccessNode node = node_for(r, Role::CheckBox, label, options.enabled, true);
  node.toggled = chosen == option ? Toggled::True : Toggled::False;
  ui.registry().add(std::move(node));
  return r;
}

std::string number_field_format(std::string_view suffix) {
  std::string format = "%.0f";
  for (const char c : suffix) {
    format += c;
    // The result is used as a printf format, so a percent sign is doubled: the suffix "%" gives
    // "%.0f%%", which shows 50 as "50%".
    if (c == '%') format += '%';
  }
  return format;
}

Response number_field(Ui& ui, std::string_view name, double& value, const NumberFieldOptions& options) {
  const std::string toolkit = "##" + std::string(name);
  const std::uint64_t id = ImGui::GetID(toolkit.c_str());
  // Offset 0 means the next item, so this must come before the drag field.
  if (ui.take_click(id) && options.enabled) ImGui::SetKeyboardFocusHere(0);
  const std::string format = number_field_format(options.suffix);
  bool changed = false;
  {
    DisabledGuard disabled(!options.enabled);
    if (options.width > 0) ImGui::SetNextItemWidth(options.width);
    changed = ImGui::DragScalar(toolkit.c_str(), ImGuiDataType_Double, &value, 1.0F, &options.min, &options.max,
                                format.c_str(), ImGuiSliderFlags_AlwaysClamp);
  }
  // A value typed out of range is brought back at once, not only by the next drag.
  const double clamped = std::clamp(value, options.min, options.max);
  // The clamp needs `min` no greater than `max`; a correction counts as a change.
  if (clamped != value) {
    value = clamped;
    changed = true;
  }
  Response r = item_response(id);
  r.changed = changed;
  r.has_focus = ImGui::IsItemActive();
  AccessNode node = node_for(r, Role::TextInput, name, options.enabled, true);
  char shown[64];
  std::snprintf(shown, sizeof shown, "%.0f", value);
  node.value = std::string(shown) + options.suffix;
  ui.registry().add(std::move(node));
  return r;
}

}  // namespace quirelet::ui::kit
