#include "quirelet/ui/kit/choice_widgets.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "quirelet/ui/kit/font_scope.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/shell/font_set.hpp"
#include "widget_items.hpp"

namespace quirelet::ui::kit {
namespace {

std::string toolkit_label(std::string_view label, const std::string& id) {
  std::string text(label);
  if (!id.empty()) text += "##" + id;
  return text;
}

Bounds last_rect() {
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  return {min.x, min.y, max.x, max.y};
}

// The part of an entry the open list shows: an entry scrolled out of the list has no place a
// pointer could click, so the tree gives none rather than one under or over the list.
std::optional<Bounds> visible_in_list(const Bounds& entry) {
  const ImVec2 low = ImGui::GetWindowPos();
  const ImVec2 size = ImGui::GetWindowSize();
  const Bounds seen{std::max<double>(entry.x0, low.x), std::max<double>(entry.y0, low.y),
                    std::min<double>(entry.x1, low.x + size.x), std::min<double>(entry.y1, low.y + size.y)};
  if (seen.x1 <= seen.x0 || seen.y1 <= seen.y0) return std::nullopt;
  return seen;
}

AccessNode clickable_node(std::uint64_t id, Role role, std::string_view label, bool enabled) {
  AccessNode node;
  node.id = id;
  node.role = role;
  node.label = std::string(label);
  node.bounds = last_rect();
  node.disabled = !enabled;
  node.clickable = true;
  return node;
}

}  // namespace

ImU32 to_color(Rgba colour) noexcept {
  return IM_COL32(colour.r, colour.g, colour.b, colour.a);
}

namespace {

// A radio option's label is a point larger than the body text beside it.
constexpr float kRadioLabelSize = 14;

Response radio_of_width(Ui& ui, std::string_view label, bool selected, const Palette& palette,
                        const WidgetOptions& options, float width) {
  const std::string text = toolkit_label(label, options.id);
  const std::uint64_t id = ImGui::GetID(text.c_str());
  const bool semantic = ui.take_click(id) && options.enabled;
  bool clicked = false;
  {
    DisabledGuard disabled(!options.enabled);
    clicked = ImGui::InvisibleButton(text.c_str(), ImVec2(width, kRadioOptionHeight));
  }
  Response r;
  r.id = id;
  r.rect = last_rect();
  r.hovered = ImGui::IsItemHovered();
  r.clicked = (clicked || semantic) && options.enabled;
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 centre(min.x + 9, min.y + kRadioOptionHeight / 2);
  const float alpha = options.enabled ? 1.0F : 0.45F;
  Rgba accent = palette.accent;
  accent.a = static_cast<std::uint8_t>(accent.a * alpha);
  Rgba ring = palette.text_secondary;
  ring.a = static_cast<std::uint8_t>(ring.a * alpha);
  if (selected) {
    list->AddCircleFilled(centre, 8, to_color(accent), 24);
    list->AddCircleFilled(centre, 3, IM_COL32(255, 255, 255, static_cast<int>(255 * alpha)), 12);
  } else {
    list->AddCircle(centre, 7.5F, to_color(ring), 24, 1.5F);
  }
  Rgba ink = palette.text;
  ink.a = static_cast<std::uint8_t>(ink.a * alpha);
  const std::string shown(label);
  {
    const FontScope face(ui, shell::kProportionalFamily, kRadioLabelSize);
    const float line = ImGui::GetFontSize();
    list->AddText(ImVec2(min.x + 26, min.y + (kRadioOptionHeight - line) / 2), to_color(ink), shown.c_str());
  }
  AccessNode node = clickable_node(id, Role::Button, label, options.enabled);
  node.selected = selected;
  ui.registry().add(std::move(node));
  return r;
}

}  // namespace

Response radio_option(Ui& ui, std::string_view label, bool selected, const Palette& palette,
                      const WidgetOptions& options) {
  return radio_of_width(ui, label, selected, palette, options, 220);
}

Response inline_radio_option(Ui& ui, std::string_view label, bool selected, const Palette& palette,
                             const WidgetOptions& options) {
  // The label starts 26 points in; a little room after it keeps it clear of the next option.
  const std::string text(label);
  float width = 0;
  {
    const FontScope face(ui, shell::kProportionalFamily, kRadioLabelSize);
    width = ImGui::CalcTextSize(text.c_str()).x;
  }
  return radio_of_width(ui, label, selected, palette, options, 26 + width + 4);
}

ChoiceList::ChoiceList(Ui& ui, std::string_view label, std::string_view preview, float width,
                       const WidgetOptions& options)
    : ui_(ui), toolkit_("##" + std::string(label) + options.id), disabled_(!options.enabled) {
  const std::uint64_t id = ImGui::GetID(toolkit_.c_str());
  const auto toolkit_id = static_cast<ImGuiID>(id);
  if (ui.take_click(id) && options.enabled) ImGui::OpenPopupEx(ImHashStr("##ComboPopup", 0, toolkit_id));
  const std::string closed(preview);
  response_.id = id;
  ImGui::SetNextItemWidth(width);
  // The toolkit's usual list shows eight entries and scrolls the rest out of sight; twenty show
  // every list of the dialogs whole (the initial view's magnifications are eleven).
  combo_.emplace(toolkit_.c_str(), closed.c_str(), ImGuiComboFlags_HeightLarge);
  // While the list is open the toolkit's last item is the list's window, not the box.
  response_.rect = last_rect();
  if (combo_->open()) {
    response_.rect = ui.remembered_rect(id);
  } else {
    ui.remembered_rect(id) = response_.rect;
  }
  AccessNode node = clickable_node(id, Role::ComboBox, label, options.enabled);
  node.bounds = response_.rect;
  node.value = closed;
  ui.registry().open_container(std::move(node));
}

ChoiceList::~ChoiceList() {
  ui_.registry().close_container();
}

bool ChoiceList::line(std::string_view text, bool marked, std::string_view hover, bool keep_open) {
  const IdGuard guard(next_line_++);
  const std::string shown(text);
  const std::uint64_t option_id = ImGui::GetID(shown.c_str());
  const bool chosen_by_access = ui_.take_click(option_id);
  const ImGuiSelectableFlags flags = keep_open ? ImGuiSelectableFlags_DontClosePopups : ImGuiSelectableFlags_None;
  const bool chosen = ImGui::Selectable(shown.c_str(), marked, flags) || chosen_by_access;
  if (chosen) {
    response_.changed = true;
    if (chosen_by_access && !keep_open) close();
  }
  if (!hover.empty()) hover_text(ui_, item_response(option_id), hover);
  AccessNode entry = clickable_node(option_id, Role::ListBoxOption, shown, true);
  entry.bounds = visible_in_list(*entry.bounds);
  entry.selected = marked;
  ui_.registry().add(std::move(entry));
  return chosen;
}

void ChoiceList::close() {
  ImGui::CloseCurrentPopup();
}

Response choice_box(Ui& ui, std::string_view label, std::string_view preview, std::span<const std::string> items,
                    std::optional<std::size_t> marked, std::size_t& picked, float width, const WidgetOptions& options,
                    std::span<const std::string_view> item_hovers) {
  ChoiceList list(ui, label, preview, width, options);
  if (list.open()) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      const std::string_view hover = i < item_hovers.size() ? item_hovers[i] : std::string_view();
      if (list.line(items[i], marked == i, hover)) picked = i;
    }
  }
  return list.response();
}

