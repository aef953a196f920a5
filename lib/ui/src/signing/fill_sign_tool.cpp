// Fill & Sign on the pages: choosing the tools, a click that places a mark, date or signature
// through the edit dispatcher, the saved picture previewed under the pointer, and the text field
// a Fill & Sign text is typed into.
#include <imgui.h>

#include <cstring>

#include "page_view/page_paint.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/engine/date_settings.hpp"
#include "quirelet/engine/signature_images.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icon_button.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/shell/cursor.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "signing/fill_sign_area.hpp"
#include "signing/typed_signature_image.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;

// Packs the RGBA bytes into one word per pixel, in their order in memory. The product is taken in
// size_t, so large sizes do not wrap at 32 bits.
std::vector<std::uint32_t> rgba_words(const ui::SignatureImage& image) {
  std::vector<std::uint32_t> words(std::size_t{image.width} * image.height, 0);
  // The shorter of the two lengths is copied, so neither buffer is overrun. For 2 x 2 pixels (16
  // bytes) with only 12 bytes given, the last word stays 0.
  std::memcpy(words.data(), image.rgba.data(), std::min(words.size() * 4, image.rgba.size()));
  return words;
}

// The name of the saved kind for the state report. Whatever is neither drawn nor typed counts as
// an image, so a further kind of mark would need its own test here.
std::string_view source_kind(const std::optional<SavedSignature>& source) {
  if (!source) return "none";
  if (std::holds_alternative<ui::SignatureMarkKind::Drawn>(*source)) return "drawn";
  if (std::holds_alternative<ui::SignatureMarkKind::Typed>(*source)) return "typed";
  return "image";
}

// The result points into `source`, so it holds only as long as the saved value is neither replaced
// nor removed. Null stands for nothing saved as well as for a drawn or typed mark.
const ui::SignatureImage* saved_picture(const std::optional<SavedSignature>& source) {
  if (!source) return nullptr;
  const auto* image = std::get_if<ui::SignatureMarkKind::Image>(&*source);
  return image == nullptr ? nullptr : &image->image;
}

// The document of the tab on show.
std::optional<std::uint64_t> document_on_show(const AreaContext& app) {
  if (const DocumentTab* tab = app.active_tab()) return tab->document_id;
  return std::nullopt;
}

// Focus is a request for one frame; the caller passes true only the first time a text is drawn.
ui::kit::TextFieldOptions fill_text_options(bool focus, float width) {
  ui::kit::TextFieldOptions options;
  options.hint = std::string(ui::tr("Type text"));
  options.request_focus = focus;
  options.width = width;
  return options;
}

// The box the text is typed in, its letters as large on screen as on the page (never below 8
// points), each text with a field of its own: the toolkit keeps the buffer of a field that is
// active.
ui::kit::Response fill_sign_text_box(ui::kit::Ui& ui, FillTextEntry& entry, const FillTextFieldSize& size) {
  ImGui::SetWindowFontScale(size.font_size / std::max(ImGui::GetFontSize(), 1.0F) * ImGui::GetIO().FontGlobalScale);
  ImGui::PushID(static_cast<int>(entry.serial));
  // Taking the request with exchange makes it count once. Asked for in each frame, the focus could
  // not leave the field, and leaving it is what places the text.
  const ui::kit::Response field = ui::kit::text_field(
      ui, "fill-text-edit", entry.text, fill_text_options(std::exchange(entry.focus_request, false), size.width));
  ImGui::PopID();
  // A window keeps its font scale, so it goes back to 1: the buttons that follow are drawn at
  // normal size, and the next frame again divides by the unscaled font size.
  ImGui::SetWindowFontScale(1);
  return field;
}

// Which of the two buttons beside the box was clicked, and whether the pointer is on one of them.
struct FillTextButtons {
  bool done = false;
  bool discard = false;
  bool hovered = false;
};

