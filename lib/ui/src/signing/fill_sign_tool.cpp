// Fill & Sign on the pages: choosing the tools, a click that places a mark, date or signature
// through the edit dispatcher, the saved picture previewed under the pointer, and the text field
// a Fill & Sign text is typed into.
#include <imgui.h>

#include <cstring>

#include "app/app.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/engine/date_settings.hpp"
#include "quirelet/engine/signature_images.hpp"
#include "quirelet/ui/kit/area_button.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/shell/cursor.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "signing/typed_signature_image.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;

std::vector<std::uint32_t> rgba_words(const ui::SignatureImage& image) {
  std::vector<std::uint32_t> words(std::size_t{image.width} * image.height, 0);
  std::memcpy(words.data(), image.rgba.data(), std::min(words.size() * 4, image.rgba.size()));
  return words;
}

std::string_view source_kind(const std::optional<SignatureSource>& source) {
  if (!source) return "none";
  if (std::holds_alternative<ui::DrawnMark>(*source)) return "drawn";
  if (std::holds_alternative<ui::TypedMark>(*source)) return "typed";
  return "image";
}

const ui::SignatureImage* saved_picture(const std::optional<SignatureSource>& source) {
  if (!source) return nullptr;
  const auto* image = std::get_if<ui::ImageMark>(&*source);
  return image == nullptr ? nullptr : &image->image;
}

ui::kit::TextFieldOptions fill_text_options(bool focus, float width) {
  ui::kit::TextFieldOptions options;
  options.hint = std::string(ui::tr("Type text"));
  options.request_focus = focus;
  options.width = width;
  return options;
}

}  // namespace

void* App::signature_texture(SignaturePreview& slot, const SignatureSource& source) {
  if (!slot.made_from || !same_source(*slot.made_from, source) || !slot.texture) {
    slot.texture.reset();
    if (const auto* image = std::get_if<ui::ImageMark>(&source)) {
      if (image->image.width > 0 && image->image.height > 0) {
        slot.texture.emplace(rgba_words(image->image), image->image.width, image->image.height);
      }
    } else if (const auto* typed = std::get_if<ui::TypedMark>(&source)) {
      slot.texture.emplace(render_typed_signature(typed->text, 480, 104), 480, 104);
    }
    slot.made_from = source;
  }
  return slot.texture ? slot.texture->handle() : nullptr;
}

void App::open_signature_pad(bool initials, bool change) {
  const std::optional<SignatureSource>& saved = initials ? home_.settings.initials : home_.settings.signature;
  SignaturePad pad;
  pad.record = change && saved ? signature_record(*saved, initials) : typed_signature(initials, home_.settings.author);
  pad.input_mode = pad.record.drawn ? 1 : 0;
  pad.image_flag = pad.record.has_image;
  fill_sign_.pad = std::move(pad);
  dialogs_.open = ModalDialog::of(ModalDialog::Kind::Signature);
}

bool App::run_fill_sign_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  if (const auto tool = fill_sign_tool_from_id(id)) {
    set_page_tool({ToolFamily::FillSign, static_cast<std::uint8_t>(*tool)}, std::string(id));
    const bool initials = *tool == FillSignTool::Initials;
    if ((*tool == FillSignTool::Signature && !home_.settings.signature) || (initials && !home_.settings.initials)) {
      open_signature_pad(initials, false);
    }
    return true;
  }
  if (id == "sign.fill.signature.change" || id == "sign.fill.initials.change") {
    open_signature_pad(id.starts_with("sign.fill.initials"), true);
  } else if (id == "sign.fill.signature.remove") {
    home_.settings.signature.reset();
  } else if (id == "sign.fill.initials.remove") {
    home_.settings.initials.reset();
  } else {
    return false;
  }
  return true;
}

bool App::fill_sign_allowed() const {
  return enablement_allowed(engine::EnablementClass::Commenting, active_document());
}

std::optional<std::array<annot::Point, 4>> App::picture_corners_at(const PageToolFrame& frame, const DrawnPage& page,
                                                                   annot::Point at) const {
  const bool initials = page_tool_.kind == static_cast<std::uint8_t>(FillSignTool::Initials);
  if (page_tool_.kind != static_cast<std::uint8_t>(FillSignTool::Signature) && !initials) return std::nullopt;
  const ui::SignatureImage* image = saved_picture(initials ? home_.settings.initials : home_.settings.signature);
  if (image == nullptr) return std::nullopt;
  return image_signature_corners(image->width, image->height, at, frame.info(page.first).rotation, initials);
}

