// The menus of the comments panel: a card's menu, and the title row's "More options" (order and
// document commands) and "Filter comments" menus with the "Search comments" toggle.
#include <imgui.h>

#include "comments/comment_tool_logic.hpp"
#include "comments/comments_panel.hpp"
#include "comments/comments_text.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/colour_swatches.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icon_button.hpp"
#include "quirelet/ui/kit/menus.hpp"
#include "quirelet/ui/kit/rows.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

using Op = engine::EditOperation;

// The review states in the order the status menus list them, with the engine's values.
constexpr std::pair<std::string_view, std::uint8_t> kStatusMenu[] = {
    {"None", 0}, {"Accepted", 1}, {"Cancelled", 3}, {"Completed", 4}, {"Rejected", 2}};

// These ids tie each toggle_popup call to the PopupScope that draws the menu, so both must use the
// same constant and the two menus must keep different ids.
constexpr const char* kMoreMenu = "comments-more-options";
constexpr const char* kFilterMenu = "comments-filter";

// `hidden` lists the keys that are filtered out, so a key missing from it is shown and its box is
// ticked. The list is touched only in a frame where the box changed.
void filter_checkbox(ui::kit::Ui& ui, std::vector<std::string>& hidden, std::string_view key, std::string_view label,
                     std::string_view section) {
  bool shown = std::ranges::find(hidden, key) == hidden.end();
  // The section prefix keeps ids apart when the same key turns up in two sections, as an author
  // called "Highlight" would beside the type: "author:Highlight" and "type:Highlight". The id uses
  // the key, not the translated label.
  const std::string id = std::string(section) + ":" + std::string(key);
  if (ui::kit::check_box(ui, label, shown, widget_options(true, id)).changed) set_key_shown(hidden, key, shown);
}

void colour_filter_row(ui::kit::Ui& ui, const std::string& key, const std::optional<std::array<float, 3>>& colour,
                       std::vector<std::string>& hidden) {
  const ColourLabel label = comment_colour_label(colour);
  // Only labels flagged for translation go through the lookup; the others are shown as they stand.
  filter_checkbox(ui, hidden, key, label.translate ? std::string(ui::tr(label.text)) : label.text, "colour");
  if (!colour) return;
  ImGui::SameLine();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // Limits the value before the conversion to int, which is undefined for NaN or a float out of
  // range. 0.5 becomes 127.5 and is cut to 127, 1.2 becomes 306 and is held at 255, and a negative
  // value or NaN fails `v > 0` and gives 0.
  const auto channel = [&](std::size_t i) {
    const float v = (*colour)[i] * 255.0F;
    return static_cast<int>(v > 0 ? std::min(v, 255.0F) : 0.0F);
  };
  ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(at.x, at.y + 4), ImVec2(at.x + 12, at.y + 16),
                                            IM_COL32(channel(0), channel(1), channel(2), 255), 2);
  // Painting through the draw list does not advance the layout. This item uses up the SameLine
  // above; without it the next row's checkbox would land beside this one.
  ImGui::Dummy(ImVec2(12, 12));
}

void section_heading(ui::kit::Ui& ui, std::string_view text) {
  (void)ui::kit::label(ui, ui::tr(text));
}

// Sort choices are written straight to `state`, while the document commands only leave their id in
// `command` for the caller to act on. `hidden` changes the wording of the first command, not its
// id.
void comments_more_options_menu(ui::kit::Ui& ui, const ui::Palette& palette, CommentsPanelState& state, bool hidden,
                                std::optional<std::string>& command) {
  section_heading(ui, "Sort by");
  for (std::size_t i = 0; i < kSortKeyLabels.size(); ++i) {
    // The position in kSortKeyLabels is the enumerator's value, so the labels must stay in the
    // order of CommentSortKey.
    const auto key = static_cast<CommentSortKey>(i);
    if (ui::kit::radio_option(ui, ui::tr(kSortKeyLabels[i]), state.sort_key == key, palette).clicked) {
      state.sort_key = key;
      ui::kit::close_menus();
    }
  }
  ui::kit::menu_separator();
  const std::pair<std::string_view, std::string_view> commands[] = {
      {hidden ? "Show all comments" : "Hide all comments", "comment.hide_all"},
      {"Create PDF comment summary…", "comment.summarize"},
      {"Export all to data file…", "comment.export"},
      {"Import comments…", "comment.import"},
  };
  for (const auto& [label, id] : commands) {
    if (ui::kit::menu_entry(ui, ui::tr(label)).clicked) command = std::string(id);
  }
}