// The finish and discard buttons, 2 points apart beside the box. They name themselves in English
// whatever the interface language.
FillTextButtons fill_sign_text_buttons_row(ui::kit::Ui& ui, const ui::Palette& palette) {
  const ui::kit::StyleVarGuard spacing(ImGuiStyleVar_ItemSpacing, ImVec2(2, 2));
  FillTextButtons buttons;
  const auto row_button = [&](std::string_view name, std::string_view icon) {
    ImGui::SameLine();
    const ui::kit::Response pressed = ui::kit::icon_button(ui, name, icon, 24, false, palette);
    // Collected over both buttons, since draw_text_entry needs to know whether the pointer is on
    // either one.
    buttons.hovered = buttons.hovered || pressed.hovered;
    return pressed.clicked;
  };
  buttons.done = row_button("Done adding text", "check");
  buttons.discard = row_button("Discard this text (Esc)", "x");
  return buttons;
}

}  // namespace

// Returns the texture handle for a saved picture or typed text, building it only when the slot is
// empty or holds another value. A drawn mark has no texture and gives null. The typed size is not
// part of the comparison, so a slot has to be used with one size throughout.
void* FillSignArea::signature_image_texture(SignaturePreview& slot, const SavedSignature& source,
                                            TypedSize typed_size) {
  if (!slot.made_from || !same_source(*slot.made_from, source) || !slot.texture) {
    // The old texture goes first; otherwise a drawn mark or a picture without pixels would leave
    // the previous value's texture in the slot.
    slot.texture.reset();
    if (const auto* image = std::get_if<ui::SignatureMarkKind::Image>(&source)) {
      if (image->image.width > 0 && image->image.height > 0) {
        slot.texture.emplace(rgba_words(image->image), image->image.width, image->image.height);
      }
    } else if (const auto* typed = std::get_if<ui::SignatureMarkKind::Typed>(&source)) {
      slot.texture.emplace(render_typed_signature(typed->text, typed_size.width, typed_size.height), typed_size.width,
                           typed_size.height);
    }
    // Stored after the build, as the value that same_source compares with on the next call.
    slot.made_from = source;
  }
  return slot.texture ? slot.texture->handle() : nullptr;
}

// Fills the pad record before opening the dialog that edits it. Asking for a change while nothing
// is saved falls back to the typed name.
void FillSignArea::open_pad(bool initials, bool change) {
  const std::optional<SavedSignature>& saved = initials ? app_.settings().initials : app_.settings().signature;
  // Starts from what is saved (strokes, typed text or picture), else from the author's name typed.
  state_.pad = change && saved ? signature_pad_from_saved(*saved, initials)
                               : typed_signature(app_.comment_tool_settings().author_name, initials);
  app_.open_dialog(ModalDialog::of(ModalDialog::Kind::Signature));
}

// Returns true when the id belongs to Fill & Sign and was handled, false when it does not. Tool
// ids match exactly, so "sign.fill.signature.change" is not taken for the tool and reaches the
// tests below.
bool FillSignArea::run_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  if (const auto tool = FillSignTool::from_tool_id(id)) {
    app_.set_active_tool({ToolFamily::FillSign, static_cast<std::uint8_t>(*tool)}, std::string(id));
    const bool initials = *tool == FillSignTool::Initials;
    // The tool is already active at this point, so once the pad has saved a mark the next click on
    // a page can place it.
    if ((*tool == FillSignTool::Signature && !app_.settings().signature) || (initials && !app_.settings().initials)) {
      open_pad(initials, false);
    }
    return true;
  }
  if (id == "sign.fill.signature.change" || id == "sign.fill.initials.change") {
    open_pad(id.starts_with("sign.fill.initials"), true);
  } else if (id == "sign.fill.signature.remove") {
    // Storing no value removes the saved mark; the flag picks the initials (true) or the signature
    // (false).
    app_.save_signature_mark(false, std::nullopt);
  } else if (id == "sign.fill.initials.remove") {
    app_.save_signature_mark(true, std::nullopt);
  } else {
    return false;
  }
  return true;
}

bool FillSignArea::allowed() const {
  return app_.enablement_allowed(engine::CommandEnablement::Commenting, document_on_show(app_));
}

