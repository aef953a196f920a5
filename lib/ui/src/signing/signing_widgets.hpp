#pragma once
// Widgets the signing screens share: the modal heading with its rule, the red error line, muted
// text, and the fields of their two-column forms.
#include <imgui.h>

#include <optional>
#include <string>
#include <string_view>

#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::gui {

// The translated title in the semibold face at 18 points, 4 points, a rule, 8 points.
void dialog_heading(ui::kit::Ui& ui, std::string_view english);
// The error's text as it stands, in red, then 4 points; nothing for none or an empty text.
void signing_error_line(ui::kit::Ui& ui, const std::optional<std::string>& error);
// Wrapped text in the palette's muted colour.
void muted_text(ui::kit::Ui& ui, std::string_view text, const ui::Palette& palette);
// A single-line field `width` points wide, masked for passwords.
[[nodiscard]] ui::kit::TextFieldOptions field_options(float width, bool password = false, std::string hint = {},
                                                      std::size_t char_limit = 0);

}  // namespace quirelet::gui
