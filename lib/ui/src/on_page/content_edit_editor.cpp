// The paragraph editor over the page, the commands that choose the content tools and the routing
// of the pointer to them, the edit waiting in the slot applied after the frame, and what the
// control channel reads of it all.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/document_files.hpp"
#include "dialogs/page_files_area.hpp"
#include "on_page/added_items_logic.hpp"
#include "on_page/content_edit_area.hpp"
#include "on_page/picture_preset.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/engine/image_files.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/font_scope.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icon_button.hpp"
#include "quirelet/ui/kit/popup_menu.hpp"
#include "quirelet/ui/kit/text_area.hpp"
#include "quirelet/ui/shell/atomic_file.hpp"
#include "quirelet/ui/shell/font_set.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;

float widest_line(std::string_view text, float scale) {
  float widest = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    widest = std::max(widest, ImGui::CalcTextSize(line.data(), line.data() + line.size()).x * scale);
    start = end + 1;
  }
  return widest;
}

// The interface face that looks most like the paragraph's: fixed-pitch for Courier, the heavier
// face for bold; drawn at this size and scaled to the paragraph's size on the page.
constexpr float kEditorFaceSize = 13;
std::string_view editor_face(const TextFormat& format) {
  if (format.family == StandardFamily::Courier) return ui::shell::kMonospaceFamily;
  return format.bold ? ui::kSemiboldFamily : ui::shell::kProportionalFamily;
}

ImU32 text_colour(const std::array<double, 3>& rgb) {
  const auto byte = [](double c) { return static_cast<int>(std::lround(std::clamp(c, 0.0, 1.0) * 255)); };
  return IM_COL32(byte(rgb[0]), byte(rgb[1]), byte(rgb[2]), 255);
}

// The open dialog for a picture file, with `title` (translated here).
platform::FileDialogSpec picture_request(std::string_view title) {
  platform::FileDialogSpec request;
  request.title = std::string(ui::tr(title));
  request.filters = {
      {std::string(ui::tr("Images")), {"png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp", "jp2", "j2k", "jpx"}}};
  return request;
}

std::string unread_picture_notice(const std::string& path, const std::string& error) {
  return ui::fill_placeholders(ui::tr("Couldn't read {name}: {e}"), {{"name", path}, {"e", error}});
}

json rect_json(const ViewRect& r) {
  return json::array({r.x0, r.y0, r.x1, r.y1});
}

json format_report(const TextFormat& f) {
  return {{"family", std::string(font_family_choices()[static_cast<std::size_t>(f.family) % 3])},
          {"size", f.size},
          {"color", json::array({f.color[0], f.color[1], f.color[2]})},
          {"bold", f.bold},
          {"italic", f.italic},
          {"align", static_cast<int>(f.align)}};
}

}  // namespace

bool ContentEditArea::run_command(const engine::CommandSpec& command) {
  // Both tools bring the editing tools' page with them; choosing one again keeps it.
  if (command.id == "edit.edit_text") {
    app_.set_active_tool({ToolFamily::EditContent, 0}, std::string(command.id));
    app_.show_tools_page("edit");
    app_.set_status(std::string(ui::tr("Click text or an image to edit it")));
    return true;
  }
  if (command.id == "edit.text") {
    app_.set_active_tool({ToolFamily::AddedItems, 0}, std::string(command.id));
    app_.show_tools_page("edit");
    return true;
  }
  return false;
}

bool ContentEditArea::content_changes_allowed(const DocumentTab& tab) const {
  return app_.enablement_allowed(engine::CommandEnablement::ContentEditing, tab.document_id);
}

bool ContentEditArea::run_tool(const PageToolFrame& frame) {
  const ToolFamily family = app_.active_tool().family;
  // The tool is the window's, not the tab's: on a document that forbids content changes it
  // offers nothing rather than edits the document would refuse.
  if (!content_changes_allowed(frame.tab)) return false;
  if (family == ToolFamily::AddedItems) return run_added_items_tool(frame, true);
  // An added item under the pointer is the program's own box, picked and moved as one, not
  // edited as the page's text.
  if (added_items_editable() && run_added_items_tool(frame, false)) return true;
  return family == ToolFamily::EditContent && run_edit_tool(frame);
}

