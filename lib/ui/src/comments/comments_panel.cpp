// The comments panel's body: the search field, "Add a comment", the empty states and the listed
// comments as cards under their group headings, each card a click target that selects its
// comment and shows it on the page.
#include "comments/comments_panel.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "comments/comments_text.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icons.hpp"
#include "quirelet/ui/kit/menus.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

using Op = engine::EditOperation;

// The card's content is indented by 10, so a bar of 4 at the left edge stays clear of it.
constexpr float kSelectionBarWidth = 4;
constexpr ImU32 kSelectionBarColour = IM_COL32(1, 101, 221, 255);

// The card frame is painted behind what the card draws, once the card's size is known.
class BehindChannel {
 public:
  // Drawing starts in channel 1, the front one, so the card's content can go out before the
  // frame's size is known. Dear ImGui does not nest splits of one draw list, so nothing drawn
  // inside the scope may split this list again.
  explicit BehindChannel(ImDrawList* list) : list_(list) {
    list_->ChannelsSplit(2);
    list_->ChannelsSetCurrent(1);
  }
  // Merging puts channel 0 under channel 1. Until it runs, the list stays split, so it sits in the
  // destructor to cover each way out of the scope.
  ~BehindChannel() { list_->ChannelsMerge(); }
  BehindChannel(const BehindChannel&) = delete;
  BehindChannel& operator=(const BehindChannel&) = delete;
  // There is no way back to the front channel, so this is called only once all of the card's
  // content is drawn.
  void behind() { list_->ChannelsSetCurrent(0); }

 private:
  ImDrawList* list_;
};

// The dash keeps neighbouring numbers apart: page 1, index 23 gives "1-23" while page 12, index 3
// gives "12-3".
std::string card_id(CommentKey key) {
  return std::to_string(key.page) + "-" + std::to_string(key.index);
}

// The field shows while `search_text` holds a value, even an empty one. The focus request is used
// up by the first frame that draws the field; while the field is closed the early return leaves it
// pending.
void search_field(PanelFrame& frame, CommentsPanelState& state) {
  if (!state.search_text) return;
  const bool focus = std::exchange(state.focus_search, false);
  (void)ui::kit::text_field(frame.ui, ui::tr("Comment search"), *state.search_text,
                            field_options(ui::tr("Search comments"), ImGui::GetContentRegionAvail().x, focus));
  ui::kit::space_between(6);
}

// Yields an operation only on the frame in which Enter ends the typing; on other frames the result
// is empty and the typed text stays in the panel's state.
std::optional<Op> add_comment_field(PanelFrame& frame, CommentsPanelState& state, const CommentsArea& area) {
  std::optional<Op> result;
  {
    const ui::kit::StyleVarGuard margin(ImGuiStyleVar_FramePadding, ImVec2(8, 6));
    (void)ui::kit::text_field(frame.ui, ui::tr("Add a comment"), state.new_comment_text,
                              field_options(ui::tr("Add a comment"), ImGui::GetContentRegionAvail().x));
  }
  // Clicking elsewhere also deactivates the field, so the key press is what tells a commit from a
  // mere loss of focus. The test concerns the last item drawn and must therefore follow the field
  // before another item is submitted.
  const bool entered = ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false);
  const auto& pages = frame.session.inspection.pages;
  // The trimmed copy decides whether there is anything to add and becomes the note's text, so
  // input of spaces alone adds nothing.
  const std::string text(base::trim_unicode_white_space(state.new_comment_text));
  if (entered && !text.empty() && !pages.empty() && area.tool_settings != nullptr) {
    // Keeps the index within the list: with 5 pages, a current page of 7 becomes 4. The check for
    // an empty list above keeps `size() - 1` from wrapping round.
    const std::uint64_t page = std::min<std::uint64_t>(frame.tab.current_page, pages.size() - 1);
    const auto at = new_note_point(pages[page]);
    result =
        styled_comment_operation(page, *area.tool_settings, area.tool_settings->author_name, CommentTool::StickyNote,
                                 annot::StickyNote{annot::NoteIcon::Note, {at[0], at[1]}}, text);
    // Cleared only once an operation has been made, so an Enter that could not add a note loses no
    // typing.
    state.new_comment_text.clear();
  }
  ui::kit::space_between(8);
  return result;
}