bool App::run_fill_sign_tool(const PageToolFrame& frame) {
  fill_sign_.preview_rect.reset();
  const ImGuiIO& io = ImGui::GetIO();
  if (!frame.hovered || !ImGui::IsMousePosValid() || !fill_sign_allowed()) return true;
  const DrawnPage* page = frame.page_at(io.MousePos.x, io.MousePos.y);
  if (page == nullptr || page->first >= frame.session.inspection.pages.size()) return true;
  const auto mapped = frame.to_page(*page, io.MousePos.x, io.MousePos.y);
  const annot::Point at{mapped[0], mapped[1]};
  const auto tool = static_cast<FillSignTool>(page_tool_.kind);

  if (const auto corners = picture_corners_at(frame, *page, at)) {
    const bool initials = tool == FillSignTool::Initials;
    const auto& saved = initials ? home_.settings.initials : home_.settings.signature;
    std::array<ImVec2, 4> on_screen;
    for (std::size_t i = 0; i < 4; ++i) on_screen[i] = frame.to_view(*page, (*corners)[i].x, (*corners)[i].y);
    if (void* texture = signature_texture(fill_sign_.cursor_image, *saved)) {
      frame.list.AddImageQuad(texture, on_screen[0], on_screen[1], on_screen[2], on_screen[3], {0, 0}, {1, 0}, {1, 1},
                              {0, 1});
    }
    ViewRect bounds{on_screen[0].x, on_screen[0].y, on_screen[0].x, on_screen[0].y};
    for (const ImVec2& p : on_screen) {
      bounds = {std::min(bounds.x0, p.x), std::min(bounds.y0, p.y), std::max(bounds.x1, p.x), std::max(bounds.y1, p.y)};
    }
    fill_sign_.preview_rect = bounds;
    ImGui::SetMouseCursor(ImGuiMouseCursor_None);
  } else {
    ui_.context().set_cursor(tool == FillSignTool::Text ? ui::shell::CursorShape::Text
                                                        : ui::shell::CursorShape::Crosshair);
  }
  if (!ImGui::IsMouseClicked(ImGuiMouseButton_Left)) return true;

  const std::string& author = home_.settings.author;
  const DocumentTab& tab = frame.tab;
  switch (tool) {
    case FillSignTool::Text:
      // A click elsewhere leaves the open text, which is placed; the field moves to the click.
      commit_fill_sign_text();
      fill_sign_.text_entry =
          FillTextEntry{tab.document_id, page->first, {at.x, at.y + 6}, {}, true, false, ++fill_sign_.text_serial};
      break;
    case FillSignTool::Check:
    case FillSignTool::Cross:
    case FillSignTool::Dot:
    case FillSignTool::Line:
      (void)apply_edit(mark_operation(page->first, at, static_cast<std::uint8_t>(tool) - 1, author));
      break;
    case FillSignTool::Date: {
      const auto today = engine::fill_sign_today_text(engine_, std::nullopt, sample_date_language());
      if (today) {
        (void)apply_edit(new_text_box_operation(page->first, {at.x, at.y + 6}, *today, author));
      } else {
        set_status(today.error());
      }
      break;
    }
    case FillSignTool::Signature:
    case FillSignTool::Initials: {
      const bool initials = tool == FillSignTool::Initials;
      const auto& saved = initials ? home_.settings.initials : home_.settings.signature;
      if (!saved) {
        open_signature_pad(initials, false);
        break;
      }
      const auto operation =
          place_signature_operation(page->first, frame.info(page->first), at, *saved, initials, author);
      if (operation && apply_edit(*operation)) fill_sign_.last_signed_page = std::pair{tab.document_id, page->first};
      break;
    }
  }
  return true;
}

