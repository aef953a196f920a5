// The signature pad: a signature or initials typed, drawn with the pointer or taken from a
// picture, saved with the settings and made the Fill & Sign tool's value.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "comments/comments_text.hpp"
#include "quirelet/engine/signature_images.hpp"
#include "quirelet/ui/kit/button_row.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"
#include "signing/fill_sign_area.hpp"
#include "signing/signing_widgets.hpp"

namespace quirelet::gui {
namespace {

// Every mode shows its pad at this size; a drawing's unit is the pad's width.
constexpr float kPadWidth = 460;
constexpr float kPadHeight = 150;
// Samples closer than this (pad units, |dx| + |dy|) to the stroke's last point are dropped.
constexpr float kMinStep = 0.002F;

// A picture file within the signature limits, decoded.
std::expected<ui::SignatureImage, engine::SignatureImageError> read_signature_picture(const std::string& path) {
  auto image = engine::read_signature_image_file(path);
  if (!image) return std::unexpected(image.error());
  return ui::SignatureImage{image->png, image->rgba, image->width, image->height};
}

// The pad's picture: its whole width in points is one pad unit, y upwards from the bottom.
ui::SignaturePoint pad_point(const ui::kit::Bounds& pad, ImVec2 at) {
  const double width = std::max(pad.x1 - pad.x0, 1.0);
  const double x = std::clamp<double>(at.x, pad.x0, pad.x1);
  const double y = std::clamp<double>(at.y, pad.y0, pad.y1);
  return {static_cast<float>((x - pad.x0) / width), static_cast<float>((pad.y1 - y) / width)};
}

ImVec2 screen_point(const ui::kit::Bounds& pad, const ui::SignaturePoint& p) {
  const double width = pad.x1 - pad.x0;
  return {static_cast<float>(pad.x0 + p[0] * width), static_cast<float>(pad.y1 - p[1] * width)};
}

// The white pad with its rounded border; gives its corners.
std::pair<ImVec2, ImVec2> paint_pad(ImVec2 min, const ui::Palette& palette) {
  const ImVec2 max(min.x + kPadWidth, min.y + kPadHeight);
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddRectFilled(min, max, IM_COL32_WHITE, 6);
  list->AddRect(min, max, ui::kit::color(palette.border), 6, 0, 1);
  return {min, max};
}

// A pad that takes no input, its space kept in the layout.
std::pair<ImVec2, ImVec2> preview_pad(const ui::Palette& palette) {
  const auto corners = paint_pad(ImGui::GetCursorScreenPos(), palette);
  ImGui::Dummy({kPadWidth, kPadHeight});
  return corners;
}

// A press on a mode button counts at once, not only on release: the dialog re-centres when its
// height changes with the mode, which can move the button away from under the pointer between
// the two.
bool chosen(const ui::kit::Response& button) {
  return button.clicked || (button.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left));
}

// "Apply" (primary, while the signature can be used) and "Cancel", from the right edge of
// `width`; gives 0 for Apply, 1 for Cancel, -1 for neither.
int signature_dialog_buttons(ui::kit::Ui& ui, bool usable, float width, const ui::Palette& palette) {
  const std::string apply(ui::tr("Apply"));
  const std::string cancel(ui::tr("Cancel"));
  const ui::kit::RowButton row[] = {{.label = apply, .primary = true, .enabled = usable}, {.label = cancel}};
  return ui::kit::button_row(ui, row, width, palette);
}

}  // namespace

// The row that chooses how the signature is made; the current mode's button is the primary one.
void signature_pad_mode_buttons(ui::kit::Ui& ui, SignaturePad& pad, const ui::Palette& palette) {
  const bool image = pad.use_image;
  if (chosen(ui::kit::text_pill_button(ui, ui::tr_ctx(ui::current_language(), "signature pad", "Type"),
                                       !image && !pad.draw, palette))) {
    pad.draw = false;
    pad.use_image = false;
  }
  ImGui::SameLine();
  if (chosen(ui::kit::text_pill_button(ui, ui::tr("Draw"), !image && pad.draw, palette))) {
    pad.draw = true;
    pad.use_image = false;
  }
  ImGui::SameLine();
  if (chosen(ui::kit::text_pill_button(ui, ui::tr("Image"), image, palette))) pad.use_image = true;
}