namespace {

// The drag field both number widgets share: typing opens on an accessibility click, the value
// is clamped, and the node reports it as text.
template <typename T>
Response drag_field(Ui& ui, std::string_view name, T& value, T low, T high, ImGuiDataType type, const char* format,
                    DragSpeed speed, const WidgetOptions& options) {
  const std::string toolkit = "##" + std::string(name);
  const std::uint64_t id = ImGui::GetID(toolkit.c_str());
  // A click from the accessibility layer opens the typing, the way the keyboard's input key does.
  if (ui.take_click(id) && options.enabled) ImGui::GetCurrentContext()->NavActivateInputId = static_cast<ImGuiID>(id);
  const T before = value;
  {
    DisabledGuard disabled(!options.enabled);
    // 90 points unless the caller gave the field a width of its own.
    if ((ImGui::GetCurrentContext()->NextItemData.Flags & ImGuiNextItemDataFlags_HasWidth) == 0) {
      ImGui::SetNextItemWidth(90);
    }
    ImGui::DragScalar(toolkit.c_str(), type, &value, speed.per_point, &low, &high, format,
                      ImGuiSliderFlags_AlwaysClamp);
  }
  // The tree reads what the field shows: a value handed in beyond the limits is drawn as it is
  // in this frame, before it is brought within them.
  char shown[64];
  std::snprintf(shown, sizeof shown, format, value);
  value = std::clamp(value, low, high);
  Response r;
  r.id = id;
  r.rect = last_rect();
  r.hovered = ImGui::IsItemHovered();
  r.changed = value != before;
  r.has_focus = ImGui::IsItemActive();
  AccessNode node = clickable_node(id, Role::TextInput, name, options.enabled);
  node.value = shown;
  ui.registry().add(std::move(node));
  if (r.has_focus) ui.registry().set_focus(id);
  return r;
}

}  // namespace

Response number_field(Ui& ui, std::string_view name, std::uint64_t& value, std::uint64_t low, std::uint64_t high,
                      const WidgetOptions& options) {
  unsigned long long shown = value;
  const Response r = drag_field<unsigned long long>(ui, name, shown, low, high, ImGuiDataType_U64, "%llu", {}, options);
  value = shown;
  return r;
}

Response decimal_field(Ui& ui, std::string_view name, double& value, double low, double high, const char* format,
                       const WidgetOptions& options) {
  return decimal_field(ui, name, value, low, high, format, DragSpeed{}, options);
}

Response decimal_field(Ui& ui, std::string_view name, double& value, double low, double high, const char* format,
                       DragSpeed speed, const WidgetOptions& options) {
  return drag_field(ui, name, value, low, high, ImGuiDataType_Double, format, speed, options);
}

bool collapsible_heading(Ui& ui, std::string_view label) {
  const std::string text(label);
  const std::uint64_t id = ImGui::GetID(text.c_str());
  ImGuiStorage* storage = ImGui::GetStateStorage();
  if (ui.take_click(id))
    storage->SetInt(static_cast<ImGuiID>(id), storage->GetInt(static_cast<ImGuiID>(id), 0) ? 0 : 1);
  const bool open = ImGui::CollapsingHeader(text.c_str());
  AccessNode node = clickable_node(id, Role::Button, label, true);
  node.toggled = open ? Toggled::True : Toggled::False;
  ui.registry().add(std::move(node));
  return open;
}

}  // namespace quirelet::ui::kit
