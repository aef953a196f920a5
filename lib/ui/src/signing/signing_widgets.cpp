/*
 * Draws the small pieces the signing screens share and builds the options for their text fields.
 * Fonts and colours are changed through guards that undo the change at the end of their scope, so
 * nothing leaks into what the caller draws next.
 */
#include "signing/signing_widgets.hpp"

#include "comments/comments_text.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
void dialog_heading(ui::kit::Ui& ui, std::string_view english) {
  {
    // The inner block ends the larger font before the spacing and separator are drawn.
    const FontScope heading(ui, ui::kSemiboldFamily, 18);
    ui::kit::label(ui, ui::tr(english));
  }
  ui::kit::space_between(4);
  ImGui::Separator();
  ui::kit::space_between(8);
}

void signing_error_line(ui::kit::Ui& ui, const std::optional<std::string>& error) {
  if (!error || error->empty()) return;
  {
    // Red lasts only for this block. The text is drawn without translation, so callers pass it
    // ready to show.
    const ui::kit::StyleColorGuard red(ImGuiCol_Text, IM_COL32(215, 55, 63, 255));
    ui::kit::label(ui, *error);
  }
  ui::kit::space_between(4);
}

void muted_text(ui::kit::Ui& ui, std::string_view text, const ui::Palette& palette) {
  const ui::kit::StyleColorGuard muted(ImGuiCol_Text, ui::kit::to_color(palette.text_secondary));
  ui::kit::label(ui, text);
}

// Only these four options are set; the others keep the toolkit's defaults.
ui::kit::TextFieldOptions field_options(float width, bool password, std::string hint, std::size_t char_limit) {
  ui::kit::TextFieldOptions options;
  options.width = width;
  options.password = password;
  options.hint = std::move(hint);
  options.char_limit = char_limit;
  return options;
}

}  // namespace quirelet::gui