void empty_state(PanelFrame& frame, bool can_edit) {
  // Added to the space that the field above already left.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 30);
  const float avail = ImGui::GetContentRegionAvail().x;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImU32 muted = ui::kit::color(frame.palette.text_weak);
  const float cx = at.x + avail / 2;
  ui::kit::paint_icon(frame.ui, ImVec2(cx - 18, at.y), ImVec2(cx + 18, at.y + 36), "message-square-text", 36,
                      frame.palette.text_weak);
  // Claims the full width and the icon's 36 units of height in the layout, so that the text starts
  // below the icon.
  ImGui::Dummy(ImVec2(avail, 36));
  ui::kit::space_between(8);
  const auto centred = [&](std::string_view text, ImU32 colour) {
    const float width = ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
    // With 300 available, a text 120 wide starts 90 in. A wider text keeps the left edge and is
    // left to wrap.
    if (width < avail) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (avail - width) / 2);
    wrapped_text(frame.ui, text, colour);
  };
  centred(ui::tr("No comments yet."), ui::kit::color(frame.palette.text_secondary));
  if (can_edit) centred(ui::tr("Pick a tool in the quick bar, or type above."), muted);
}

// Page groups get an icon, the page's label and a count at the right; the other groups get their
// text alone.
void group_heading(PanelFrame& frame, const render::CommentSummary& c, const CommentGroup& group, CommentSortKey key) {
  // Added to the space that the card or the field above already left.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 6);
  const ImU32 secondary = ui::kit::color(frame.palette.text_secondary);
  const auto& comments = frame.session.inspection.annotations;
  if (key == CommentSortKey::Page) {
    const auto& pages = frame.session.inspection.pages;
    // A page index outside the page list falls back to its number counted from one: index 4 reads
    // "5".
    const std::string label =
        c.page_index < pages.size() ? pages[c.page_index].label : std::to_string(c.page_index + 1);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ui::kit::paint_icon(frame.ui, at, ImVec2(at.x + 14, at.y + 14), "chevron-down", 14, frame.palette.text_secondary);
    ImGui::Dummy(ImVec2(14, 14));
    ImGui::SameLine();
    {
      const FontScope semibold(frame.ui, ui::kSemiboldFamily, 12.5F);
      wrapped_text(frame.ui, ui::fill_placeholders(ui::tr("Page {label}"), {{"label", label}}), secondary);
    }
    // Counted over the whole comment list, so a search or filter that hides cards does not lower
    // the number.
    const std::string count = std::to_string(top_level_count(comments, c.page_index));
    // Right-aligns the count with a margin of 4: a content edge at 260 and a text 14 wide give
    // 242. In a very narrow window the offset becomes 0, which SameLine takes as "directly after
    // the previous item".
    ImGui::SameLine(std::max(0.0F, ImGui::GetWindowContentRegionMax().x - ImGui::CalcTextSize(count.c_str()).x - 4));
    wrapped_text(frame.ui, count, ui::kit::color(frame.palette.text_weak));
    ui::kit::space_between(2);
    return;
  }
  const FontScope semibold(frame.ui, ui::kSemiboldFamily, 12.5F);
  wrapped_text(frame.ui, group.translate ? ui::tr(group.key) : std::string_view(group.key), secondary);
}

// The card's accessible name, in the window's language: who wrote what.
std::string card_label(const render::CommentSummary& c) {
  const std::string author = c.author ? *c.author : std::string(ui::tr("Unknown author"));
  std::string text = ui::fill_placeholders(ui::tr("{kind} by {author}"),
                                           {{"kind", std::string(ui::tr(comment_kind_name(c)))}, {"author", author}});
  if (c.contents && !c.contents->empty()) text += ": " + *c.contents;
  return text;
}

// Holds references only and lives for one pass over the list. The cards share `result` with the
// add field.
struct CardContext {
  PanelFrame& frame;
  CommentsArea& area;
  CommentsPanelState& state;
  std::optional<Op>& result;
};