// The corners of the saved picture for a click at `at`, none unless the signature or initials tool
// is active and its saved mark is a picture. Drawn and typed marks therefore get the crosshair and
// no preview.
std::optional<std::array<annot::Point, 4>> FillSignArea::picture_corners_at(const PageToolFrame& frame,
                                                                            const DrawnPage& page,
                                                                            annot::Point at) const {
  const bool initials = app_.active_tool().kind == static_cast<std::uint8_t>(FillSignTool::Initials);
  if (app_.active_tool().kind != static_cast<std::uint8_t>(FillSignTool::Signature) && !initials) return std::nullopt;
  const ui::SignatureImage* image = saved_picture(initials ? app_.settings().initials : app_.settings().signature);
  if (image == nullptr) return std::nullopt;
  return image_signature_corners(image->width, image->height, at, frame.info(page.first).rotation, initials);
}

// Runs once for a frame: finds the page under the pointer, shows the preview or a cursor, then
// places an item if this frame completes a click.
bool FillSignArea::run_tool(const PageToolFrame& frame) {
  // Cleared before the early returns below, so a pointer off the pages or a tool that is not
  // allowed reports no preview.
  state_.preview_rect.reset();
  const ImGuiIO& io = ImGui::GetIO();
  if (!frame.hovered || !ImGui::IsMousePosValid() || !allowed()) return true;
  const DrawnPage* page = frame.page_at(io.MousePos.x, io.MousePos.y);
  // The page number is checked against the inspected pages before its page info is read.
  if (page == nullptr || page->first >= frame.session.inspection.pages.size()) return true;
  const auto mapped = frame.to_page(*page, io.MousePos.x, io.MousePos.y);
  const annot::Point at{mapped[0], mapped[1]};
  const auto tool = FillSignTool(app_.active_tool().kind);

  if (const auto corners = picture_corners_at(frame, *page, at)) {
    const bool initials = tool == FillSignTool::Initials;
    const auto& saved = initials ? app_.settings().initials : app_.settings().signature;
    std::array<ImVec2, 4> on_screen;
    for (std::size_t i = 0; i < 4; ++i) on_screen[i] = frame.to_view(*page, (*corners)[i].x, (*corners)[i].y);
    // picture_corners_at gave corners only because a picture is saved, so `*saved` holds a value.
    // Both tools share the one cursor slot, which is rebuilt when the tool switches to a different
    // picture.
    if (void* texture = signature_image_texture(state_.cursor_image, *saved)) {
      // The corners are the picture's box turned with the page, so their bounds are the PDF
      // rectangle the picture is drawn in, turned as the page is.
      std::array<double, 4> rect{(*corners)[0].x, (*corners)[0].y, (*corners)[0].x, (*corners)[0].y};
      for (const annot::Point& c : *corners) {
        rect = {std::min(rect[0], c.x), std::min(rect[1], c.y), std::max(rect[2], c.x), std::max(rect[3], c.y)};
      }
      const render::PageInfo& info = frame.info(page->first);
      paint_texture_in_pdf_rect(frame.list, page->second, texture, render::page_geometry(info), rect, info.rotation,
                                IM_COL32_WHITE);
    }
    // The corner order follows the picture, not the screen, so on a turned page corner 0 need not
    // be the top left; minimum and maximum are taken over all four.
    ViewRect bounds{on_screen[0].x, on_screen[0].y, on_screen[0].x, on_screen[0].y};
    for (const ImVec2& p : on_screen) {
      bounds = {std::min(bounds.x0, p.x), std::min(bounds.y0, p.y), std::max(bounds.x1, p.x), std::max(bounds.y1, p.y)};
    }
    state_.preview_rect = bounds;
    ImGui::SetMouseCursor(ImGuiMouseCursor_None);
  } else {
    app_.ui().context().set_cursor(tool == FillSignTool::Text ? ui::shell::CursorShape::Text
                                                              : ui::shell::CursorShape::Crosshair);
  }
  // An item is placed by a click, as it is let go: a press that becomes a drag places nothing.
  const float slack = io.MouseDragThreshold * io.MouseDragThreshold;
  // The distance is kept squared, so the threshold is squared too: with 6, a press that strayed up
  // to 6 pixels (36) still counts. The press must also have begun on the page where it is let go.
  // `activated` places at the pointer without these tests.
  const bool clicked = (io.MouseReleased[0] && io.MouseDragMaxDistanceSqr[0] <= slack &&
                        page->second.rect.contains(io.MouseClickedPos[0].x, io.MouseClickedPos[0].y)) ||
                       frame.activated;
  if (!clicked) return true;

  const std::string& author = app_.comment_tool_settings().author_name;
  const DocumentTab& tab = frame.tab;
  switch (tool) {
    case FillSignTool::Text:
      // A click elsewhere leaves the open text, which is placed; the field moves to the click.
      commit_text();
      // The anchor is the text's top-left corner, so it is set 6 above the click, which puts the
      // click inside the first line, 12 high. The new serial gives the field a fresh toolkit id,
      // and with it an empty buffer.
      state_.text_entry =
          FillTextEntry{tab.document_id, page->first, {at.x, at.y + 6}, {}, true, false, ++state_.text_serial};
      break;
    case FillSignTool::Check:
    case FillSignTool::Cross:
    case FillSignTool::Dot:
    case FillSignTool::Line:
      (void)app_.apply_edit(mark_operation(page->first, at, static_cast<std::uint8_t>(tool) - 1, author));
      break;
    case FillSignTool::Date: {
      const auto today = engine::fill_sign_today_text(app_.engine(), std::nullopt, app_.sample_date_language());
      // The date is placed as a text box with the same offset as typed text. If it cannot be made,
      // the error goes to the status line and the page stays as it is.
      if (today) {
        (void)app_.apply_edit(new_text_box_operation(page->first, {at.x, at.y + 6}, *today, author));
      } else {
        app_.set_status(today.error());
      }
      break;
    }
    case FillSignTool::Signature:
    case FillSignTool::Initials: {
      const bool initials = tool == FillSignTool::Initials;
      const auto& saved = initials ? app_.settings().initials : app_.settings().signature;
      // With nothing saved, the click opens the pad and places nothing; placing takes another
      // click afterwards.
      if (!saved) {
        open_pad(initials, false);
        break;
      }
      const auto operation =
          place_signature_operation(page->first, frame.info(page->first), at, *saved, initials, author);
      // The page is remembered only when the edit succeeds. There is one pair for the whole
      // window, so a placement in another document replaces it.
      if (operation && app_.apply_edit(*operation)) state_.last_signed_page = std::pair{tab.document_id, page->first};
      break;
    }
  }
  return true;
}

