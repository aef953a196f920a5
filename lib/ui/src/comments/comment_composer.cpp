// The composer in which the text of a new note, text box, callout, inserted or replacement text
// is typed (or a comment's text changed) next to its place on the page; what a posted composer
// adds; and, after the pages are drawn, the edit the comment tools made this frame.
#include <imgui.h>

#include <algorithm>

#include "app/document_tab.hpp"
#include "comments/comment_page_geometry.hpp"
#include "comments/comment_tools_area.hpp"
#include "comments/comments_text.hpp"
#include "page_view/page_tool.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/multiline_field.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/shell/font_set.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

constexpr float kComposerWidth = 260;

struct ComposerText {
  const char* title;
  const char* hint;
};

ComposerText composer_text(ComposerKind kind) {
  switch (kind) {
    case ComposerKind::StickyNote: return {"Sticky note", "Add a comment"};
    case ComposerKind::TextBox: return {"Text box", "Type text"};
    case ComposerKind::Callout: return {"Callout", "Type text"};
    case ComposerKind::InsertedText: return {"Inserted text", "Text to insert"};
    case ComposerKind::ReplacementText: return {"Replacement text", "Replacement text"};
    case ComposerKind::EditComment: return {"Edit comment", "Add a comment"};
  }
  return {"", ""};
}

// A composer for a comment's new text belongs to that comment only: once the comment at its
// index is gone or another one (a deletion or an undo moved the indices), it has nothing to edit.
bool still_edits_its_comment(const CommentComposer& composer, const render::DocumentInspection& inspection) {
  if (composer.kind != ComposerKind::EditComment) return true;
  const render::CommentSummary* comment = find_comment(inspection.annotations, composer.page, composer.index);
  return comment != nullptr && comment->subtype == composer.edited_subtype && comment->name == composer.edited_name;
}

// A new comment needs some text: a blank one would be a mark that says nothing. A comment's
// text may be emptied, though.
bool composer_can_post(const CommentComposer& composer) {
  return composer.kind == ComposerKind::EditComment ||
         composer.text.find_first_not_of(" \t\r\n\f\v") != std::string::npos;
}

// Who writes (the name new comments carry) and what is being written.
void composer_title_row(ui::kit::Ui& ui, const ui::Palette& palette, const std::string& author, const char* title) {
  {
    const FontScope name(ui, ui::kSemiboldFamily, 13);
    ui::kit::label(ui, author);
  }
  ImGui::SameLine();
  const FontScope small(ui, ui::shell::kProportionalFamily, 11.5F);
  const ui::kit::StyleColorGuard muted(ImGuiCol_Text, ui::kit::color(palette.text_weak));
  ui::kit::label(ui, ui::tr(title));
}

void composer_buttons(ui::kit::Ui& ui, const ui::Palette& palette, std::string_view cancel_text,
                      std::string_view post_text, bool can_post, bool& post, bool& cancel) {
  const ui::kit::StyleVarGuard round(ImGuiStyleVar_FrameRounding, 14.0F);
  if (ui::kit::button(ui, cancel_text).clicked) cancel = true;
  ImGui::SameLine();
  const ui::kit::StyleColorGuard fill(ImGuiCol_Button, ui::kit::color(palette.accent));
  const ui::kit::StyleColorGuard ink(ImGuiCol_Text, IM_COL32_WHITE);
  ui::kit::WidgetOptions post_options;
  post_options.enabled = can_post;
  if (ui::kit::button(ui, post_text, post_options).clicked) post = true;
}

// Both buttons end at the box's right edge, however long their translated texts are.
void composer_buttons_row(ui::kit::Ui& ui, const ui::Palette& palette, bool can_post, bool& post, bool& cancel) {
  const std::string_view cancel_text = ui::tr("Cancel");
  const std::string_view post_text = ui::tr("Post");
  const ImGuiStyle& style = ImGui::GetStyle();
  const auto button_width = [&](std::string_view label) {
    return ImGui::CalcTextSize(label.data(), label.data() + label.size()).x + style.FramePadding.x * 2;
  };
  const float buttons = button_width(cancel_text) + style.ItemSpacing.x + button_width(post_text);
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0F, kComposerWidth - buttons));
  composer_buttons(ui, palette, cancel_text, post_text, can_post, post, cancel);
}

