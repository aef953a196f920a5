#pragma once
// The comments panel's side of the window: its inputs of each frame, the requests its cards and
// menus leave, its commands (hide all, summarize, flatten), the comment properties and summary
// dialogs, the comment summary, and what ui.state tells about it. It reaches the rest of the
// window through its context only.
#include <cstdint>
#include <nlohmann/json.hpp>

#include "app/area_context.hpp"
#include "comments/comments_panel_state.hpp"
#include "dialogs/dialog_state.hpp"

namespace quirelet::gui {

class CommentsPanelArea {
 public:
  explicit CommentsPanelArea(AreaContext& app) : app_(app) {}

  // The panel's inputs of this frame, for the side panels to draw it with.
  CommentsArea* prepare(const DocumentTab& tab, const CommentToolSettings& tool_settings);
  // What the panel's cards, menus and header asked for, carried out after it is drawn.
  void take_requests(DocumentTab& tab);
  // The "comment.hide_all", "comment.summarize" and "comment.flatten" commands; false for others.
  bool run_command(const engine::CommandSpec& command);
  // Opens the properties dialog of a comment of the active document; nothing opens when its
  // properties can't be read.
  void open_comment_properties(CommentKey key);
  // Makes a PDF summary of the active document's comments and opens it in a new tab.
  void summarize();
  // OK of the properties dialog: the dialog's record is taken and what changed is applied as one
  // undo step.
  void apply_comment_properties();
  // Forgets the properties dialog's record once the dialog is no longer open.
  void apply_dialogs();
  void draw_properties_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void draw_summarize_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  // The panel scrolls to the selected comment of `document_id` when it is next drawn.
  void scroll_to_selected(std::uint64_t document_id) { state_.tabs[document_id].scroll_to_selected = true; }
  // After a comment was added: the panel brings it into view and, with `open_note`, opens its note
  // editor empty, unless a note with text in it is already being typed.
  void reveal_new_comment(std::uint64_t document_id, std::optional<std::pair<std::uint64_t, std::uint64_t>> added,
                          bool open_note);
  [[nodiscard]] nlohmann::json report() const;

 private:
  AreaContext& app_;
  CommentsArea state_;
};

}  // namespace quirelet::gui
