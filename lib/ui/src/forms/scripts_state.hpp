#pragma once
// What the JavaScript dialogs and the custom stamps keep for the whole run: the console's input
// and transcript, the Document JavaScripts dialog's fields, the stamp being made and the custom
// stamp the stamp tool places.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "on_page/custom_stamp_rules.hpp"
#include "quirelet/engine/edit_operation.hpp"

namespace quirelet::gui {

// The stamp tool's kind while it places a custom stamp (the standard stamps are 0 to 21).
inline constexpr std::uint8_t kCustomStampKind = 255;

// The custom stamp the stamp tool places, taken from the stamps list when it is chosen: its
// name, and its source (the file's name and the shared bytes its appearance is made from, held
// rather than copied).
struct ChosenStamp {
  std::string name;
  engine::StampSource source;
};

struct ScriptsState {
  std::string console_entry;
  // Ctrl+Enter runs the input and makes the field let go of the keys; it takes them back on the
  // next frame, so that the next line can be typed at once.
  bool console_entry_refocus = false;
  // Oldest first; kept across documents and openings until "Clear".
  std::vector<std::string> console_log;
  std::string script_name;
  std::string script_source;
  PendingCustomStamp pending_custom_stamp;
  // The custom stamp the stamp tool places while its kind is kCustomStampKind.
  std::optional<ChosenStamp> chosen_stamp;
  // The row whose context menu is open.
  std::optional<std::size_t> menu_row;
  // A stamp placed this frame, applied after the page view is drawn.
  std::optional<engine::EditOperation> pending_edit;
};

}  // namespace quirelet::gui
