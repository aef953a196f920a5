#pragma once
// What the comment tools keep between frames: the comment being drawn (its points in page
// space), a comment being moved or resized, an area being marked, the composer in which the
// text of a new comment is typed, the tools' styles and the edit the last gesture made.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "comments/comment_drag_geometry.hpp"
#include "comments/comment_tool_logic.hpp"
#include "quirelet/engine/edit_operation.hpp"
#include "signing/signature_backdrop.hpp"

namespace quirelet::gui {

// The comment being drawn with a drag, vertex or callout tool.
struct CommentDrawing {
  CommentTool tool = CommentTool::Draw;
  std::uint64_t page = 0;
  std::vector<annot::Point> points;
};

enum class ComposerKind : std::uint8_t { StickyNote = 0, TextBox, Callout, InsertedText, ReplacementText, EditComment };

// The small box in which the text of a new comment, or a comment's new text, is typed.
struct CommentComposer {
  ComposerKind kind = ComposerKind::StickyNote;
  annot::Point tip;         // Callout: where its line points
  std::uint64_t index = 0;  // EditComment: the annotation's index on the page
  // EditComment: what the comment at `index` was when the composer opened, so that a deletion
  // or undo that puts another comment at that index closes the composer instead of editing it.
  std::string edited_subtype;
  std::optional<std::string> edited_name;
  std::string text;
  std::uint64_t page = 0;
  annot::Point point;  // where the comment goes, page space
  bool focus_request = true;
};

// The box for a new text of `comment`, opened at `point` (page space).
[[nodiscard]] CommentComposer edit_composer_for(const render::CommentSummary& comment, annot::Point point);

struct CommentToolsState {
  // The document the gestures below were started on; another active document drops them.
  std::uint64_t document_id = 0;
  std::optional<CommentDrawing> drawing;
  std::optional<CommentDrag> drag;
  // A primary press on a page that may become a drag: where it was (screen points).
  std::optional<std::array<float, 2>> press;
  // The primary button went down over no comment and no handle of the selected one.
  bool press_off_comments = false;
  // The primary button went down on a text mark (page, comment): it is chosen once the press
  // ends as a click, since a drag from there selects the words under it.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> press_on_mark;
  // An area marked with the pointer (Redact and Highlight): its page and start (screen points).
  std::optional<std::pair<std::uint64_t, std::array<float, 2>>> area;
  std::optional<CommentComposer> composer;
  // The lines of text a replacement-text composer replaces.
  std::optional<std::vector<annot::Quad>> replace_selection;
  // A composer left open when its tab stopped being the active one, with the lines it replaces,
  // by document: each tab has its own, and it comes back, text and all, with its tab.
  struct ParkedComposer {
    CommentComposer composer;
    std::optional<std::vector<annot::Quad>> replace_selection;
  };
  std::map<std::uint64_t, ParkedComposer> parked_composers;
  CommentToolSettings comment_tool_settings;
  // The edit the last gesture made, applied after the pages are drawn.
  std::optional<engine::EditOperation> pending;
  // The page behind the selected signature, drawn without it.
  std::optional<SignatureBackdrop> backdrop;
  // After the composer's comment is added the tool goes back to Select (unless kept).
  bool return_to_select_tool = false;

  void cancel_gestures() {
    drawing.reset();
    drag.reset();
    press.reset();
    press_off_comments = false;
    press_on_mark.reset();
    area.reset();
  }
};

// What a posted composer adds (a replacement takes the stored selection); none when a
// replacement has no selection to replace.
[[nodiscard]] std::optional<engine::EditOperation> composer_operation(CommentComposer composer,
                                                                      CommentToolsState& state,
                                                                      std::string_view author);

}  // namespace quirelet::gui