void ContentEditArea::choose_image_to_add() {
  // Bound to the active tab: an answer that finds another document shown adds nothing.
  app_.request_file_dialog(platform::FileDialogKind::OpenFile, picture_request("Choose an image"),
                           DocumentBinding::of_active_tab(app_), [this](App& app, std::vector<std::string> paths) {
                             if (!paths.empty()) add_image_from_file(app, paths.front());
                           });
}

void ContentEditArea::add_image_from_file(App& app, const std::string& path) {
  auto file = read_image_file(path);
  if (!file) {
    app_.set_status(unread_picture_notice(path, file.error()));
    return;
  }
  app.add_image_to_current_page(std::move(file->name), base::SharedBytes(std::move(file->bytes)));
}

void ContentEditArea::add_image_to_current_page(std::string name, base::SharedBytes bytes) {
  const DocumentTab* tab = app_.active_tab();
  if (tab == nullptr) return;
  const std::uint64_t page = tab->current_page;
  state_.follow_document(tab->document_id);
  const engine::DocumentSession* session = app_.engine().find(tab->document_id);
  const std::size_t before = session != nullptr && session->document
                                 ? page_added_items(edit::read_added_items(*session->document), page).size()
                                 : 0;
  if (!app_.apply_edit(engine::EditOperation::AddImage{engine::FitOnPage{}, std::move(name), std::move(bytes), page})) {
    return;
  }
  // The new picture comes selected, with the Edit image section beside it. The tool in hand stays:
  // the editing page alone lets the picture be moved and edited, and a switch to Add text would
  // open a text box at the next click.
  app_.show_tools_page("edit");
  state_.selected_item = std::pair{page, before};
}

void ContentEditArea::commit_paragraph_edit() {
  ContentEditing& state = state_;
  if (!state.paragraph_edit) return;
  const ParagraphEdit edit = *std::exchange(state.paragraph_edit, std::nullopt);
  if (auto op = paragraph_edit_operation(edit)) state.pending = std::move(*op);
}

bool ContentEditArea::pointer_outside_canvas() const {
  const DocumentTab* tab = app_.active_tab();
  if (tab == nullptr || !ImGui::IsMousePosValid()) return false;
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  return !tab->view.viewport_rect.contains(pointer.x, pointer.y);
}

