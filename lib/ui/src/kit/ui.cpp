#include "quirelet/ui/kit/ui.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "quirelet/base/utf.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/text/arabic_shaping.hpp"
#include "quirelet/ui/text/catalog.hpp"
#include "quirelet/ui/text/language.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/palette.hpp"
#include "quirelet/ui/theme/theme_style.hpp"

namespace quirelet::ui::kit {

namespace {

bool holds(const std::vector<std::uint64_t>& ids, std::uint64_t id) {
  return std::ranges::find(ids, id) != ids.end();
}

bool holds_window(const std::vector<std::pair<ImGuiWindow*, std::uint64_t>>& windows, const ImGuiWindow* w) {
  return std::ranges::any_of(windows, [w](const auto& entry) { return entry.first == w; });
}

}  // namespace

std::set<char32_t> glyphs_missing_from(const AccessTree& tree, const ImFont& font) {
  std::set<char32_t> missing;
  const auto scan_text = [&](std::string_view text) {
    base::for_each_code_point(text, [&](char32_t c) {
      if (c >= 0x80 && c <= 0xFFFF && font.FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr) missing.insert(c);
    });
  };
  const auto scan = [&](const std::optional<std::string>& text) {
    if (!text) return;
    scan_text(*text);
    // Arabic is drawn in its joined forms, which are other characters than the ones named.
    if (has_arabic_letters(*text)) scan_text(shape_arabic_letters(*text));
  };
  for (const auto& [id, node] : tree.nodes) {
    scan(node.label);
    scan(node.value);
    scan(node.description);
  }
  return missing;
}

void Ui::begin_frame(shell::Context& context, std::string window_label) {
  context_ = &context;
  clicks_ = context.access_clicks();
  labels_ = 0;
  foreground_.clear();
  tooltip_layer_.clear();
  modals_last_frame_ = std::exchange(modals_this_frame_, {});
  std::erase_if(modal_stack_, [&](std::uint64_t id) { return !holds(modals_last_frame_, id); });
  if (focused_modal_ && !holds(modal_stack_, *focused_modal_)) focused_modal_.reset();
  modal_windows_.clear();
  layer_over_modals_last_frame_ = std::exchange(layer_over_modals_this_frame_, false);
  const ImVector<ImGuiPopupData>& popups = ImGui::GetCurrentContext()->OpenPopupStack;
  front_popup_.reset();
  if (!popups.empty()) front_popup_ = popups.back().PopupId;
  registry_.begin_frame(std::move(window_label));
}

void Ui::close_front_popup_on_escape() {
  // Escape closes the pop-up in front, and only that one: a submenu before the menu it came from.
  // Most pop-ups close themselves as they are drawn; one that did not is closed here, once the
  // frame has drawn it, whatever drew it.
  ImVector<ImGuiPopupData>& popups = ImGui::GetCurrentContext()->OpenPopupStack;
  if (popups.empty() || !front_popup_ || popups.back().PopupId != *front_popup_) return;
  if (!ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) return;
  ImGui::ClosePopupToLevel(popups.Size - 1, true);
}

// The toolkit draws no shadows: each open menu, submenu and drop-down list gets the theme's
// pop-up shadow from a window of its own that takes no input and stands just behind it.
void Ui::shade_open_popups() {
  const ImVector<ImGuiPopupData>& popups = ImGui::GetCurrentContext()->OpenPopupStack;
  if (popups.empty()) return;
  const ThemeVisuals visuals = theme_visuals(theme_palette().dark);
  const ui::Shadow& s = visuals.popup_shadow;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  for (int i = 0; i < popups.Size; ++i) {
    ImGuiWindow* popup = popups[i].Window;
    if (popup == nullptr || !popup->Active || (popup->Flags & ImGuiWindowFlags_Modal) != 0) continue;
    const std::string name = "##popup_shadow_" + std::to_string(i);
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    const StyleVarGuard padding(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin(name.c_str(), nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGuiWindow* shade = ImGui::GetCurrentWindow();
    paint_shadow(*ImGui::GetWindowDrawList(), ImVec2(popup->Pos.x + s.offset_x, popup->Pos.y),
                 ImVec2(popup->Pos.x + popup->Size.x + s.offset_x, popup->Pos.y + popup->Size.y), visuals.menu_corner,
                 {s.offset_y, s.blur, IM_COL32(s.colour.r, s.colour.g, s.colour.b, s.colour.a)});
    ImGui::End();
    ImGui::BringWindowToDisplayBehind(shade, popup);
  }
}

void Ui::end_frame() {
  close_front_popup_on_escape();
  raise_modals_in_stack_order();
  for (ImGuiWindow* w : foreground_) ImGui::BringWindowToDisplayFront(w);
  // Popups, menus and drop-down lists open from a window of this frame, often one just raised
  // (a dialog, the tool rail): raised after it, they stay over it and take the pointer's clicks.
  // The stack runs from the outermost popup to the innermost submenu.
  for (const ImGuiPopupData& popup : ImGui::GetCurrentContext()->OpenPopupStack) {
    if (popup.Window != nullptr && (popup.Window->Active || popup.Window->WasActive))
      ImGui::BringWindowToDisplayFront(popup.Window);
  }
  shade_open_popups();
  for (ImGuiWindow* w : tooltip_layer_) ImGui::BringWindowToDisplayFront(w);
  registry_.end_frame();
  const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  if (context_ != nullptr && atlas != nullptr && !atlas->Fonts.empty()) {
    const std::set<char32_t> missing = glyphs_missing_from(*registry_.latest(), *atlas->Fonts[0]);
    if (!missing.empty()) context_->request_glyphs(missing);
  }
  // Some translated texts are only painted, never named in the tree: the fonts learn every
  // character of the language's translations once, when the language is first drawn in.
  const UiLanguage& language = current_language();
  if (context_ != nullptr && language.code() != glyph_language_) {
    glyph_language_ = std::string(language.code());
    const std::set<char32_t> characters = translation_characters(language.catalog());
    if (!characters.empty()) context_->request_glyphs(characters);
  }
  // A click for a widget that is no longer drawn is dropped with the frame.
  clicks_.clear();
}

bool Ui::take_click(std::uint64_t id) {
  const auto it = std::ranges::find(clicks_, id);
  if (it == clicks_.end()) return false;
  clicks_.erase(it);
  return true;
}

std::uint64_t Ui::next_label_id() {
  const std::string key = "##label" + std::to_string(labels_++);
  return ImGui::GetID(key.c_str());
}

float& Ui::panel_width(std::uint64_t id, float initial) {
  return panel_widths_.try_emplace(id, initial).first->second;
}

void Ui::bring_to_front(ImGuiWindow* window, Front layer) {
  (layer == Front::Tooltip ? tooltip_layer_ : foreground_).push_back(window);
}

Ui::ModalEntry Ui::enter_modal(std::uint64_t id) {
  ModalEntry entry;
  entry.fresh = !holds(modals_last_frame_, id);
  if (!holds(modal_stack_, id)) modal_stack_.push_back(id);
  modals_this_frame_.push_back(id);
  const bool top = modal_stack_.back() == id;
  entry.topmost = top && !entry.fresh;
  // Focus once, when the modal reaches the top: given every frame, a modal under a newer one
  // would take the keys from it.
  if (top && focused_modal_ != id) {
    entry.take_focus = true;
    focused_modal_ = id;
  }
  return entry;
}

void Ui::bring_modal_to_front(ImGuiWindow* window, std::uint64_t id) {
  modal_windows_.emplace_back(window, id);
  foreground_.push_back(window);
}

void Ui::raise_modals_in_stack_order() {
  // The modal windows keep the places they were raised at among the other front windows, but
  // are dealt out to those places in the order of the stack. Each one's place in the stack is
  // looked up once, before the sort.
  const auto rank = [&](ImGuiWindow* w) -> std::size_t {
    const auto entry = std::ranges::find_if(modal_windows_, [w](const auto& e) { return e.first == w; });
    if (entry == modal_windows_.end()) return modal_stack_.size();
    return static_cast<std::size_t>(std::ranges::find(modal_stack_, entry->second) - modal_stack_.begin());
  };
  std::vector<std::size_t> places;
  std::vector<std::pair<std::size_t, ImGuiWindow*>> modal;
  for (std::size_t i = 0; i < foreground_.size(); ++i) {
    if (holds_window(modal_windows_, foreground_[i])) {
      places.push_back(i);
      modal.emplace_back(rank(foreground_[i]), foreground_[i]);
    }
  }
  std::ranges::stable_sort(modal, {}, &std::pair<std::size_t, ImGuiWindow*>::first);
  for (std::size_t i = 0; i < places.size(); ++i) foreground_[places[i]] = modal[i].second;
}

}  // namespace quirelet::ui::kit
