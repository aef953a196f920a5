#pragma once
// The widgets the interface draws, each recording its accessibility node and answering
// accessibility clicks the way a pointer click would.
#include <span>
#include <string>
#include <string_view>

#include "quirelet/ui/kit/response.hpp"
#include "quirelet/ui/kit/ui.hpp"

namespace quirelet::ui::kit {

struct WidgetOptions {
  bool enabled = true;
  // Makes the toolkit id unique where the same label appears twice; not shown.
  std::string id;
};

Response button(Ui& ui, std::string_view label, const WidgetOptions& options = {});
Response selectable_label(Ui& ui, bool selected, std::string_view label, const WidgetOptions& options = {});
// Wrapped text.
Response label(Ui& ui, std::string_view text);
Response check_box(Ui& ui, std::string_view label, bool& value, const WidgetOptions& options = {});
// `selected` indexes `items`; `changed` is set when the choice changed.
Response combo_box(Ui& ui, std::string_view label, std::size_t& selected, std::span<const std::string> items,
                   const WidgetOptions& options = {});

struct TextFieldOptions {
  std::string hint;
  bool password = false;
  bool multiline = false;
  // Characters (not bytes) the text may hold; 0 for no limit.
  std::size_t char_limit = 0;
  bool request_focus = false;
  // The whole text (every character, not every byte) is selected when the field takes the keys.
  bool select_all = false;
  bool enabled = true;
  float width = 0;  // points; 0 for the toolkit's default
  // A field that stands inside a frame of its own (the command palette's search row) draws no
  // edge of its own.
  bool edge = true;
  // What the toolkit knows the field by, when not its name: a name in the interface language
  // would make the field a new one at a change of language, dropping the text being typed.
  std::string key = {};
};
// `name` is the field's accessible name; it is not drawn.
Response text_field(Ui& ui, std::string_view name, std::string& text, const TextFieldOptions& options = {});

// Shows `text` beside the pointer once `response`'s widget has been hovered for 0.35 s.
void hover_text(Ui& ui, const Response& response, std::string_view text);
// Shows `text` beside the pointer while it rests on the disabled widget of `response`, which
// reports no hovering of its own: it tells why the widget is off.
void disabled_hover_text(Ui& ui, const Response& response, std::string_view text);

}  // namespace quirelet::ui::kit