// The type, author and colour sections list what filter_choices finds in `comments`, while status
// and checkmark list fixed keys. Each box edits its own hidden list in `filters` directly, so
// there is nothing to confirm or undo when the menu closes.
void comments_filter_menu(ui::kit::Ui& ui, const std::vector<render::CommentSummary>& comments, CommentFilters& filters,
                          bool any_filter_active) {
  const FilterChoices choices = filter_choices(comments);
  section_heading(ui, "Type");
  for (const std::string& type : choices.types) filter_checkbox(ui, filters.hidden_types, type, ui::tr(type), "type");
  ui::kit::menu_separator();
  section_heading(ui, "Author");
  for (const std::string& author : choices.authors) {
    // An empty author name is still the key that gets hidden; only its label is replaced.
    filter_checkbox(ui, filters.hidden_authors, author, author.empty() ? ui::tr("Unknown author") : author, "author");
  }
  ui::kit::menu_separator();
  section_heading(ui, "Status");
  for (const std::string_view key : kStatusKeys)
    filter_checkbox(ui, filters.hidden_statuses, key, ui::tr(key), "status");
  ui::kit::menu_separator();
  section_heading(ui, "Colour");
  for (const auto& [key, colour] : choices.colours) colour_filter_row(ui, key, colour, filters.hidden_colours);
  ui::kit::menu_separator();
  section_heading(ui, "Checkmark");
  for (const std::string_view key : kCheckmarkKeys) {
    filter_checkbox(ui, filters.hidden_checkmarks, key, ui::tr(key), "checkmark");
  }
  // `any_filter_active` was read before the boxes above were drawn, so this button appears in the
  // frame after the first box is unticked.
  if (any_filter_active && ui::kit::button(ui, ui::tr("Show all")).clicked) filters.clear();
}

// Where a button's drop-down opens: under the button, its left edge on the button's.
ImVec2 under(const ui::kit::Response& button) {
  return {static_cast<float>(button.rect.x0), static_cast<float>(button.rect.y1) + 4};
}

}  // namespace

// Lays the buttons out from right to left: "More options" at `first`, the filter 30 further left
// and the search 60 further left. Each click toggles its popup before the matching PopupScope is
// tried in the same frame. Without a comments area nothing is drawn.
void comments_panel_header(PanelFrame& frame, float first) {
  if (frame.comments == nullptr) return;
  CommentsArea& area = *frame.comments;
  CommentsPanelState& state = area.tabs[frame.tab.document_id];
  const auto& comments = frame.session.inspection.annotations;
  const bool any_filter_active = state.filters.any_filter_active();

  ImGui::SameLine(first);
  const auto more = ui::kit::icon_button(frame.ui, ui::tr("More options"), "ellipsis", 26, false, frame.palette,
                                         widget_options(true, "comments_more"));
  if (more.clicked) ui::kit::toggle_popup(kMoreMenu);
  {
    // The enclosing block ends the popup's scope before the next header button is placed.
    const ui::kit::PopupScope menu(frame.ui, kMoreMenu, 220, under(more));
    if (menu.open()) comments_more_options_menu(frame.ui, frame.palette, state, area.comments_hidden, area.command);
  }
  ImGui::SameLine(first - 30);
  const auto filter = ui::kit::icon_button(frame.ui, ui::tr("Filter comments"), "filter", 26, any_filter_active,
                                           frame.palette, widget_options(true, "comments_filter"));
  if (filter.clicked) ui::kit::toggle_popup(kFilterMenu);
  {
    const ui::kit::PopupScope menu(frame.ui, kFilterMenu, 200, under(filter));
    if (menu.open()) comments_filter_menu(frame.ui, comments, state.filters, any_filter_active);
  }
  ImGui::SameLine(first - 60);
  // The optional itself is the toggle: an empty string means the search is open with nothing
  // typed, and no value means it is closed. Closing therefore discards the typed text.
  const bool searching = state.search_text.has_value();
  const auto search = ui::kit::icon_button(frame.ui, ui::tr("Search comments"), "search", 26, searching, frame.palette,
                                           widget_options(true, "comments_search"));
  if (search.clicked) {
    if (searching) {
      state.search_text.reset();
    } else {
      state.search_text = std::string();
      state.focus_search = true;
    }
  }
}

// Serves both the card's menu and the context submenu. The value sent comes from the table and not
// from the row's position: the last row, "Rejected", sends 2.
void review_status_list(ui::kit::Ui& ui, const render::CommentSummary& comment, const std::string& author_name,
                        bool enabled, std::optional<engine::EditOperation>& pending_edit) {
  for (const auto& [label, value] : kStatusMenu) {
    if (ui::kit::menu_entry(ui, ui::tr(label), entry_options(enabled, "status-" + std::string(label))).clicked) {
      pending_edit = Op{Op::SetReviewStatus{author_name, comment.page_index, comment.annot_index, value}};
    }
  }
}