void App::draw_fill_sign_text_entry() {
  // The pad's record lives only while its dialog is open (Escape or the backdrop close it too).
  if (fill_sign_.pad && dialogs_.open != ModalDialog::of(ModalDialog::Kind::Signature)) fill_sign_.pad.reset();
  if (!fill_sign_.text_entry) return;
  FillTextEntry& entry = *fill_sign_.text_entry;
  const DocumentTab* tab = active_tab();
  const engine::DocumentSession* session = engine_.find(entry.document_id);
  if (session == nullptr) {
    fill_sign_.text_entry.reset();
    return;
  }
  // Another tab in front keeps the text open and undrawn.
  if (tab == nullptr || tab->document_id != entry.document_id || entry.page >= session->inspection.pages.size()) return;
  const auto laid =
      std::ranges::find_if(tab->view.laid_out, [&](const LaidOutPage& p) { return p.page == entry.page; });
  if (laid == tab->view.laid_out.end()) return;
  const render::PageInfo& info = session->inspection.pages[entry.page];
  const PagePlacement placement{laid->rect, {info.width, info.height}, tab->view.view_rotation};
  const ImVec2 corner = page_point_to_view(placement, info, entry.point.x, entry.point.y);
  const float zoom = laid->rect.width() / std::max(info.width * kPointsPerPdfPoint, 1.0F);
  const FillTextFieldSize size = fill_text_field_size(entry.text.size(), zoom);

  bool done = false;
  bool discard = false;
  ui::kit::Response field;
  {
    const std::string area = "fill-text" + std::to_string(entry.document_id);
    const ui::kit::AreaScope scope(ui_, area.c_str(), corner, ui::kit::Layer::Foreground);
    const ui::kit::StyleColorGuard text(ImGuiCol_Text, IM_COL32(0, 0, 0, 255));
    const ui::kit::StyleColorGuard fill(ImGuiCol_FrameBg, IM_COL32(230, 230, 230, 230));
    const ui::kit::StyleVarGuard padding(ImGuiStyleVar_FramePadding, ImVec2(2, 2));
    const ui::kit::StyleVarGuard round(ImGuiStyleVar_FrameRounding, 6.0F);
    const ui::kit::StyleVarGuard border(ImGuiStyleVar_FrameBorderSize, 1.0F);
    ImGui::SetWindowFontScale(size.font_size / std::max(ImGui::GetFontSize(), 1.0F) * ImGui::GetIO().FontGlobalScale);
    // Each text gets a field of its own: the toolkit keeps the buffer of a field that is active.
    ImGui::PushID(static_cast<int>(entry.serial));
    field = ui::kit::text_field(ui_, "fill-text-edit", entry.text,
                                fill_text_options(std::exchange(entry.focus_request, false), size.width));
    ImGui::PopID();
    ImGui::SetWindowFontScale(1);
    ImGui::SameLine();
    done = ui::kit::named_button(ui_, "OK", "Done adding text").clicked;
    ImGui::SameLine();
    discard = ui::kit::named_button(ui_, "X", "Discard this text (Esc)").clicked;
  }
  if (discard || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
    fill_sign_.text_entry.reset();
    return;
  }
  const bool left = entry.had_focus && !field.has_focus;
  entry.had_focus = entry.had_focus || field.has_focus;
  if (done || left) commit_fill_sign_text();
}

void App::commit_fill_sign_text() {
  if (!fill_sign_.text_entry) return;
  const FillTextEntry entry = *std::exchange(fill_sign_.text_entry, std::nullopt);
  const std::string_view text = base::trim_unicode_white_space(entry.text);
  if (text.empty() || active_document() != entry.document_id) return;
  (void)apply_edit(new_text_box_operation(entry.page, entry.point, text, home_.settings.author));
}

nlohmann::json App::fill_sign_report() const {
  json entry = nullptr;
  if (const auto& e = fill_sign_.text_entry) {
    entry = {{"page", e->page + 1}, {"point", {e->point.x, e->point.y}}, {"text", e->text}};
  }
  json pad = nullptr;
  if (const auto& p = fill_sign_.pad) {
    std::size_t points = 0;
    for (const auto& stroke : p->record.strokes) points += stroke.size();
    pad = {{"initials", p->record.initials},
           {"mode", p->image_flag ? "image" : (p->input_mode == 1 ? "draw" : "type")},
           {"text", p->record.text},
           {"strokes", p->record.strokes.size()},
           {"points", points},
           {"image", p->record.image ? json({p->record.image->width, p->record.image->height}) : json(nullptr)},
           {"error", p->image_error ? json(*p->image_error) : json(nullptr)}};
  }
  json preview = nullptr;
  if (const auto& r = fill_sign_.preview_rect) preview = {r->x0, r->y0, r->x1, r->y1};
  json last = nullptr;
  if (const auto& l = fill_sign_.last_signed_page) last = l->second + 1;
  return {{"text_entry", std::move(entry)},
          {"pad", std::move(pad)},
          {"signature", source_kind(home_.settings.signature)},
          {"initials", source_kind(home_.settings.initials)},
          {"preview", std::move(preview)},
          {"last_signed_page", std::move(last)}};
}

}  // namespace quirelet::gui
