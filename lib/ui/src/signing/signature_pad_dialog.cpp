// The signature pad: a signature or initials typed, drawn with the pointer or taken from a
// picture, saved with the settings and made the Fill & Sign tool's value.
#include <imgui.h>

#include "quirelet/engine/signature_images.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "signing/fill_sign_area.hpp"

namespace quirelet::gui {
namespace {

constexpr float kPadHeight = 160;

// A picture file within the signature limits, decoded; the error says what is wrong with it.
std::expected<ui::SignatureImage, std::string> read_signature_picture(const std::string& path) {
  const auto bytes = read_file_bytes(path, engine::kMaxSignatureFileBytes + 1);
  if (!bytes) return std::unexpected("Couldn't read the image: " + bytes.error());
  if (bytes->size() > engine::kMaxSignatureFileBytes) {
    return std::unexpected(engine::SignatureImageError{engine::SignatureImageError::TooLarge{}}.describe());
  }
  auto image = engine::load_signature_image(*bytes);
  if (!image) return std::unexpected(image.error().describe());
  return ui::SignatureImage{image->png, image->rgba, image->width, image->height};
}

// The pad's picture: its whole width in points is one pad unit, y upwards from the bottom.
ui::SignaturePoint pad_point(const ui::kit::Bounds& pad, ImVec2 at) {
  const double width = std::max(pad.x1 - pad.x0, 1.0);
  return {static_cast<float>((at.x - pad.x0) / width), static_cast<float>((pad.y1 - at.y) / width)};
}

ImVec2 screen_point(const ui::kit::Bounds& pad, const ui::SignaturePoint& p) {
  const double width = pad.x1 - pad.x0;
  return {static_cast<float>(pad.x0 + p[0] * width), static_cast<float>(pad.y1 - p[1] * width)};
}

ui::kit::TextFieldOptions pad_name_options(float width) {
  ui::kit::TextFieldOptions options;
  options.hint = std::string(ui::tr("Type your name"));
  options.width = width;
  return options;
}

}  // namespace

// The row that chooses how the signature is made; the pad keeps the mode and the image flag.
void signature_pad_mode_buttons(ui::kit::Ui& ui, std::uint8_t& input_mode, bool& image_flag) {
  if (ui::kit::selectable_label(ui, !image_flag && input_mode == 0,
                                ui::tr_ctx(ui::current_language(), "signature pad", "Type"))
          .clicked) {
    input_mode = 0;
    image_flag = false;
  }
  ImGui::SameLine();
  if (ui::kit::selectable_label(ui, !image_flag && input_mode == 1, ui::tr("Draw")).clicked) {
    input_mode = 1;
    image_flag = false;
  }
  ImGui::SameLine();
  if (ui::kit::selectable_label(ui, image_flag, ui::tr("Image")).clicked) image_flag = true;
}

void FillSignArea::draw_pad_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  if (!state_.pad) {
    outcome.close = true;
    return;
  }
  SignaturePad& pad = *state_.pad;
  ui::kit::label(app_.ui(), ui::tr(pad.record.initials ? "Your initials" : "Your signature"));
  signature_pad_mode_buttons(app_.ui(), pad.input_mode, pad.image_flag);
  pad.record.has_image = pad.image_flag;
  pad.record.drawn = !pad.image_flag && pad.input_mode == 1;
  ImGui::Separator();
  if (pad.image_flag) {
    draw_pad_image(pad);
  } else if (pad.input_mode == 0) {
    (void)ui::kit::text_field(app_.ui(), ui::tr(pad.record.initials ? "Initials" : "Name"), pad.record.text,
                              pad_name_options(width));
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float height = width * 104 / 480;
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilled(at, {at.x + width, at.y + height}, IM_COL32_WHITE, 4);
    list->AddRect(at, {at.x + width, at.y + height}, ui::kit::color(palette.border), 4);
    if (void* texture = signature_texture(state_.pad_preview, ui::TypedMark{pad.record.text})) {
      list->AddImage(texture, at, {at.x + width, at.y + height});
    }
    ImGui::Dummy({width, height});
  } else {
    const ui::kit::Response area = ui::kit::custom_widget(app_.ui(), {.id = "signature_pad",
                                                                      .size = {width, kPadHeight},
                                                                      .role = ui::kit::Role::Button,
                                                                      .label = ui::tr("Signature pad")});
    const ImGuiIO& io = ImGui::GetIO();
    const ImVec2 pointer = io.MousePos;
    const bool inside = pointer.x >= area.rect.x0 && pointer.x <= area.rect.x1 && pointer.y >= area.rect.y0 &&
                        pointer.y <= area.rect.y1;
    if (!pad.stroke && (area.drag_started || (area.hovered && io.MouseClicked[0]))) {
      pad.stroke = ui::SignatureStroke{pad_point(area.rect, io.MouseClickedPos[0])};
    }
    if (pad.stroke && io.MouseDown[0] && inside) {
      const ui::SignaturePoint p = pad_point(area.rect, pointer);
      if (pad.stroke->empty() || pad.stroke->back() != p) pad.stroke->push_back(p);
    }
    if (pad.stroke && !io.MouseDown[0]) pad.record.strokes.push_back(*std::exchange(pad.stroke, std::nullopt));
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 min(static_cast<float>(area.rect.x0), static_cast<float>(area.rect.y0));
    const ImVec2 max(static_cast<float>(area.rect.x1), static_cast<float>(area.rect.y1));
    list->AddRectFilled(min, max, IM_COL32_WHITE, 4);
    list->AddRect(min, max, ui::kit::color(palette.border), 4);
    const float base = max.y - 28;
    list->AddLine({min.x + 16, base}, {max.x - 16, base}, ui::kit::color(palette.separator));
    const auto draw_stroke = [&](const ui::SignatureStroke& stroke) {
      std::vector<ImVec2> points;
      for (const auto& p : stroke) points.push_back(screen_point(area.rect, p));
      if (points.size() == 1) list->AddCircleFilled(points[0], 1.5F, IM_COL32_BLACK);
      list->AddPolyline(points.data(), static_cast<int>(points.size()), IM_COL32_BLACK, 0, 2);
    };
    for (const auto& stroke : pad.record.strokes) draw_stroke(stroke);
    if (pad.stroke) draw_stroke(*pad.stroke);
    if (ui::kit::button(app_.ui(), ui::tr("Clear")).clicked) {
      pad.record.strokes.clear();
      pad.stroke.reset();
    }
  }
  ImGui::Separator();
  const bool usable = pad.record.can_apply();
  if (ui::kit::button(app_.ui(), ui::tr("Cancel")).clicked) outcome.close = true;
  ImGui::SameLine();
  if (ui::kit::button(app_.ui(), ui::tr("Apply"), {usable, {}}).clicked && usable) {
    save_pad();
    outcome.close = true;
  }
  if (outcome.close) state_.pad.reset();
}

