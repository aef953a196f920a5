#pragma once
// The question asked before a document with unsaved changes closes: its heading names the
// document (a long name shortened, the whole name on hover), a sentence says what is at stake,
// and Save, Cancel and Don't save answer it.
#include <optional>
#include <string>
#include <string_view>

#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::gui {

enum class CloseChoice : std::uint8_t;

// The name as the question shows it: whole up to 80 characters, else its first 59 characters,
// "…" and its last 20 (characters counted as Unicode scalar values).
[[nodiscard]] std::string unsaved_prompt_name(std::string_view name);

// Draws the question for the document called `name` into the modal open now; the answer clicked
// in this frame, if any.
[[nodiscard]] std::optional<CloseChoice> unsaved_changes_prompt(ui::kit::Ui& ui, std::string_view name,
                                                                const ui::Palette& palette);

}  // namespace quirelet::gui
