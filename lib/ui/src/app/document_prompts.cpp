// The open-password prompt of the documents area; it takes its state out of the App when it is
// decided.
#include <imgui.h>

#include <utility>

#include "app/app.hpp"
#include "app/modal_settle.hpp"
#include "quirelet/ui/kit/dialog_footer.hpp"
#include "quirelet/ui/kit/icons.hpp"
#include "quirelet/ui/kit/option_fields.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"
#include "quirelet/ui/theme/interface_fonts.hpp"

namespace quirelet::gui {

void App::draw_password_prompt() {
  if (!files_.password_prompt) return;
  PasswordPrompt& prompt = *files_.password_prompt;
  bool open = true;
  bool submit = false;
  bool cancel = false;
  {
    const ui::Palette palette = chrome_palette();
    const ui::kit::ModalScope modal(ui_, "password_prompt", ui::tr("Password required"), open);
    // Labels wrap at the window's edge, so the body's width is set by a spacer.
    ImGui::Dummy(ImVec2(400, 0));
    const ImVec2 icon_at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(22, 22));
    ui::kit::paint_icon(ui_, icon_at, ImVec2(icon_at.x + 22, icon_at.y + 22), "lock", 22, palette.icon);
    ImGui::SameLine();
    // The toolkit's font stays while the semibold one is not ready yet (it is on the next frame).
    ImFont* heading = ui::theme::semibold_font(ui_.context(), 17);
    if (heading != nullptr) ImGui::PushFont(heading);
    ui::kit::label(ui_, ui::tr("Password required"));
    if (heading != nullptr) ImGui::PopFont();
    ImGui::Dummy(ImVec2(0, 6));
    // Wrapped to the body's width: a long file name would otherwise widen the window past the
    // entry and the buttons, which end at the body's edge.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 400);
    ui::kit::label(ui_, ui::fill_placeholders(ui::tr("\u201c{name}\u201d is protected. Enter a password to open it."),
                                              {{"name", prompt.name}}));
    ImGui::PopTextWrapPos();
    ImGui::Dummy(ImVec2(0, 8));
    ui::kit::TextFieldOptions field;
    field.hint = std::string(ui::tr("Password"));
    field.password = true;
    // Focus is asked for whenever the entry has lost it, but not while it has it (asking again
    // would select the typed text), nor while a pointer button is held (the press on a button
    // would be taken from it), nor while another modal window stands in front of the prompt
    // (its fields would lose what is typed into them).
    field.request_focus = !prompt.field_active && !ImGui::IsAnyMouseDown() && modal.topmost();
    field.width = 400;
    const ui::kit::Response entry = ui::kit::text_field(ui_, ui::tr("Password"), prompt.password, field);
    prompt.field_active = entry.has_focus;
    if ((entry.has_focus || entry.drag_stopped) && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false)) {
      submit = true;
    }
    if (prompt.error) {
      ImGui::Dummy(ImVec2(0, 4));
      ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(209, 59, 59, 255));
      ui::kit::label(ui_, ui::tr(*prompt.error));
      ImGui::PopStyleColor();
    }
    ImGui::Dummy(ImVec2(0, 12));
    const std::string open_label(ui::tr("Open"));
    const std::string cancel_label(ui::tr("Cancel"));
    const ui::kit::RowButton buttons[] = {{open_label, true}, {cancel_label}};
    const int clicked = ui::kit::dialog_end_row(ui_, buttons, 400, palette);
    if (clicked == 0) submit = true;
    if (clicked == 1) cancel = true;
    settle(ui_);
  }
  if (submit) {
    submit_open_password(std::string(prompt.password));
  } else if (cancel || !open) {
    submit_open_password(std::nullopt);
  }
}

}  // namespace quirelet::gui
