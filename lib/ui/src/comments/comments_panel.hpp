#pragma once
// The comments side panel: its title-row buttons (sort, filters, commands, search), and its body
// with the "Add a comment" field and one card per listed comment, each with its replies, reply
// field, edit field and menu. They draw and leave what the user asked for in the panel's slots.
#include <optional>
#include <string>

#include "comments/comments_panel_state.hpp"
#include "panels/panels_draw.hpp"
#include "quirelet/ui/kit/response.hpp"

namespace quirelet::gui {

// The buttons the title row shows left of its close button, laid out right to left from `first`
// (the x of the rightmost one): "More options", "Filter comments", then "Search comments".
void comments_panel_header(PanelFrame& frame, float first);
// The panel's body for this frame; gives the one edit a card, a menu or "Add a comment" asked for.
[[nodiscard]] std::optional<engine::EditOperation> comments_panel(PanelFrame& frame);

// One card, drawn from what the panel hands it; it writes its results into the input's slots.
struct CommentCardInput {
  const ui::Palette& palette;
  const render::CommentSummary& comment;
  std::array<std::uint8_t, 3> comment_colour;
  bool selected = false;
  bool can_edit = false;
  bool menu_clicked = false;
  std::optional<ui::kit::Bounds> menu_anchor;
  bool marked = false;
  std::optional<engine::EditOperation>& pending_edit;
  const std::string& author_name;
  bool editing = false;
  std::string& reply_text;
  // The reply field takes the keyboard in this frame.
  bool focus_reply = false;
  std::optional<CommentEdit>& comment_edit;
  CommentKey key;
  const std::optional<std::string>& review_status;
  const std::vector<const render::CommentSummary*>& replies;
};
// Returns the header row's rectangle, cut 2 points before its buttons.
ui::kit::Bounds comment_card(ui::kit::Ui& ui, CommentCardInput& input);

// A 26-point round badge with an icon mark or a text at its centre.
void comment_badge(ui::kit::Ui& ui, const ui::Palette& palette, std::optional<std::string_view> icon,
                   std::optional<std::string_view> text, std::array<std::uint8_t, 3> tint);

// The pickers inside a comment's "Set status" and "Colour" submenus, shared by its card's menu
// and the page's right-click menu; a choice leaves its edit in `pending_edit`.
void review_status_list(ui::kit::Ui& ui, const render::CommentSummary& comment, const std::string& author_name,
                        bool enabled, std::optional<engine::EditOperation>& pending_edit);
void comment_colour_list(ui::kit::Ui& ui, const render::CommentSummary& comment, bool enabled,
                         std::optional<engine::EditOperation>& pending_edit);
// The page's right-click menu's two submenus for the comment under the pointer. Disabled, they
// are shown greyed and do not open.
void comment_context_submenus(ui::kit::Ui& ui, std::optional<engine::EditOperation>& pending_edit,
                              const std::string& author_name, const render::CommentSummary& comment, bool enabled);

// The card's menu entries; the panel draws them into the popup it opens at the card.
void comment_card_menu(ui::kit::Ui& ui, const render::CommentSummary& comment, bool marked,
                       const std::string& author_name, CommentsPanelState& state,
                       std::optional<engine::EditOperation>& pending_edit,
                       std::optional<std::pair<std::uint64_t, std::uint64_t>>& selected_comment);

}  // namespace quirelet::gui
