// The link dialog: where a link just drawn, or the chosen existing link, goes (a page of the
// document or a web address). OK applies the edit; an existing link can also be deleted here.
#include <imgui.h>

#include "app.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

// Runs once per frame while place_.dialog holds a form. The widgets write straight into that form,
// which keeps the entries from frame to frame; a pressed button is only noted in choice and acted
// on after the modal scope has ended.
void App::draw_link_dialog(const engine::DocumentSession& session) {
  if (!place_.dialog) return;
  LinkDialog& form = *place_.dialog;
  const ui::Palette palette = chrome_palette();
  // At least 1, so that the range 1 to page_count stays valid for a document without pages;
  // std::clamp is undefined when the upper bound lies below the lower. OK passes on the real
  // count, which can be 0.
  const std::uint64_t page_count = std::max<std::uint64_t>(session.inspection.pages.size(), 1);
  enum class Choice : std::uint8_t { None, Cancel, Ok, Delete } choice = Choice::None;
  bool open = true;
  {
    const bool existing = form.mode == LinkDialogMode::ExistingLink;
    const ui::kit::ModalScope modal(ui_, "link_dialog", ui::tr(existing ? "Link Properties" : "Create Link"), open);
    const ui::kit::StyleColorGuard field_fill(ImGuiCol_FrameBg, ui::kit::to_color(palette.field));
    const ui::kit::StyleColorGuard outline(ImGuiCol_Border, ui::kit::to_color(palette.border));
    const ui::kit::StyleVarGuard stroke(ImGuiStyleVar_FrameBorderSize, 1.0F);
    ui::kit::label(ui_, ui::tr("Link action"));
    if (ui::kit::radio_option(ui_, ui::tr("Go to a page view"), !form.web_action, palette).clicked) {
      form.web_action = false;
    }
    if (ui::kit::radio_option(ui_, ui::tr("Open a web page"), form.web_action, palette).clicked) {
      form.web_action = true;
    }
    if (form.web_action) {
      ui::kit::TextFieldOptions field;
      field.width = 320;
      (void)ui::kit::text_field(ui_, ui::tr("Web address"), form.web_address, field);
    } else {
      // Brings a stored target into range before the field shows it: with 5 pages, 9 becomes 5 and
      // 0 becomes 1.
      form.target_page = std::clamp<std::uint64_t>(form.target_page, 1, page_count);
      ui::kit::label(ui_, ui::tr("Target page:"));
      ImGui::SameLine();
      (void)ui::kit::number_field(ui_, ui::tr("Target page"), form.target_page, 1, page_count);
    }
    if (place_.dialog_error) ui::kit::label(ui_, *place_.dialog_error);
    if (ui::kit::pill_button(ui_, ui::tr("OK"), true, palette).clicked) choice = Choice::Ok;
    ImGui::SameLine();
    if (ui::kit::pill_button(ui_, ui::tr("Cancel"), false, palette).clicked) choice = Choice::Cancel;
    if (existing) {
      ImGui::SameLine(0, 24);
      if (ui::kit::pill_button(ui_, ui::tr("Delete link"), false, palette).clicked) choice = Choice::Delete;
    }
    // A button pressed in this frame takes precedence; only without one does closing the modal
    // count as Cancel.
    if (choice == Choice::None && modal.closed_by() != ui::kit::ModalClose::None) choice = Choice::Cancel;
  }
  switch (choice) {
    case Choice::None: return;
    case Choice::Cancel: break;
    case Choice::Ok: {
      auto edit = link_dialog_edit(form, session.inspection.pages.size());
      // A refused form stays open. The return skips the resets below, and the next frame shows the
      // reason above the buttons.
      if (!edit) {
        place_.dialog_error = edit.error();
        return;
      }
      (void)apply_edit(*edit);
      break;
    }
    case Choice::Delete:
      (void)apply_edit(engine::EditOperation::DeleteLink{form.page, form.link_index});
      place_.selected_link.reset();
      break;
  }
  // form refers into place_.dialog, so nothing may use it after this reset. The error goes too, or
  // the next dialog would open with it.
  place_.dialog.reset();
  place_.dialog_error.reset();
}

}  // namespace quirelet::gui
