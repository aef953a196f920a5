#include "quirelet/ui/kit/ui.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <set>
#include <utility>

#include "quirelet/base/utf.hpp"
#include "quirelet/ui/text/arabic_shaping.hpp"
#include "quirelet/ui/text/catalog.hpp"
#include "quirelet/ui/text/language.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::ui::kit {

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
  modal_last_frame_ = modal_this_frame_;
  modal_this_frame_.reset();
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

void Ui::end_frame() {
  close_front_popup_on_escape();
  for (ImGuiWindow* w : foreground_) ImGui::BringWindowToDisplayFront(w);
  // Popups, menus and drop-down lists open from a window of this frame, often one just raised
  // (a dialog, the tool rail): raised after it, they stay over it and take the pointer's clicks.
  // The stack runs from the outermost popup to the innermost submenu.
  for (const ImGuiPopupData& popup : ImGui::GetCurrentContext()->OpenPopupStack) {
    if (popup.Window != nullptr && (popup.Window->Active || popup.Window->WasActive))
      ImGui::BringWindowToDisplayFront(popup.Window);
  }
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

}  // namespace quirelet::ui::kit