// Handles one card in a fixed order: click target if unselected, content, frame behind it, header
// target if selected, then clicks and menu. `selected` is read once at the start, so a click
// changes the card's look and its click area from the next frame on.
void draw_card(CardContext& cx, const render::CommentSummary& c) {
  PanelFrame& frame = cx.frame;
  const auto& comments = frame.session.inspection.annotations;
  auto& selection = frame.tab.view.selected_comment;
  const CommentKey key = key_of(c);
  const bool selected = selection == std::pair{key.page, key.index};
  const bool editing =
      cx.state.comment_edit && cx.state.comment_edit->page == key.page && cx.state.comment_edit->index == key.index;
  const CommentReview review = review_of(comments, c);
  // Makes the fixed names "card", "card-height" and "card-menu" distinct for each card. It must
  // precede the GetID calls, or all cards would share one stored height and one selection time.
  const ui::kit::IdGuard scope(card_id(key).c_str());
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID height_key = ImGui::GetID("card-height");
  const ImGuiID selected_at_key = ImGui::GetID("selected-at");

  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  const std::string label = card_label(c);
  const std::string tip =
      ui::fill_placeholders(ui::tr("{kind} — click to show it on the page"), {{"kind", ui::tr(comment_kind_name(c))}});
  std::optional<ui::kit::Response> click;
  // An unselected card is one click target: it goes first, so that it has the pointer before
  // anything drawn on it (the card was as tall on the last frame).
  if (!selected) {
    // A card without a stored height yet gets 60 for one frame; the real height is stored further
    // down.
    const float height = storage->GetFloat(height_key, 60);
    click = ui::kit::custom_widget(frame.ui,
                                   area("card", ImVec2(width, height), label, ui::kit::Role::Button, false, origin));
  }

  std::optional<Op> pending;
  ui::kit::Bounds header;
  bool menu_clicked = false;
  std::optional<ui::kit::Bounds> anchor;
  ImDrawList* list = ImGui::GetWindowDrawList();
  {
    BehindChannel channels(list);
    // The frame's margins are its own: the toolkit's item spacing does not come on top of them.
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + 10));
    ImGui::Indent(10);
    {
      const ui::kit::GroupGuard column;
      ImGui::PushItemWidth(width - 18);
      {
        // An item of no height but full width makes the group at least that wide, whatever the
        // content needs. Zero vertical spacing keeps it from pushing the content down. The 18 is
        // the indent of 10 plus 8 at the right.
        const ui::kit::StyleVarGuard flush(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
        ImGui::Dummy(ImVec2(width - 18, 0));
      }
      CommentCardInput input{.palette = frame.palette,
                             .comment = c,
                             .comment_colour = comment_display_colour(
                                 c.color, {frame.palette.accent.r, frame.palette.accent.g, frame.palette.accent.b}),
                             .selected = selected,
                             .can_edit = cx.area.can_edit,
                             .menu_clicked = false,
                             .menu_anchor = std::nullopt,
                             .marked = review.marked,
                             .pending_edit = pending,
                             .author_name = cx.area.tool_settings->author_name,
                             .editing = editing,
                             .reply_text = cx.state.reply_text,
                             // Only Reply in the page's menu asks for the selected card to be
                             // brought into view, and it means to write the reply.
                             .focus_reply = selected && cx.state.scroll_to_selected,
                             .comment_edit = cx.state.comment_edit,
                             .key = key,
                             .review_status = review.status,
                             .replies = review.shown};
      header = comment_card(frame.ui, input);
      // `comment_card` reports back through its input, so the button's click and the menu's anchor
      // are read after the call.
      menu_clicked = input.menu_clicked;
      anchor = input.menu_anchor;
      ImGui::PopItemWidth();
    }
    ImGui::Unindent(10);
    // The group leaves the cursor one item spacing below the card's last line.
    const float bottom = ImGui::GetCursorScreenPos().y - spacing + 10;
    ImGui::SetCursorScreenPos(ImVec2(origin.x, bottom));
    // Moving the cursor alone does not extend the window's content; submitting an item there makes
    // the lower margin count towards the scroll range.
    ImGui::Dummy(ImVec2(0, 0));
    // Read back as the click area's height on the next frame, and below for scrolling and the
    // double-click test.
    storage->SetFloat(height_key, bottom - origin.y);
    channels.behind();
    const ImVec2 max(origin.x + width, bottom);
    if (selected) {
      list->AddRectFilled(origin, max, ui::kit::color(ui::kit::scaled(frame.palette.hover, 0.7F)), 6);
      // The selection bar keeps one blue in both themes, so the chosen card reads at a glance.
      list->AddRectFilled(origin, ImVec2(origin.x + kSelectionBarWidth, bottom), kSelectionBarColour, 6,
                          ImDrawFlags_RoundCornersLeft);
    }
    list->AddLine(ImVec2(origin.x + 10, bottom + 2), ImVec2(max.x - 10, bottom + 2),
                  ui::kit::color(frame.palette.separator), 1);
  }
  if (selected) {
    // The header target is placed back at the top of the card, so the cursor is saved and restored
    // for the next card to start below this one.
    const ImVec2 keep = ImGui::GetCursorScreenPos();
    click = ui::kit::custom_widget(
        frame.ui,
        area("card", ImVec2(static_cast<float>(header.x1 - header.x0), static_cast<float>(header.y1 - header.y0)),
             label, ui::kit::Role::Button, true, ImVec2(static_cast<float>(header.x0), static_cast<float>(header.y0))));
    ImGui::SetCursorScreenPos(keep);
    // Both requests are used up here. The second exchange stands first in the condition because a
    // true `reply` in front of it would skip it and leave that flag set for a later scroll.
    const bool reply = std::exchange(cx.state.scroll_to_selected, false);
    if (std::exchange(cx.state.reveal_selected, false) || reply) {
      // Brings the card's middle to the window's middle. The call wants a position relative to the
      // window: a card at 500 that is 110 tall has its middle at 555, and a window at 100 makes
      // that 455.
      const float middle = origin.y + storage->GetFloat(height_key, 0) / 2;
      ImGui::SetScrollFromPosY(middle - ImGui::GetWindowPos().y, 0.5F);
    }
  }
  ui::kit::space_between(5);

  if (click) {
    ui::kit::hover_text(frame.ui, *click, tip);
    if (click->hovered) frame.ui.context().set_cursor(ui::shell::CursorShape::PointingHand);
    // A selected card senses only its header row, and a click there shows the comment again.
    if (click->clicked) {
      selection = std::pair{key.page, key.index};
      // Any click on a card drops the reply draft, including one on the header of the card already
      // selected.
      cx.state.reply_text.clear();
      cx.area.show_on_page = key;
      storage->SetFloat(selected_at_key, static_cast<float>(ImGui::GetTime()));
    }
    if (click->double_clicked && cx.area.can_edit) {
      cx.state.comment_edit = CommentEdit{key.page, key.index, c.contents.value_or("")};
    }
  }
  // The first click of a double click selects the card, which then senses clicks on its header
  // only: a second click anywhere on the card it has just selected still completes the double
  // click that edits it.
  if (selected && cx.area.can_edit && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) &&
      ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
      ImGui::IsMouseHoveringRect(origin, ImVec2(origin.x + width, origin.y + storage->GetFloat(height_key, 0))) &&
      ImGui::GetTime() - storage->GetFloat(selected_at_key, -1000) <= ImGui::GetIO().MouseDoubleClickTime) {
    // A card with no stored selection time reads as -1000, so the time test fails for it. Selected
    // at 12.0 and pressed again at 12.2, a card passes a limit of 0.3.
    cx.state.comment_edit = CommentEdit{key.page, key.index, c.contents.value_or("")};
  }

  // The card's menu, at its "More" button.
  if (menu_clicked) ui::kit::toggle_popup("card-menu");
  {
    // Opens the menu at the button's lower left corner; without an anchor from the card no
    // position is passed.
    const std::optional<ImVec2> at =
        anchor ? std::optional(ImVec2(static_cast<float>(anchor->x0), static_cast<float>(anchor->y1))) : std::nullopt;
    const ui::kit::PopupScope menu(frame.ui, "card-menu", 160, at);
    if (menu.open()) {
      comment_card_menu(frame.ui, c, review.marked, cx.area.tool_settings->author_name, cx.state, pending, selection);
    }
  }
  // Assigned only when this card produced an edit, so cards without one leave an earlier result
  // alone. If two arise in one frame, the later replaces the earlier.
  if (pending) cx.result = std::move(pending);
}

}  // namespace

