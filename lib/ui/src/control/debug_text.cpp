/*
 * Writes values in a debug notation, a name with its field in brackets, on one line or spread over
 * several.
 */
#include "quirelet/ui/control/debug_text.hpp"

#include "quirelet/ui/control/ui_automation.hpp"

namespace quirelet::ui::control {

std::string debug_tuple(std::string_view name, std::string_view field, DebugForm form) {
  std::string out(name);
  out += '(';
  // "DocId" with "7" gives "DocId(7)", or in the alternate form the field indented on its own line
  // with a trailing comma.
  if (form == DebugForm::Alternate) {
    out += "\n    ";
    out += field;
    out += ",\n";
  } else {
    out += field;
  }
  out += ')';
  return out;
}

std::string debug_text(DocId id, DebugForm form) {
  return debug_tuple("DocId", std::to_string(id.value), form);
}

std::string tools_panel_debug_text(const std::optional<std::string>& tool, DebugForm form) {
  return tool ? debug_tuple("Tool", debug_quoted(*tool), form) : std::string("AllTools");
}

}  // namespace quirelet::ui::control
