#pragma once
// The redaction tool's page of the tools panel ends with a row that counts the document's marks
// and offers to apply or clear them.
#include <cstdint>
#include <optional>
#include <string_view>

#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::gui {

// "1 mark" / "{n} marks" (nothing for none), then at the right the row's buttons; the command
// of the button clicked.
[[nodiscard]] std::optional<std::string_view> redaction_mark_row(ui::kit::Ui& ui, const ui::Palette& palette,
                                                                 std::uint64_t marks);
// "Redact all" and "Clear all" ending at the right edge, both disabled while there is no mark;
// the command of the button clicked.
[[nodiscard]] std::optional<std::string_view> redaction_panel_actions(ui::kit::Ui& ui, const ui::Palette& palette,
                                                                      std::uint64_t marks);

}  // namespace quirelet::gui
