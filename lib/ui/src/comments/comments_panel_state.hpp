#pragma once
// What the comments panel keeps per open document (search, filters, order, the texts being
// typed, the comment being edited and the one-shot requests), the comment properties dialog's
// copies, and the panel's inputs and results of one frame. Nothing of it is saved.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "comments/comment_properties_logic.hpp"
#include "comments/comment_tool_logic.hpp"
#include "comments/comments_logic.hpp"
#include "quirelet/engine/edit_operation.hpp"

namespace quirelet::gui {

// The comment whose contents are being edited in its card.
struct CommentEdit {
  std::uint64_t page = 0;
  std::uint64_t index = 0;
  std::string text;
};

// The selected comment is the page view's (`PageViewState::selected_comment`), shared with the
// page; everything else of the panel is here.
struct CommentsPanelState {
  std::optional<CommentKey> properties_request;
  std::optional<CommentKey> make_default_request;
  std::string reply_text;
  std::string new_comment_text;
  CommentFilters filters;
  std::optional<std::string> search_text;
  std::optional<CommentEdit> comment_edit;
  bool scroll_to_selected = false;
  // The selected comment is brought into view when the panel is next drawn, its reply field
  // left alone (a comment was just added).
  bool reveal_selected = false;
  bool focus_search = false;
  CommentSortKey sort_key = CommentSortKey::Page;
};

struct CommentsArea {
  // By document id; an entry goes with its document.
  std::map<std::uint64_t, CommentsPanelState> tabs;
  // The summary's order, kept for the whole run.
  CommentSortKey summary_sort = CommentSortKey::Page;
  std::optional<CommentPropertiesDialog> properties;

  // This frame's inputs, set before the side panel is drawn.
  bool can_edit = false;
  bool comments_hidden = false;
  // The comment tools' looks and author name; "Add a comment" adds its note as the sticky note
  // tool would, by that author.
  const CommentToolSettings* tool_settings = nullptr;
  // This frame's results: the header's command and the card that asked to be shown.
  std::optional<std::string> command;
  std::optional<CommentKey> show_on_page;
};

}  // namespace quirelet::gui