void ContentEditArea::draw_paragraph_editor() {
  ContentEditing& state = state_;
  if (!state.paragraph_edit) return;
  ParagraphEdit& edit = *state.paragraph_edit;
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
    state.paragraph_edit.reset();
    return;
  }
  if (app_.active_tool().family != ToolFamily::EditContent) {
    commit_paragraph_edit();
    return;
  }
  // The edit stays open, undrawn, while its page is scrolled away.
  if (!state.editor_box) return;
  const ViewRect box = *state.editor_box;
  const ui::kit::FontScope face(app_.ui(), editor_face(edit.format), kEditorFaceSize);
  const float scale = state.editor_font_pixels / std::max(ImGui::GetFontSize(), 1.0F);
  float width = std::max(box.width(), 120.0F);
  if (width < state.editor_max_width) {
    width = std::clamp(widest_line(edit.text, scale) + 8, width, state.editor_max_width);
  }
  const ui::kit::StyleColorGuard fill(ImGuiCol_WindowBg, IM_COL32_WHITE);
  const ui::kit::StyleColorGuard field(ImGuiCol_FrameBg, IM_COL32_WHITE);
  const ui::kit::StyleColorGuard border(ImGuiCol_Border, IM_COL32(20, 115, 230, 255));
  const ui::kit::StyleColorGuard ink(ImGuiCol_Text, text_colour(edit.format.color));
  const ui::kit::StyleVarGuard frame(ImGuiStyleVar_WindowBorderSize, 1.5F);
  const ui::kit::StyleVarGuard corners(ImGuiStyleVar_WindowRounding, 0.0F);
  const ui::kit::StyleVarGuard margins(ImGuiStyleVar_WindowPadding, ImVec2(2, 0));
  // The toolkit's smallest window is 32 points tall: a one-line paragraph's editor would cover
  // the line below it.
  const ui::kit::StyleVarGuard smallest(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
  const ui::kit::AreaScope area(app_.ui(), "paragraph-editor", {box.x0, box.y0}, ui::kit::Layer::Foreground);
  ImGui::SetWindowFontScale(scale);
  ui::kit::TextAreaOptions options;
  options.width = width;
  options.request_focus = std::exchange(edit.focus_request, false);
  const ui::kit::IdGuard opening(state.paragraph_opening);
  const ui::kit::Response response = ui::kit::text_area(app_.ui(), ui::tr("Paragraph text"), edit.text, options);
  ImGui::SetWindowFontScale(1);
  // Ctrl+Enter, or a click elsewhere on the pages, takes the keys from the field: the edit is
  // done. A press beside the pages (a side panel such as Format text) leaves it open.
  const bool ctrl_enter =
      ImGui::GetIO().KeyCtrl && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                                 ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false));
  if (state.editor_had_focus && !response.has_focus) {
    state.editor_had_focus = false;
    if (ctrl_enter) {
      commit_paragraph_edit();
      return;
    }
    // The Format text panel's open lists may reach over the pages: a press on them formats
    // this paragraph, so it keeps the edit open too.
    if (!pointer_outside_canvas() && !format_panel_.pressed_on_panel) commit_paragraph_edit();
    return;
  }
  state.editor_had_focus = response.has_focus;
}