// Edits are returned, not applied here, since the listed cards are pointers into the session's
// comment list and it must not change during the loop. `frame.comments` must be set.
std::optional<engine::EditOperation> comments_panel(PanelFrame& frame) {
  CommentsArea& area = *frame.comments;
  CommentsPanelState& state = area.tabs[frame.tab.document_id];
  const auto& comments = frame.session.inspection.annotations;
  std::optional<Op> result;
  search_field(frame, state);
  if (area.can_edit) result = add_comment_field(frame, state, area);
  if (comments.empty()) {
    empty_state(frame, area.can_edit);
  } else {
    auto listed = listed_comments(comments, search_query(state.search_text), state.filters);
    if (listed.empty()) {
      wrapped_text(frame.ui, ui::tr("No comments match."), ui::kit::color(frame.palette.text_secondary));
    }
    // Headings appear where neighbouring cards differ in group, so sorting has to come first to
    // bring equal groups together.
    sort_comments(listed, state.sort_key);
    std::optional<CommentGroup> last;
    CardContext cx{frame, area, state, result};
    for (const render::CommentSummary* c : listed) {
      const auto group = comment_group(*c, state.sort_key);
      // Groups A, A, B give headings before the first and the third card. Sorting by date yields
      // no group and so no headings.
      if (group && group != last) group_heading(frame, *c, *group, state.sort_key);
      last = group;
      draw_card(cx, *c);
    }
  }
  return result;
}

}  // namespace quirelet::gui
