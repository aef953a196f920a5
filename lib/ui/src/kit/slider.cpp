#include "quirelet/ui/kit/slider.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "quirelet/ui/kit/guards.hpp"

namespace quirelet::ui::kit {

// The toolkit's own minimum grab size, which its sliders were drawn with.
constexpr float kSliderKnob = 10.0F;

Response slider(Ui& ui, std::string_view name, double& value, double low, double high, const char* format, float width,
                const WidgetOptions& options) {
  const std::string toolkit = "##" + std::string(name);
  const std::uint64_t id = ImGui::GetID(toolkit.c_str());
  if (ui.take_click(id) && options.enabled) ImGui::GetCurrentContext()->NavActivateInputId = static_cast<ImGuiID>(id);
  const double before = value;
  {
    DisabledGuard disabled(!options.enabled);
    // The theme's grab minimum is sized for scroll bars; a slider's knob stays narrow.
    const StyleVarGuard knob(ImGuiStyleVar_GrabMinSize, kSliderKnob);
    // The knob passes through the middle of the track, where the toolkit writes the value: the
    // value is written beside the track instead, except while it is being typed.
    const bool typing = ImGui::TempInputIsActive(static_cast<ImGuiID>(id));
    const ImVec4 text = ImGui::GetStyleColorVec4(ImGuiCol_Text);
    const StyleColorGuard hidden(ImGuiCol_Text,
                                 ImGui::ColorConvertFloat4ToU32(typing ? text : ImVec4(text.x, text.y, text.z, 0)));
    if (width > 0) ImGui::SetNextItemWidth(width);
    ImGui::SliderScalar(toolkit.c_str(), ImGuiDataType_Double, &value, &low, &high, format,
                        ImGuiSliderFlags_AlwaysClamp);
  }
  value = std::clamp(value, low, high);
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  const bool hovered = ImGui::IsItemHovered();
  const bool active = ImGui::IsItemActive();
  char shown[64];
  std::snprintf(shown, sizeof shown, format, value);
  {
    DisabledGuard disabled(!options.enabled);
    ImGui::SameLine();
    ImGui::TextUnformatted(shown);
  }
  Response r;
  r.id = id;
  r.rect = {min.x, min.y, max.x, max.y};
  r.hovered = hovered;
  r.changed = value != before;
  r.has_focus = active;
  AccessNode node;
  node.id = id;
  node.role = Role::TextInput;
  node.label = std::string(name);
  node.bounds = r.rect;
  node.disabled = !options.enabled;
  node.clickable = true;
  node.value = shown;
  ui.registry().add(std::move(node));
  if (r.has_focus) ui.registry().set_focus(id);
  return r;
}

}  // namespace quirelet::ui::kit