void ContentEditArea::draw_text_box_editor() {
  ContentEditing& state = state_;
  if (!state.text_box) return;
  TextBoxEdit& box = *state.text_box;
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
    state.text_box.reset();
    state.text_box_had_focus = false;
    return;
  }
  if (app_.active_tool().family != ToolFamily::AddedItems) {
    if (!text_box_blocks()) commit_text_box();
    return;
  }
  if (!state.text_box_screen) return;
  const ViewRect r = *state.text_box_screen;
  const ui::kit::StyleColorGuard fill(ImGuiCol_WindowBg, IM_COL32(255, 255, 255, 230));
  const ui::kit::StyleColorGuard field(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
  const ui::kit::StyleColorGuard border(ImGuiCol_Border, IM_COL32(20, 115, 230, 255));
  const ui::kit::StyleColorGuard ink(ImGuiCol_Text, text_colour(box.format.color));
  const ui::kit::StyleVarGuard frame(ImGuiStyleVar_WindowBorderSize, 1.0F);
  const ui::kit::StyleVarGuard corners(ImGuiStyleVar_WindowRounding, 0.0F);
  const ui::kit::StyleVarGuard margins(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  const std::string area_id = "added-text" + std::to_string(state.document_id);
  const ui::kit::AreaScope area(app_.ui(), area_id.c_str(), {r.x0, r.y0}, ui::kit::Layer::Foreground);
  ui::kit::TextAreaOptions options;
  // A new box is 200 points wide from the click; opened near the page's right edge it would
  // run past the pages over the side panel, hiding the Done button there. The field is narrowed
  // (never below 40) so that it and the button end 6 points inside the page and the view.
  constexpr float kDoneRoom = 24 + 2;
  const float box_width =
      std::clamp(r.width(), 40.0F, std::max(state.text_box_right_edge - 6 - kDoneRoom - r.x0, 40.0F));
  options.width = box_width;
  options.request_focus = std::exchange(box.focus_requested, false);
  ui::kit::Response response;
  {
    // The box shows the look it will be written with, as the paragraph editor does: the face
    // like the chosen one, and the lines set to the chosen side of the box.
    const ui::kit::FontScope face(app_.ui(), editor_face(box.format), kEditorFaceSize);
    const float scale = state.text_box_font_pixels / std::max(ImGui::GetFontSize(), 1.0F);
    const edit::TextAlign align = box.format.align;
    if (align == edit::TextAlign::Center || align == edit::TextAlign::Right) {
      // Room for the caret and the next letter after the line, so the field never scrolls as
      // it is typed; the line itself is what is set in the middle or at the right.
      const float caret_room = ImGui::GetFontSize() * scale;
      const float line = std::clamp(widest_line(box.text, scale), 0.0F, std::max(box_width - caret_room, 0.0F));
      const float spare = std::max(box_width - line - caret_room, 0.0F);
      const float offset = align == edit::TextAlign::Center ? (box_width - line) / 2 : spare;
      options.width = std::min(line + caret_room, box_width - offset);
      ImGui::SetCursorPosX(ImGui::GetCursorPosX() + offset);
    }
    ImGui::SetWindowFontScale(scale);
    const ui::kit::IdGuard opening(state.text_box_opening);
    response = ui::kit::text_area(app_.ui(), ui::tr("Text box"), box.text, options);
    ImGui::SetWindowFontScale(1);
  }
  // The Done button keeps its place at the box's right end whatever side the text is set to.
  ImGui::SameLine(box_width + 2);
  const ui::kit::Response done =
      ui::kit::icon_button(app_.ui(), ui::tr("Done adding text"), "check", 24, false, app_.palette());
  if (const auto refused = box.first_unencodable_char(state.unencodable_cache)) {
    const std::string message = unencodable_char_message(*refused);
    const float wrap = std::max(box_width + 26, 240.0F);
    const float tall = ImGui::CalcTextSize(message.c_str(), nullptr, false, wrap).y;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const bool fits_below = ImGui::GetCursorScreenPos().y + tall <= viewport->Pos.y + viewport->Size.y;
    const ui::kit::StyleColorGuard red(ImGuiCol_Text, IM_COL32(215, 55, 63, 255));
    // A box opened near the window's foot would have its warning drawn off the window, where
    // nobody reads why the text is refused: there it stands just above the box instead.
    std::optional<ui::kit::AreaScope> above;
    if (!fits_below) {
      const std::string above_id = area_id + "-warning";
      above.emplace(app_.ui(), above_id.c_str(), ImVec2(r.x0, r.y0 - tall - ImGui::GetStyle().ItemSpacing.y),
                    ui::kit::Layer::Foreground);
    }
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
    ui::kit::label(app_.ui(), message);
    ImGui::PopTextWrapPos();
  }
  if (std::exchange(box.show_again, false)) ImGui::SetWindowFocus();
  if (done.clicked) {
    state.text_box_had_focus = false;
    // Done ends the tool as well; the box is written when the tool is left.
    if (!text_box_blocks()) {
      commit_text_box();
      app_.set_active_tool({}, {});
    }
    return;
  }
  if (state.text_box_had_focus && !response.has_focus) {
    // Pressing Done takes the keys from the box before the button reports its click.
    if (done.hovered) return;
    // A centred or right-set line leaves part of the box beside the field: a press there is
    // inside what will be written, not elsewhere on the page, so the box stays open. The keys are
    // not handed back at once: taking the focus anew selects the text, and the next key would
    // replace it all.
    // Keys that give the field up (Ctrl+Enter) write the box wherever the pointer rests.
    const bool pressed_here =
        ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
        (ImGui::IsMouseDown(ImGuiMouseButton_Left) || ImGui::IsMouseReleased(ImGuiMouseButton_Left));
    if (pressed_here) {
      state.text_box_had_focus = false;
      return;
    }
    state.text_box_had_focus = false;
    // A new box stays open while its look is chosen on the Format text panel.
    if (format_panel_.pressed_on_panel && !box.existing) return;
    if (!text_box_blocks()) commit_text_box();
    return;
  }
  state.text_box_had_focus = response.has_focus;
}

void ContentEditArea::image_context_menu() {
  ContentEditing& state = state_;
  ui::kit::Ui& ui = app_.ui();
  constexpr std::string_view kMenu = "image_context_menu";
  if (std::exchange(state.image_menu_request, false)) ui::kit::open_popup_menu(kMenu);
  const ui::kit::PopupMenuScope menu(ui, kMenu, ui::tr("Image menu"));
  if (!menu.open() || !state.image_menu_target) return;
  const ImageSelection target = *state.image_menu_target;
  const auto act = [&](engine::ImageAction action) {
    state.pending = engine::EditOperation::ImageOperation{std::move(action), target.page, target.index};
  };
  using Action = engine::ImageAction;
  using ui::tr;
  if (ui::kit::menu_entry(ui, tr("Rotate Clockwise"))) act({Action::Rotate{1}});
  if (ui::kit::menu_entry(ui, tr("Rotate Counterclockwise"))) act({Action::Rotate{3}});
  if (ui::kit::menu_entry(ui, tr("Flip Horizontal"))) act({Action::Flip{true}});
  if (ui::kit::menu_entry(ui, tr("Flip Vertical"))) act({Action::Flip{false}});
  // Grouped artwork (a form) can be turned, flipped and deleted, never replaced or saved.
  bool picture = false;
  if (const auto page = state.pages.find(target.page);
      page != state.pages.end() && target.index < page->second.images.size()) {
    picture = page->second.images[target.index].kind == edit::PlacementKind::Image;
  }
  if (ui::kit::menu_entry(ui, tr("Replace Image\u2026"), picture))
    state.image_file_request = ImageFileRequest{ImageFileRequest::Kind::Replace, target.page, target.index};
  if (ui::kit::menu_entry(ui, tr("Save Image As\u2026"), picture))
    state.image_file_request = ImageFileRequest{ImageFileRequest::Kind::Save, target.page, target.index};
  ImGui::Separator();
  if (ui::kit::menu_entry(ui, tr("Delete"))) {
    act({Action::Delete{}});
    state.selected_image.reset();
  }
}

void ContentEditArea::save_picture(ImageSelection target) {
  const engine::DocumentSession* session = app_.engine().find(state_.document_id);
  if (session == nullptr) return;
  // The picture's own data as stored (JPEG) or as PNG, read before the dialog: what is saved is
  // what the menu was opened on. The document does not change.
  auto exported = engine::export_page_image(*session, target.page, target.index);
  if (!exported) {
    app_.set_status(ui::fill_placeholders(ui::tr("Couldn't save the image: {e}"), {{"e", exported.error()}}));
    return;
  }
  const std::string name = "Image page " + std::to_string(target.page + 1) + " #" + std::to_string(target.index + 1) +
                           "." + std::string(exported->extension);
  // The save dialog's title stays in English, as the folder chooser's titles do.
  save_file_as(app_, FileToSave{name, base::SharedBytes(std::move(exported->data))}, std::string("Save image"));
}

void ContentEditArea::pick_replacement_image(ImageSelection target) {
  if (answered_by_preset(app_.preset_path(),
                         [&](const std::string& path) { replace_page_image_from_file(target, path); }))
    return;
  app_.request_file_dialog(platform::FileDialogKind::OpenFile, picture_request("Replace image"),
                           DocumentBinding::of_active_tab(app_), replace_page_image_answer(target));
}

PickerCallback ContentEditArea::replace_page_image_answer(ImageSelection target) {
  return [this, target](App&, std::vector<std::string> paths) {
    if (!paths.empty() && !paths.front().empty()) replace_page_image_from_file(target, paths.front());
  };
}

void ContentEditArea::replace_page_image_from_file(ImageSelection target, const std::string& path) {
  auto file = read_image_file(path);
  if (!file) {
    app_.set_status(unread_picture_notice(path, file.error()));
    return;
  }
  (void)app_.apply_edit(engine::EditOperation::ImageOperation{
      {engine::ImageAction::Replace{std::move(file->name), base::SharedBytes(std::move(file->bytes))}},
      target.page,
      target.index});
}

void ContentEditArea::draw() {
  ContentEditing& state = state_;
  const DocumentTab* tab = app_.active_tab();
  if (tab == nullptr || tab->document_id != state.document_id) {
    state.paragraph_edit.reset();
    state.text_box.reset();
    state.pending.reset();
    state.select_once_added.reset();
    return;
  }
  draw_paragraph_editor();
  draw_text_box_editor();
  image_context_menu();
  take_image_file_request();
  (void)apply_pending_edit();
}

void ContentEditArea::take_image_file_request() {
  const std::optional<ImageFileRequest> request = std::exchange(state_.image_file_request, std::nullopt);
  if (!request) return;
  const ImageSelection target{request->page, request->image_index};
  switch (request->kind) {
    case ImageFileRequest::Kind::Replace: pick_replacement_image(target); break;
    case ImageFileRequest::Kind::Save: save_picture(target); break;
  }
}

bool ContentEditArea::apply_pending_edit() {
  ContentEditing& state = state_;
  if (!state.pending) return true;
  const engine::EditOperation operation = std::move(*std::exchange(state.pending, std::nullopt));
  const auto select = std::exchange(state.select_once_added, std::nullopt);
  if (!app_.apply_edit(operation)) return false;
  // What this area opened after its own change still points at the right things.
  if (const engine::DocumentSession* session = app_.engine().find(state.document_id)) {
    state.seen_revision = session->revision;
    if (select && session->document &&
        select->second < page_added_items(edit::read_added_items(*session->document), select->first).size()) {
      state.selected_item = select;
    }
  }
  return true;
}

json ContentEditArea::report() const {
  const ContentEditing& state = state_;
  json images = json::array();
  for (const auto& shown : state.shown_images) {
    images.push_back({{"page", shown.page + 1}, {"index", shown.index}, {"rect", rect_json(shown.rect)}});
  }
  json paragraphs = json::array();
  for (const auto& shown : state.shown_paragraphs) {
    paragraphs.push_back({{"page", shown.page + 1}, {"index", shown.index}, {"rect", rect_json(shown.rect)}});
  }
  json editor = nullptr;
  if (state.paragraph_edit) {
    editor = {{"page", state.paragraph_edit->page + 1},
              {"paragraph", state.paragraph_edit->paragraph},
              {"text", state.paragraph_edit->text},
              {"font_pixels", state.editor_font_pixels},
              {"format", format_report(paragraph_panel_format(*state.paragraph_edit))}};
  }
  json items = json::array();
  for (const auto& shown : state.shown_items) {
    items.push_back({{"page", shown.page + 1}, {"index", shown.index}, {"rect", rect_json(shown.rect)}});
  }
  json text_box = nullptr;
  if (state.text_box) {
    text_box = {{"page", state.text_box->page + 1},
                {"existing", state.text_box->existing},
                {"text", state.text_box->text},
                {"rect", json::array({state.text_box->format.rect.x0, state.text_box->format.rect.y0,
                                      state.text_box->format.rect.x1, state.text_box->format.rect.y1})}};
  }
  json selected_item = nullptr;
  if (state.selected_item) {
    selected_item = {{"page", state.selected_item->first + 1}, {"index", state.selected_item->second}};
  }
  json selected = nullptr;
  if (state.selected_image) {
    selected = {{"page", state.selected_image->page + 1}, {"index", state.selected_image->index}};
  }
  return {{"added_items", std::move(items)},       {"selected_item", std::move(selected_item)},
          {"text_box", std::move(text_box)},       {"images", std::move(images)},
          {"paragraphs", std::move(paragraphs)},   {"paragraph_editor", std::move(editor)},
          {"selected_image", std::move(selected)}, {"new_box_format", format_report(format_panel_.new_box_format)}};
}

}  // namespace quirelet::gui