void FillSignArea::draw_pad_image(SignaturePad& pad) {
  if (auto path = std::exchange(pad.picked_path, std::nullopt)) {
    auto image = read_signature_picture(*path);
    if (image) {
      pad.record.image = std::move(*image);
      pad.image_error.reset();
    } else {
      pad.image_error = image.error();
    }
  }
  ui::kit::label(app_.ui(), ui::tr("Choose a PNG or JPEG image (up to 4 MiB). Transparency is preserved."));
  if (ui::kit::button(app_.ui(), ui::tr("Choose image\u2026")).clicked) {
    platform::FileDialogRequest request;
    request.title = std::string(ui::tr("Choose a signature image"));
    request.filters = {{"PNG or JPEG", {"png", "jpg", "jpeg"}}};
    app_.request_file_dialog(platform::FileDialogKind::OpenFile, std::move(request), {},
                             [this](App&, std::vector<std::string> paths) {
                               if (state_.pad && !paths.empty()) state_.pad->picked_path = paths.front();
                             });
  }
  if (pad.image_error) ui::kit::label(app_.ui(), *pad.image_error);
  if (pad.record.image) {
    const ui::SignatureImage& image = *pad.record.image;
    if (void* texture = signature_texture(state_.pad_preview, ui::ImageMark{image})) {
      const float scale = std::min(240.0F / static_cast<float>(image.width), 80.0F / static_cast<float>(image.height));
      ImGui::Image(texture, {static_cast<float>(image.width) * scale, static_cast<float>(image.height) * scale});
    }
  }
}

void FillSignArea::save_pad() {
  if (!state_.pad) return;
  const bool initials = state_.pad->record.initials;
  auto source = state_.pad->record.source();
  if (!source) return;
  app_.save_signature_mark(initials, std::move(*source));
  const FillSignTool tool = initials ? FillSignTool::Initials : FillSignTool::Signature;
  if (app_.active_tab() != nullptr)
    app_.set_page_tool({ToolFamily::FillSign, static_cast<std::uint8_t>(tool)}, std::string(fill_sign_tool_id(tool)));
}

}  // namespace quirelet::gui
