#include "quirelet/ui/kit/menus.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include "popup_escape.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/theme/palette.hpp"
#include "quirelet/ui/theme/theme_style.hpp"

namespace quirelet::ui::kit {
namespace {

Response last_item(std::uint64_t id) {
  Response r;
  r.id = id;
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  r.rect = {min.x, min.y, max.x, max.y};
  r.hovered = ImGui::IsItemHovered();
  return r;
}

AccessNode entry_node(const Response& r, std::string_view label, bool enabled) {
  AccessNode node;
  node.id = r.id;
  node.role = Role::Button;
  node.label = std::string(label);
  node.bounds = r.rect;
  node.disabled = !enabled;
  node.clickable = true;
  return node;
}

}  // namespace

void toggle_popup(const char* id) {
  if (ImGui::IsPopupOpen(id)) {
    // Closing from outside the popup: drop it and everything opened above it.
    ImGuiContext& g = *ImGui::GetCurrentContext();
    const ImGuiID popup = ImGui::GetID(id);
    for (int i = 0; i < g.OpenPopupStack.Size; ++i) {
      if (g.OpenPopupStack[i].PopupId == popup) {
        ImGui::ClosePopupToLevel(i, true);
        break;
      }
    }
  } else {
    ImGui::OpenPopup(id);
  }
}

PopupScope::PopupScope(Ui& ui, const char* id, float min_width, std::optional<ImVec2> at) : ui_(ui) {
  if (at) ImGui::SetNextWindowPos(*at, ImGuiCond_Appearing);
  if (min_width > 0) ImGui::SetNextWindowSizeConstraints(ImVec2(min_width, 0), ImVec2(FLT_MAX, FLT_MAX));
  open_ = ImGui::BeginPopup(id);
  if (!open_) return;
  close_popup_on_escape();
  AccessNode node;
  node.id = ImGui::GetID("##popup_node");
  node.role = Role::GenericContainer;
  node.label = std::string(id);
  const ImVec2 pos = ImGui::GetWindowPos();
  const ImVec2 size = ImGui::GetWindowSize();
  node.bounds = Bounds{pos.x, pos.y, pos.x + size.x, pos.y + size.y};
  ui_.registry().open_container(std::move(node));
}

PopupScope::~PopupScope() {
  if (!open_) return;
  ui_.registry().close_container();
  ImGui::EndPopup();
}

SubmenuScope::SubmenuScope(Ui& ui, std::string_view label, bool enabled) : ui_(ui) {
  const std::string text(label);
  const ImGuiID id = ImGui::GetID(text.c_str());
  // An accessibility click opens the submenu in place of any sibling that is open.
  const bool clicked = ui_.take_click(id) && enabled;
  if (clicked) ImGui::OpenPopupEx(id);
  // A submenu closed with Escape stays closed while the pointer rests on its entry, which would
  // open it again at once; it looks and reports as it always does meanwhile.
  ImGuiStorage& storage = *ImGui::GetStateStorage();
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  const bool resting =
      storage.GetBool(id) && storage.GetFloat(id + 1) == pointer.x && storage.GetFloat(id + 2) == pointer.y && !clicked;
  if (!resting) storage.SetBool(id, false);
  {
    const StyleVarGuard unchanged(ImGuiStyleVar_DisabledAlpha, resting ? 1.0F : ImGui::GetStyle().DisabledAlpha);
    // The toolkit draws the entry of an open submenu as a selected row; it has the open look.
    const ThemeVisuals visuals = theme_visuals(theme_palette().dark);
    const StyleColorGuard open_fill(ImGuiCol_Header, color(*visuals.open.weak_fill));
    open_ = ImGui::BeginMenu(text.c_str(), enabled && !resting);
  }
  if (open_ && close_popup_on_escape()) {
    storage.SetBool(id, true);
    storage.SetFloat(id + 1, pointer.x);
    storage.SetFloat(id + 2, pointer.y);
  }
  // While the submenu is open the toolkit's last item is the submenu's window.
  Response r;
  r.id = id;
  if (open_) {
    r.rect = ui_.remembered_rect(id);
  } else {
    r = last_item(id);
    ui_.remembered_rect(id) = r.rect;
  }
  AccessNode node = entry_node(r, label, enabled);
  node.selected = open_;
  ui_.registry().open_container(std::move(node));
}

SubmenuScope::~SubmenuScope() {
  ui_.registry().close_container();
  if (open_) ImGui::EndMenu();
}

Response menu_entry(Ui& ui, std::string_view label, const MenuEntryOptions& options) {
  std::string text(label);
  if (!options.id.empty()) text += "##" + options.id;
  const std::uint64_t id = ImGui::GetID(text.c_str());
  const bool semantic = ui.take_click(id) && options.enabled;
  const std::string& shortcut = options.shortcut;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float right = at.x + ImGui::GetContentRegionAvail().x;
  const ImU32 weak =
      ImGui::GetColorU32(ImGuiCol_TextDisabled, options.enabled ? 1.0F : ImGui::GetStyle().DisabledAlpha);
  bool pointer = false;
  {
    // The toolkit reserves the shortcut column but starts every text at its left edge; the text
    // is hidden there and drawn again flush with the column's right edge.
    const StyleColorGuard hidden(ImGuiCol_TextDisabled, ImU32{0});
    pointer =
        ImGui::MenuItem(text.c_str(), shortcut.empty() ? nullptr : shortcut.c_str(), options.selected, options.enabled);
  }
  if (!shortcut.empty()) {
    const ImGuiMenuColumns& columns = ImGui::GetCurrentWindow()->DC.MenuColumns;
    const float mark = static_cast<float>(columns.Widths[3]) + static_cast<float>(columns.Spacing);
    const float width = ImGui::CalcTextSize(shortcut.c_str()).x;
    ImGui::GetWindowDrawList()->AddText(ImVec2(right - mark - width, at.y), weak, shortcut.c_str());
  }
  Response r = last_item(id);
  r.clicked = pointer || semantic;
  if (semantic) close_menus();
  AccessNode node = entry_node(r, label, options.enabled);
  if (options.selected) node.selected = true;
  ui.registry().add(std::move(node));
  return r;
}

Response menu_radio_entry(Ui& ui, std::string_view label, const MenuEntryOptions& options) {
  std::string text(label);
  if (!options.id.empty()) text += "##" + options.id;
  const std::uint64_t id = ImGui::GetID(text.c_str());
  const bool semantic = ui.take_click(id) && options.enabled;
  const ImGuiStyle& style = ImGui::GetStyle();
  const float line = ImGui::GetTextLineHeight();
  // The circle takes a square of the line's height, then the usual gap before the label.
  const float indent = line + style.ItemInnerSpacing.x;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const std::string shown(label);
  const ImVec2 label_size = ImGui::CalcTextSize(shown.c_str());
  bool pointer = false;
  {
    const DisabledGuard disabled(!options.enabled);
    // The entry's own label stays hidden: the circle and the label are drawn beside each other.
    ImGuiSelectableFlags flags = ImGuiSelectableFlags_SpanAvailWidth;
    if (!options.enabled) flags |= ImGuiSelectableFlags_Disabled;
    pointer = ImGui::Selectable(("##radio_" + text).c_str(), false, flags, ImVec2(indent + label_size.x, 0));
  }
  Response r = last_item(id);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImU32 ink = ImGui::GetColorU32(options.enabled ? ImGuiCol_Text : ImGuiCol_TextDisabled);
  const ImVec2 centre(at.x + line / 2, at.y + line / 2);
  const float radius = line * 0.36F;
  draw->AddCircle(centre, radius, ink, 0, 1.0F);
  if (options.selected) draw->AddCircleFilled(centre, radius * 0.5F, ink);
  draw->AddText(ImVec2(at.x + indent, at.y), ink, shown.c_str());
  r.clicked = pointer || semantic;
  if (semantic) close_menus();
  AccessNode node = entry_node(r, label, options.enabled);
  node.toggled = options.selected ? Toggled::True : Toggled::False;
  if (options.selected) node.selected = true;
  ui.registry().add(std::move(node));
  return r;
}

void menu_separator() {
  ImGui::Separator();
}

void close_menus() {
  ImGui::CloseCurrentPopup();
}

}  // namespace quirelet::ui::kit