// Ctrl+Enter posts; Enter alone is a line break in the text.
bool post_shortcut() {
  return ImGui::GetIO().KeyCtrl && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                                    ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false));
}

}  // namespace

CommentComposer edit_composer_for(const render::CommentSummary& comment, annot::Point point) {
  CommentComposer composer;
  composer.kind = ComposerKind::EditComment;
  composer.index = comment.annot_index;
  composer.edited_subtype = comment.subtype;
  composer.edited_name = comment.name;
  composer.text = comment.contents.value_or("");
  composer.page = comment.page_index;
  composer.point = point;
  return composer;
}

std::optional<engine::EditOperation> composer_operation(CommentComposer composer, CommentToolsState& state,
                                                        std::string_view author) {
  const std::string text = trim_end(composer.text);
  const CommentToolSettings& settings = state.comment_tool_settings;
  const std::uint64_t page = composer.page;
  const annot::Point at = composer.point;
  switch (composer.kind) {
    case ComposerKind::StickyNote:
      return styled_comment_operation(page, settings, author, CommentTool::StickyNote,
                                      annot::StickyNote{annot::NoteIcon::Note, at}, text);
    case ComposerKind::TextBox: {
      const engine::PdfRect r = free_text_box_rect(at, text, 12);
      return styled_comment_operation(page, settings, author, CommentTool::TextBox,
                                      annot::TextBox{12, {r.x0, r.y0}, {r.x1, r.y1}}, text);
    }
    case ComposerKind::Callout: {
      const engine::PdfRect r = free_text_box_rect(at, text, 10);
      annot::Callout callout;
      callout.ending = annot::LineEnding::OpenArrow;
      callout.corner1 = {r.x0, r.y0};
      callout.corner2 = {r.x1, r.y1};
      callout.knee = callout_knee(r, composer.tip);
      callout.tip = composer.tip;
      callout.font_size = 10;
      return styled_comment_operation(page, settings, author, CommentTool::Callout, std::move(callout), text);
    }
    case ComposerKind::InsertedText:
      return styled_comment_operation(page, settings, author, CommentTool::InsertText,
                                      annot::InsertedText{{at.x - 4, at.y - 8}, {at.x + 4, at.y}}, text);
    case ComposerKind::ReplacementText: {
      auto quads = std::exchange(state.replace_selection, std::nullopt);
      if (!quads) return std::nullopt;
      const auto look = [&](CommentTool tool) {
        const CommentStyle style = settings.style_for(tool);
        return annot::CommentStyle{style.fill, style.colour, style.opacity, style.line_thickness};
      };
      return engine::EditOperation::ReplaceTextComment{{look(CommentTool::ReplaceText), look(CommentTool::InsertText),
                                                        std::move(*quads), text, std::string(author), page}};
    }
    case ComposerKind::EditComment: return engine::EditOperation::EditComment{text, page, composer.index};
  }
  return std::nullopt;
}

void CommentToolsArea::draw_windows() {
  CommentToolsState& st = state_;
  const DocumentTab* tab = app_.active_tab();
  if (tab == nullptr) return;
  if (st.document_id != tab->document_id) {
    st.pending.reset();
    follow_document(*tab);
  }
  comment_composer(*tab);
  delete_selected_on_key();
  if (auto operation = std::exchange(st.pending, std::nullopt)) {
    const bool back_to_select = std::exchange(st.return_to_select_tool, false);
    if (app_.apply_edit(*operation) && back_to_select && !st.comment_tool_settings.keep_tool_selected)
      app_.set_active_tool({}, {});
  }
}

void CommentToolsArea::open_composer(const DocumentTab& tab, CommentComposer composer) {
  follow_document(tab);
  state_.composer = std::move(composer);
}

