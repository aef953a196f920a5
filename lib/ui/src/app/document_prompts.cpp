// The two modal windows of the documents area: the open-password prompt and the
// create-from-images dialog. Each takes its state out of the App when it is decided.
#include <imgui.h>
#include <imgui_internal.h>

#include <utility>

#include "app/app.hpp"
#include "quirelet/ui/kit/button_row.hpp"
#include "quirelet/ui/kit/icons.hpp"
#include "quirelet/ui/kit/option_fields.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

// A dialog that sizes itself to its content settles over its first frames; the window draws
// only on input, so those frames are asked for.
void settle(ui::kit::Ui& ui) {
  const ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->Appearing || window->AutoFitFramesX > 0 || window->AutoFitFramesY > 0) ui.context().request_repaint();
}

}  // namespace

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
    ImFont* heading = ui_.context().font(ui::kSemiboldFamily, 17);
    if (heading != nullptr) ImGui::PushFont(heading);
    ui::kit::label(ui_, ui::tr("Password required"));
    if (heading != nullptr) ImGui::PopFont();
    ImGui::Dummy(ImVec2(0, 6));
    ui::kit::label(ui_, ui::fill_placeholders(ui::tr("\u201c{name}\u201d is protected. Enter a password to open it."),
                                              {{"name", prompt.name}}));
    ImGui::Dummy(ImVec2(0, 8));
    ui::kit::TextFieldOptions field;
    field.hint = std::string(ui::tr("Password"));
    field.password = true;
    field.request_focus = std::exchange(prompt.focus_field, false);
    field.width = 400;
    const ui::kit::Response entry = ui::kit::text_field(ui_, ui::tr("Password"), prompt.password, field);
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
    const int clicked = ui::kit::button_row(ui_, buttons, 400, palette);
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

void App::draw_create_images_dialog() {
  if (!files_.pending_images) return;
  PendingImages& pending = *files_.pending_images;
  bool open = true;
  bool create = false;
  {
    const ui::kit::ModalScope modal(ui_, "create_images", ui::tr("Create PDF from images"), open);
    ImGui::Dummy(ImVec2(520, 0));
    ui::kit::label(ui_, ui::fill_placeholders(ui::tr("Selected image files: {count}"),
                                              {{"count", std::to_string(pending.files.size())}}));
    ImGui::Dummy(ImVec2(0, 8));
    ui::kit::radio_button(ui_, ui::tr("Use image resolution"), pending.resolution,
                          static_cast<int>(ImageResolution::OwnResolution));
    ui::kit::label(ui_, ui::tr("Use each image's embedded DPI; use 72 DPI when it is absent."));
    ui::kit::radio_button(ui_, ui::tr("Use 72 DPI (one point per pixel)"), pending.resolution,
                          static_cast<int>(ImageResolution::SeventyTwo));
    ui::kit::radio_button(ui_, ui::tr("Use custom DPI"), pending.resolution, static_cast<int>(ImageResolution::Custom));
    ui::kit::NumberFieldOptions dpi;
    dpi.min = 1;
    dpi.max = 1200;
    dpi.suffix = " DPI";
    dpi.enabled = pending.resolution == static_cast<int>(ImageResolution::Custom);
    dpi.width = 160;
    ui::kit::number_field(ui_, ui::tr("Custom DPI"), pending.custom_dpi, dpi);
    ui::kit::label(ui_, ui::tr("DPI sets the printed page size without resampling the image."));
    ImGui::Dummy(ImVec2(0, 12));
    const std::string create_label(ui::tr("Create"));
    const std::string cancel_label(ui::tr("Cancel"));
    const ui::kit::RowButton buttons[] = {{create_label, true}, {cancel_label}};
    const int clicked = ui::kit::button_row(ui_, buttons, 520, chrome_palette());
    if (clicked == 0) create = true;
    if (clicked == 1) open = false;
    settle(ui_);
  }
  if (create) {
    const std::optional<double> chosen = chosen_image_dpi(pending);
    std::vector<engine::ImageFile> files = std::move(pending.files);
    files_.pending_images.reset();
    create_pdf_from_images(std::move(files), chosen);
  } else if (!open) {
    files_.pending_images.reset();
  }
}

}  // namespace quirelet::gui