void FillSignArea::draw_pad_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  if (!state_.pad) {
    outcome.close = true;
    return;
  }
  SignaturePad& pad = *state_.pad;
  ui::kit::Ui& ui = app_.ui();
  const std::string what(ui::tr(pad.initials ? "initials" : "signature"));
  {
    const FontScope heading(ui, ui::kSemiboldFamily, 18);
    ui::kit::label(ui,
                   ui::fill_placeholders(ui::tr(pad.changing ? "Change {what}" : "Create {what}"), {{"what", what}}));
  }
  signature_pad_mode_buttons(ui, pad, palette);
  ImGui::Dummy({0, 6});
  if (pad.use_image) {
    draw_pad_image(pad, palette);
  } else if (!pad.draw) {
    draw_pad_typed(pad, what, palette);
  } else {
    draw_pad_drawing(pad, what, palette);
  }
  ImGui::Dummy({0, 10});
  const float row_start = ImGui::GetCursorScreenPos().x;
  if (ui::kit::text_pill_button(ui, ui::tr("Clear"), false, palette).clicked) {
    pad.strokes.clear();
    pad.typed.clear();
    pad.image.reset();
    pad.drawing = false;
  }
  ImGui::SameLine();
  const float left = ImGui::GetCursorScreenPos().x;
  const bool usable = pad.can_apply();
  const int clicked = signature_dialog_buttons(ui, usable, width - (left - row_start), palette);
  if (clicked == 0 && usable) {
    save_pad();
    app_.set_status({});
    outcome.close = true;
  } else if (clicked == 1) {
    outcome.close = true;
  }
  if (outcome.close) state_.pad.reset();
}

void FillSignArea::draw_pad_typed(SignaturePad& pad, std::string_view what, const ui::Palette& palette) {
  ui::kit::Ui& ui = app_.ui();
  muted_text(ui, ui::fill_placeholders(ui::tr("Type your {what}."), {{"what", std::string(what)}}), palette);
  ui::kit::TextFieldOptions options;
  options.hint = std::string(ui::tr(pad.initials ? "Initials" : "Your name"));
  options.width = kPadWidth;
  (void)ui::kit::text_field(ui, ui::tr(pad.initials ? "Initials" : "Name"), pad.typed, options);
  const auto [min, max] = preview_pad(palette);
  // Twice the pad's size, so the script stays sharp on the pad.
  const TypedSize size{static_cast<std::uint32_t>(2 * kPadWidth), static_cast<std::uint32_t>(2 * kPadHeight)};
  if (void* texture = signature_image_texture(state_.pad_preview, ui::SignatureMarkKind::Typed{pad.typed}, size)) {
    ImGui::GetWindowDrawList()->AddImage(texture, {min.x + 4, min.y + 4}, {max.x - 4, max.y - 4});
  }
}

void FillSignArea::draw_pad_drawing(SignaturePad& pad, std::string_view what, const ui::Palette& palette) {
  ui::kit::Ui& ui = app_.ui();
  muted_text(ui, ui::fill_placeholders(ui::tr("Draw your {what} below."), {{"what", std::string(what)}}), palette);
  const ui::kit::Response area = ui::kit::custom_widget(ui, {.id = "signature_pad",
                                                             .size = {kPadWidth, kPadHeight},
                                                             .role = ui::kit::Role::Button,
                                                             .label = ui::tr("Signature pad")});
  const ImGuiIO& io = ImGui::GetIO();
  if (!pad.drawing && (area.drag_started || (area.hovered && io.MouseClicked[0]))) {
    pad.strokes.push_back(ui::SignatureStroke{pad_point(area.rect, io.MouseClickedPos[0])});
    pad.drawing = true;
  }
  if (pad.drawing && !io.MouseDown[0]) pad.drawing = false;
  if (pad.drawing && !pad.strokes.empty() && ImGui::IsMousePosValid()) {
    // Outside the pad the pen runs along its edge.
    const ui::SignaturePoint p = pad_point(area.rect, io.MousePos);
    ui::SignatureStroke& stroke = pad.strokes.back();
    if (stroke.empty() || std::abs(p[0] - stroke.back()[0]) + std::abs(p[1] - stroke.back()[1]) > kMinStep) {
      stroke.push_back(p);
    }
  }
  const auto [min, max] = paint_pad({static_cast<float>(area.rect.x0), static_cast<float>(area.rect.y0)}, palette);
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddLine({min.x + 24, max.y - 34}, {max.x - 24, max.y - 34}, ui::kit::color(palette.separator), 1);
  for (const ui::SignatureStroke& stroke : pad.strokes) {
    std::vector<ImVec2> points;
    points.reserve(stroke.size());
    for (const auto& p : stroke) points.push_back(screen_point(area.rect, p));
    list->AddPolyline(points.data(), static_cast<int>(points.size()), IM_COL32_BLACK, 0, 2);
  }
}

