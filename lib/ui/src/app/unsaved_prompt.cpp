#include "app/unsaved_prompt.hpp"

#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "app/app.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/dialog_footer.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icons.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"
#include "quirelet/ui/theme/interface_fonts.hpp"

namespace quirelet::gui {
namespace {

constexpr std::size_t kWholeUpTo = 80;
constexpr std::size_t kHead = 59;
constexpr std::size_t kTail = 20;
constexpr float kLeastWidth = 420;

// The question's heading: the save icon and the question, the whole name on hover when the
// question shows it shortened.
void unsaved_prompt_heading(ui::kit::Ui& ui, std::string_view shown, std::string_view full,
                            const ui::Palette& palette) {
  (void)ui::kit::icon(ui, ui::kit::icon_image("save", 22, palette.icon));
  ImGui::SameLine();
  ImFont* font = ui::theme::semibold_font(ui.context(), 16);
  if (font != nullptr) ImGui::PushFont(font);
  const ui::kit::Response question = ui::kit::label(
      ui, ui::fill_placeholders(ui::tr("Save changes to \u201c{name}\u201d before closing?"), {{"name", shown}}));
  if (font != nullptr) ImGui::PopFont();
  if (shown != full) ui::kit::hover_text(ui, question, full);
}

// The answers from the row's start, in reading order: the default, Cancel, and apart from them
// the one that loses the changes. The choice is written only on a click.
void unsaved_prompt_buttons(ui::kit::Ui& ui, std::optional<CloseChoice>& choice, float width,
                            const ui::Palette& palette) {
  const auto left_to_right = [&] {
    if (ui::kit::text_pill_button(ui, ui::tr("Save"), true, palette).clicked) choice = CloseChoice::Save;
    ImGui::SameLine(0, ui::kit::RowButton{}.gap);
    if (ui::kit::text_pill_button(ui, ui::tr("Cancel"), false, palette).clicked) choice = CloseChoice::Cancel;
    ImGui::SameLine(0, 24);
    if (ui::kit::text_pill_button(ui, ui::tr("Don't save"), false, palette).clicked) choice = CloseChoice::DontSave;
  };
  (void)ui::kit::dialog_end_row(ui, {}, width, palette, left_to_right);
}

}  // namespace

std::string unsaved_prompt_name(std::string_view name) {
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
  // Where each character starts, and the end.
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < bytes.size();) {
    starts.push_back(at);
    (void)base::next_code_point(bytes, at);
  }
  const std::size_t count = starts.size();
  if (count <= kWholeUpTo) return std::string(name);
  return std::string(name.substr(0, starts[kHead])) + "\u2026" + std::string(name.substr(starts[count - kTail]));
}

std::optional<CloseChoice> unsaved_changes_prompt(ui::kit::Ui& ui, std::string_view name, const ui::Palette& palette) {
  // The body sizes itself to what it holds: without a least width its lines would wrap ever
  // narrower and the row of buttons would stick out of the dialog.
  ImGui::Dummy(ImVec2(kLeastWidth, 0));
  const float width = std::max(kLeastWidth, ImGui::GetContentRegionAvail().x);
  // The gaps between heading, sentence and buttons are the 6 and 14 points given here alone:
  // the toolkit's item spacing would add itself on both sides of each.
  const ui::kit::StyleVarGuard tight(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
  unsaved_prompt_heading(ui, unsaved_prompt_name(name), name, palette);
  ImGui::Dummy(ImVec2(0, 6));
  {
    const ui::kit::StyleColorGuard explanation(ImGuiCol_Text, ui::kit::color(palette.text_secondary));
    (void)ui::kit::label(ui, ui::tr("Your changes will be lost if you don't save them."));
  }
  ImGui::Dummy(ImVec2(0, 14));
  std::optional<CloseChoice> choice;
  unsaved_prompt_buttons(ui, choice, width, palette);
  return choice;
}

}  // namespace quirelet::gui