void CommentToolsArea::comment_composer(const DocumentTab& tab) {
  CommentToolsState& st = state_;
  if (!st.composer) return;
  const engine::DocumentSession* session = app_.engine().find(tab.document_id);
  if (session == nullptr || st.composer->page >= session->inspection.pages.size() ||
      !still_edits_its_comment(*st.composer, session->inspection)) {
    st.composer.reset();
    return;
  }
  const auto& frames = tab.view.visible_page_frames;
  const auto shown = std::ranges::find_if(frames, [&](const auto& f) { return f.page == st.composer->page; });
  // Its page scrolled away: the composer waits, undrawn.
  if (shown == frames.end()) return;
  const PagePlacement placement{shown->rect, shown->display, shown->rotation};
  const ImVec2 anchor = pdf_point_to_view({st.composer->page, placement, session->inspection.pages},
                                          st.composer->point.x, st.composer->point.y);
  const ui::Palette palette = app_.palette();
  ui::kit::Ui& ui = app_.ui();
  using ui::kit::color;
  const ComposerText text = composer_text(st.composer->kind);
  bool post = false;
  bool can_post = false;
  bool cancel = false;
  {
    const ui::kit::StyleVarGuard padding(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    const ui::kit::StyleColorGuard clear(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
    const std::string id = "comment-composer-" + std::to_string(tab.document_id);
    // Opened near the window's edge it moves in, so its buttons stay within reach.
    const ui::kit::AreaScope area(ui, id.c_str(), ui::kit::inside_window(id.c_str(), {anchor.x + 12, anchor.y}),
                                  ui::kit::Layer::Foreground);
    const ui::kit::FrameScope frame(ui, {.fill = color(palette.window),
                                         .stroke = color(palette.border),
                                         .stroke_width = 1,
                                         .radius = 8,
                                         .inner_margin = 12,
                                         .shadow = {4, 16, color(palette.shadow)}});
    composer_title_row(ui, palette, app_.comment_tool_settings().author_name, text.title);
    ImGui::Dummy({0, 6});
    // The request stands until the field has the keyboard: a composer that replaces an open one
    // keeps its window, which then is not new, and the click that opened it hands the focus to the
    // page under the pointer at the end of that frame, dropping a request made only once.
    ui::kit::TextFieldOptions field{
        .hint = std::string(ui::tr(text.hint)), .request_focus = st.composer->focus_request, .width = kComposerWidth};
    if (ui::kit::multiline_field(ui, ui::tr(text.title), st.composer->text, field, 3).has_focus) {
      st.composer->focus_request = false;
    }
    can_post = composer_can_post(*st.composer);
    ImGui::Dummy({0, 8});
    composer_buttons_row(ui, palette, can_post, post, cancel);
  }
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) cancel = true;
  if (can_post && post_shortcut()) post = true;
  if (cancel) {
    st.composer.reset();
    return;
  }
  if (!post) return;
  CommentComposer taken = *std::exchange(st.composer, std::nullopt);
  const bool edit = taken.kind == ComposerKind::EditComment;
  if (auto operation = composer_operation(std::move(taken), st, app_.comment_tool_settings().author_name)) {
    st.pending = std::move(*operation);
    st.return_to_select_tool = !edit;
  }
}

void CommentToolsArea::delete_selected_on_key() {
  DocumentTab* tab = app_.active_tab();
  // The keys act on the selected comment whatever tool is in hand: the Comments panel selects one
  // under any tool.
  if (tab == nullptr || !tab->view.selected_comment || page_key_taken(tab->view)) return;
  const SelectionKey key = selection_key_of_frame(app_.modal_dialog_open());
  // An Escape that let go of a gesture this frame keeps the comment selected.
  if (key == SelectionKey::Deselect && !tab->view.gesture_cancelled) tab->view.selected_comment.reset();
  if (key != SelectionKey::Delete) return;
  const engine::DocumentSession* session = app_.engine().find(tab->document_id);
  // A comment that isn't shown is not deleted by a key press aimed at the page.
  if (session == nullptr || !editable(*tab) || session->render_options.hide_comments) return;
  const auto [page, index] = *tab->view.selected_comment;
  const render::CommentSummary* comment = find_comment(session->inspection.annotations, page, index);
  if (comment == nullptr || comment->locked) return;
  tab->view.selected_comment.reset();
  state_.pending = engine::EditOperation::DeleteComment{page, index};
}

}  // namespace quirelet::gui