void FillSignArea::import_pad_image(SignaturePad& pad, const std::string& path) {
  auto image = read_signature_picture(path);
  if (image) {
    pad.image = std::move(*image);
    app_.set_status({});
    return;
  }
  // Only the notice's frame is in the user's language; why the picture was refused is the
  // decoder's own sentence, as the system's and the decoder's words after it are.
  app_.set_status(
      ui::fill_placeholders(ui::tr("Couldn't import the signature image: {e}"), {{"e", image.error().describe()}}));
}

void FillSignArea::choose_signature_image(bool initials) {
  // The chooser keeps the system's own title, as every open dialog does.
  platform::FileDialogSpec request;
  request.filters = {{std::string(ui::tr("Image")), {"png", "jpg", "jpeg"}}};
  const std::uint64_t generation = app_.dialog_generation();
  // An answer for a pad that has since closed, or been opened again, is dropped.
  app_.request_file_dialog(platform::FileDialogKind::OpenFile, std::move(request), {},
                           [this, generation, initials](App&, const std::vector<std::string>& paths) {
                             signature_image_answer(generation, initials, paths);
                           });
}

void FillSignArea::signature_image_answer(std::uint64_t generation, bool initials,
                                          const std::vector<std::string>& paths) {
  if (paths.empty() || !state_.pad || state_.pad->initials != initials || app_.dialog_generation() != generation ||
      !app_.dialog_is_open(ModalDialog::Kind::Signature)) {
    return;
  }
  state_.pad->picked_path = paths.front();
}

void FillSignArea::draw_pad_image(SignaturePad& pad, const ui::Palette& palette) {
  ui::kit::Ui& ui = app_.ui();
  if (auto path = std::exchange(pad.picked_path, std::nullopt)) import_pad_image(pad, *path);
  muted_text(ui, ui::tr("Choose a PNG or JPEG image (up to 4 MiB). Transparency is preserved."), palette);
  if (ui::kit::pill_button(ui, "folder", ui::tr("Browse\u2026"), false, palette).clicked) {
    choose_signature_image(pad.initials);
  }
  const auto [min, max] = preview_pad(palette);
  if (!pad.image) return;
  const ui::SignatureImage& image = *pad.image;
  void* texture = signature_image_texture(state_.pad_preview, ui::SignatureMarkKind::Image{image});
  if (texture == nullptr || image.width == 0 || image.height == 0) return;
  // Filled in one direction, small pictures enlarged.
  const float room_w = max.x - min.x - 16, room_h = max.y - min.y - 16;
  const float scale = std::min(room_w / static_cast<float>(image.width), room_h / static_cast<float>(image.height));
  const float w = static_cast<float>(image.width) * scale, h = static_cast<float>(image.height) * scale;
  const ImVec2 at((min.x + max.x - w) / 2, (min.y + max.y - h) / 2);
  ImGui::GetWindowDrawList()->AddImage(texture, at, {at.x + w, at.y + h});
}

void FillSignArea::save_pad() {
  if (!state_.pad) return;
  const bool initials = state_.pad->initials;
  auto source = build_saved_signature(*state_.pad);
  if (!source) return;
  app_.save_signature_mark(initials, std::move(*source));
  const FillSignTool tool = initials ? FillSignTool::Initials : FillSignTool::Signature;
  if (app_.active_tab() != nullptr)
    app_.set_active_tool({ToolFamily::FillSign, static_cast<std::uint8_t>(tool)}, std::string(fill_sign_tool_id(tool)));
}

}  // namespace quirelet::gui