void FillSignArea::draw_text_entry() {
  // The pad's record lives only while its dialog is open (Escape or the backdrop close it too).
  if (state_.pad && !app_.dialog_is_open(ModalDialog::Kind::Signature)) state_.pad.reset();
  if (!state_.text_entry) return;
  FillTextEntry& entry = *state_.text_entry;
  const DocumentTab* tab = app_.active_tab();
  const engine::DocumentSession* session = app_.engine().find(entry.document_id);
  // The document has been closed, so its text has nowhere to go and is dropped. The returns after
  // this one keep the entry.
  if (session == nullptr) {
    state_.text_entry.reset();
    return;
  }
  // Another tab in front keeps the text open and undrawn.
  if (tab == nullptr || tab->document_id != entry.document_id || entry.page >= session->inspection.pages.size()) return;
  const auto& frames = tab->view.visible_page_frames;
  const auto shown = std::ranges::find_if(frames, [&](const auto& f) { return f.page == entry.page; });
  // The page is not among those on screen; the text stays open but is not drawn.
  if (shown == frames.end()) return;
  const PagePlacement placement{shown->rect, shown->display, shown->rotation};
  const ImVec2 corner =
      pdf_point_to_view({entry.page, placement, session->inspection.pages}, entry.point.x, entry.point.y);
  // Screen points per page point, as the placed text will show; the tab's zoom alone would draw
  // the letters three quarters of their size.
  const float zoom = shown->rect.width() / shown->display.width;
  const FillTextFieldSize size = fill_text_field_size(entry.text.size(), zoom);

  // Pressing a button of the row takes the focus from the field first; the button decides then.
  FillTextButtons buttons;
  // Declared outside the block because the results are read after the area and its style guards
  // have closed.
  ui::kit::Response field;
  {
    const std::string area = "fill-text" + std::to_string(entry.document_id);
    const ui::kit::AreaScope scope(app_.ui(), area.c_str(), corner, ui::kit::Layer::Foreground);
    const ui::kit::StyleColorGuard text(ImGuiCol_Text, IM_COL32(0, 0, 0, 255));
    const ui::kit::StyleColorGuard fill(ImGuiCol_FrameBg, IM_COL32(230, 230, 230, 230));
    const ui::kit::StyleVarGuard padding(ImGuiStyleVar_FramePadding, ImVec2(2, 2));
    const ui::kit::StyleVarGuard round(ImGuiStyleVar_FrameRounding, 6.0F);
    const ui::kit::StyleVarGuard border(ImGuiStyleVar_FrameBorderSize, 1.0F);
    field = fill_sign_text_box(app_.ui(), entry, size);
    buttons = fill_sign_text_buttons_row(app_.ui(), app_.palette());
  }
  // Tested before the focus, because Escape also takes the focus from the field and the text would
  // otherwise be placed instead of discarded. The return is needed: `entry` refers into the record
  // just reset.
  if (buttons.discard || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
    state_.text_entry.reset();
    return;
  }
  // Leaving counts only after the field has had the focus once; in its first frames it may still
  // be waiting for it and would close at once.
  const bool left = entry.had_focus && !field.has_focus;
  entry.had_focus = entry.had_focus || field.has_focus;
  // had_focus is not cleared, so `left` stays true while the pointer rests on a button. A click
  // there decides; moving off without one places the text in that frame. commit_text empties the
  // record, so `entry` must not be used after it.
  if (buttons.done || (left && !buttons.hovered)) commit_text();
}