// Leaves `pending_edit` alone until a swatch is picked. A comment without a colour passes an empty
// `current`, so there is no colour to ring.
void comment_colour_list(ui::kit::Ui& ui, const render::CommentSummary& comment, bool enabled,
                         std::optional<engine::EditOperation>& pending_edit) {
  // The swatches the tool bar and the properties dialog offer, the comment's own colour ringed.
  std::optional<std::array<double, 3>> current;
  if (comment.color) current = std::array<double, 3>{(*comment.color)[0], (*comment.color)[1], (*comment.color)[2]};
  const auto picked = ui::kit::colour_swatches(ui, current, {.enabled = enabled});
  if (!picked) return;
  engine::CommentStyleChange change;
  // Only the colour is filled in; the rest of the change stays as default-constructed.
  change.color = annot::RgbColor{(*picked)[0], (*picked)[1], (*picked)[2]};
  pending_edit = Op{Op::SetCommentProperties{std::move(change), comment.page_index, comment.annot_index}};
  ui::kit::close_menus();
}

void comment_context_submenus(ui::kit::Ui& ui, std::optional<engine::EditOperation>& pending_edit,
                              const std::string& author_name, const render::CommentSummary& comment, bool enabled) {
  // Declaring the scope in the `if` ends it with the body, so "Colour" is added to the parent menu
  // and not inside "Set status".
  if (const ui::kit::SubmenuScope status(ui, ui::tr("Set status"), enabled); status.open()) {
    review_status_list(ui, comment, author_name, enabled, pending_edit);
  }
  if (const ui::kit::SubmenuScope colours(ui, ui::tr("Colour"), enabled); colours.open()) {
    comment_colour_list(ui, comment, enabled, pending_edit);
  }
}

// Apart from copying text, the entries only record what was asked for: edits of the document go to
// `pending_edit`, and the editor, properties and default-style requests go to `state`.
// `pending_edit` holds one operation, so a new one replaces whatever was there.
void comment_card_menu(ui::kit::Ui& ui, const render::CommentSummary& comment, bool marked,
                       const std::string& author_name, CommentsPanelState& state,
                       std::optional<engine::EditOperation>& pending_edit,
                       std::optional<std::pair<std::uint64_t, std::uint64_t>>& selected_comment) {
  const CommentKey key = key_of(comment);
  if (ui::kit::menu_entry(ui, ui::tr_ctx(ui::current_language(), "comment menu", "Edit")).clicked) {
    state.comment_edit = CommentEdit{key.page, key.index, comment.contents.value_or("")};
  }
  if (const ui::kit::SubmenuScope status(ui, ui::tr("Set status")); status.open()) {
    review_status_list(ui, comment, author_name, true, pending_edit);
  }
  if (ui::kit::menu_entry(ui, ui::tr(marked ? "Remove checkmark" : "Mark with checkmark")).clicked) {
    // Sends the wanted state, not a toggle: a marked comment shows "Remove checkmark" and sends
    // false.
    pending_edit = Op{Op::SetCheckmark{author_name, key.page, key.index, !marked}};
  }
  // The temporary string lives until the call returns, which keeps the c_str() pointer valid for
  // its duration.
  if (ui::kit::menu_entry(ui, ui::tr("Copy text")).clicked)
    ImGui::SetClipboardText(comment.contents.value_or("").c_str());
  if (ui::kit::menu_entry(ui, ui::tr("Properties…")).clicked) state.properties_request = key;
  // Offered whatever the permissions: it changes the tool, not the document.
  const bool has_tool = comment_tool_for(comment).has_value();
  // Greyed out when no tool corresponds to the comment, as there is then nothing to hold the
  // defaults.
  if (ui::kit::menu_entry(ui, ui::tr("Make Current Properties Default"), entry_options(has_tool)).clicked) {
    state.make_default_request = key;
  }
  ui::kit::menu_separator();
  if (ui::kit::menu_entry(ui, ui::tr("Delete"), entry_options(!comment.locked)).clicked) {
    // The selection is a page and an index, which after the deletion could match nothing or a
    // different annotation. It is dropped whichever comment it was on.
    selected_comment.reset();
    pending_edit = Op{Op::DeleteComment{key.page, key.index}};
  }
}

}  // namespace quirelet::gui
