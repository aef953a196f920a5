#pragma once
// Texts as the comments panel draws them: a font of a named family and size for a scope, and one
// line cut with an ellipsis that still appears in the accessibility tree.
#include <imgui.h>

#include <optional>
#include <string>
#include <string_view>

#include "comments/font_scope.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/menus.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/kit/widgets.hpp"

namespace quirelet::gui {

// Text drawn while it lives leans to the right as italics do: the interface faces have no italic
// of their own, so each glyph is sheared about its foot.
class SlantScope {
 public:
  SlantScope();
  ~SlantScope();
  SlantScope(const SlantScope&) = delete;
  SlantScope& operator=(const SlantScope&) = delete;

 private:
  ImDrawList* list_;
  int first_;
};

// One line of `text` in `colour`, at most `width` points wide, cut with an ellipsis.
void truncated_text(ui::kit::Ui& ui, std::string_view text, ImU32 colour, float width);
// Text in `colour` wrapped at `right` (a screen x; 0 for the window's edge).
void wrapped_text(ui::kit::Ui& ui, std::string_view text, ImU32 colour, float right = 0);

// Option records filled member by member (the kit's records are aggregates).
[[nodiscard]] inline ui::kit::WidgetOptions widget_options(bool enabled, std::string id = {}) {
  ui::kit::WidgetOptions o;
  o.enabled = enabled;
  o.id = std::move(id);
  return o;
}
[[nodiscard]] inline ui::kit::TextFieldOptions field_options(std::string_view hint, float width,
                                                             bool request_focus = false, bool multiline = false) {
  ui::kit::TextFieldOptions o;
  o.hint = std::string(hint);
  o.width = width;
  o.request_focus = request_focus;
  o.multiline = multiline;
  return o;
}
[[nodiscard]] inline ui::kit::MenuEntryOptions entry_options(bool enabled, std::string id = {}) {
  ui::kit::MenuEntryOptions o;
  o.enabled = enabled;
  o.id = std::move(id);
  return o;
}
[[nodiscard]] inline ui::kit::CustomWidget area(std::string_view id, ImVec2 size, std::string_view label,
                                                ui::kit::Role role = ui::kit::Role::Button,
                                                std::optional<bool> selected = std::nullopt,
                                                std::optional<ImVec2> at = std::nullopt) {
  ui::kit::CustomWidget w;
  w.id = id;
  w.size = size;
  w.label = label;
  w.role = role;
  w.selected = selected;
  w.at = at;
  return w;
}

}  // namespace quirelet::gui