// Closes the open text and places it, trimmed. False means that the edit failed; having no text or
// only white space to place counts as true.
bool FillSignArea::commit_text() {
  if (!state_.text_entry) return true;
  // The record is emptied before the edit is applied, so the text cannot be placed twice. `text`
  // below is a view into this local copy, which has to outlive the edit.
  const FillTextEntry entry = *std::exchange(state_.text_entry, std::nullopt);
  const std::string_view text = base::trim_unicode_white_space(entry.text);
  if (text.empty() || document_on_show(app_) != entry.document_id) return true;
  return app_.apply_edit(
      new_text_box_operation(entry.page, entry.point, text, app_.comment_tool_settings().author_name));
}

// Whether closing `document` would lose typed text; white space alone does not count, just as
// commit_text would not place it.
bool FillSignArea::holds_text(std::uint64_t document) const {
  const auto& entry = state_.text_entry;
  return entry && entry->document_id == document && !base::trim_unicode_white_space(entry->text).empty();
}

// The state report, with null for whatever is absent. Pages are counted from 0 inside and from 1
// here, so page 0 is reported as 1.
nlohmann::json FillSignArea::report() const {
  json entry = nullptr;
  if (const auto& e = state_.text_entry) {
    entry = {{"page", e->page + 1}, {"point", {e->point.x, e->point.y}}, {"text", e->text}};
  }
  json pad = nullptr;
  if (const auto& p = state_.pad) {
    std::size_t points = 0;
    for (const auto& stroke : p->strokes) points += stroke.size();
    // The mode is chosen in the pad's own order: the image flag wins over the drawing flag, and
    // typing is what remains.
    pad = {{"initials", p->initials},
           {"mode", p->use_image ? "image" : (p->draw ? "draw" : "type")},
           {"text", p->typed},
           {"strokes", p->strokes.size()},
           {"points", points},
           {"changing", p->changing},
           {"last_point", p->strokes.empty() || p->strokes.back().empty()
                              ? json(nullptr)
                              : json({p->strokes.back().back()[0], p->strokes.back().back()[1]})},
           {"image", p->image ? json({p->image->width, p->image->height}) : json(nullptr)}};
  }
  json preview = nullptr;
  if (const auto& r = state_.preview_rect) preview = {r->x0, r->y0, r->x1, r->y1};
  json last = nullptr;
  // Only the page is reported, not the document it belongs to.
  if (const auto& l = state_.last_signed_page) last = l->second + 1;
  return {{"text_entry", std::move(entry)},
          {"pad", std::move(pad)},
          {"signature", source_kind(app_.settings().signature)},
          {"initials", source_kind(app_.settings().initials)},
          {"preview", std::move(preview)},
          {"last_signed_page", std::move(last)}};
}

}  // namespace quirelet::gui
