// The texts a developer sees when a few of the window's values are printed for diagnosis: the
// state report quotes the tools panel's content this way and the page canvas's log names
// documents this way, so the texts are fixed word for word.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quirelet::ui::control {

// A document's engine id in its own type, so that it prints as one.
struct DocId {
  std::uint64_t value = 0;
};

// Compact: everything on one line. Alternate: a value's field on a line of its own, indented by
// four spaces and followed by a comma.
enum class DebugForm : std::uint8_t { Compact, Alternate };

// "DocId(3)".
[[nodiscard]] std::string debug_text(DocId id, DebugForm form = DebugForm::Compact);
// "AllTools" while the tools panel lists every tool, else "Tool(\"redact\")" for the tool shown.
[[nodiscard]] std::string tools_panel_debug_text(const std::optional<std::string>& tool,
                                                 DebugForm form = DebugForm::Compact);
// A value with one field: its name, then the field's own debug text in parentheses.
[[nodiscard]] std::string debug_tuple(std::string_view name, std::string_view field, DebugForm form);

}  // namespace quirelet::ui::control
