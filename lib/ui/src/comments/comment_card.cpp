// One comment card: the header with the kind badge, author, date and buttons, the contents or
// the edit field, the review status, the replies and, on the selected card, the reply field.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <optional>
#include <string>

#include "comments/comments_panel.hpp"
#include "comments/comments_text.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icon_button.hpp"
#include "quirelet/ui/kit/icons.hpp"
#include "quirelet/ui/kit/multiline_field.hpp"
#include "quirelet/ui/kit/rows.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

using Op = engine::EditOperation;

ImU32 rgb(std::array<std::uint8_t, 3> c) {
  return IM_COL32(c[0], c[1], c[2], 255);
}

ui::Rgba opaque(std::array<std::uint8_t, 3> c) {
  return {c[0], c[1], c[2], 255};
}

// Serves both the test for an empty reply and the posted text, so the two agree on what counts as
// blank.
std::string trimmed(std::string_view text) {
  return std::string(base::trim_unicode_white_space(text));
}

// The edit field with Save and Cancel; Escape anywhere in the window cancels.
void draw_edit(ui::kit::Ui& ui, CommentCardInput& in, float right) {
  // The caller must have checked that an edit exists; it is dereferenced here without a test. The
  // reference dies with the reset calls below and must not be used after them.
  CommentEdit& edit = *in.comment_edit;
  const std::string id = "comment-edit-" + std::to_string(in.key.page) + "-" + std::to_string(in.key.index);
  const ui::kit::IdGuard scope(id.c_str());
  const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  const float width = std::max(40.0F, right - ImGui::GetCursorScreenPos().x);
  // The field asks for focus only while no widget is active and no text input is wanted, so it
  // doesn't pull the keyboard away from another field on each frame.
  const bool nothing_focused = ImGui::GetCurrentContext()->ActiveId == 0 && !ImGui::GetIO().WantTextInput;
  (void)ui::kit::multiline_field(ui, ui::tr("Edit comment"), edit.text, field_options({}, width, nothing_focused), 2);
  if (ui::kit::text_pill_button(ui, ui::tr("Save"), true, in.palette, {}, 12).clicked) {
    ImGui::ClearActiveID();
    // The edit is moved out before the reset destroys it. Its own page and index name the comment
    // to change, not the card's key.
    CommentEdit done = std::move(*in.comment_edit);
    in.comment_edit.reset();
    in.pending_edit = Op{Op::EditComment{std::move(done.text), done.page, done.index}};
    return;
  }
  ImGui::SameLine();
  if (ui::kit::button(ui, ui::tr("Cancel")).clicked || escape) {
    ImGui::ClearActiveID();
    in.comment_edit.reset();
  }
}

// Both early returns come before the spacing, so a comment without a status, or with one that has
// no badge, leaves no gap.
void draw_status(ui::kit::Ui& ui, const CommentCardInput& in, float right) {
  if (!in.review_status) return;
  const auto badge = status_badge(*in.review_status);
  if (!badge) return;
  ui::kit::space_between(4);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ui::kit::paint_icon(ui, at, ImVec2(at.x + 13, at.y + 13), badge->icon, 13, opaque(badge->rgb));
  // Painting the icon takes no room in the layout. This reserves its 13 points and 2 more, so the
  // status text lands beside it.
  ImGui::Dummy(ImVec2(15, 13));
  ImGui::SameLine();
  const FontScope medium(ui, ui::kMediumFamily, 11.5F);
  wrapped_text(ui, ui::tr(*in.review_status), rgb(badge->rgb), right);
}

// Stacks the replies under the card, each as a badge with a column of author, date and contents to
// its right.
void draw_replies(ui::kit::Ui& ui, const CommentCardInput& in, float right) {
  const ImU32 muted = ui::kit::color(in.palette.text_weak);
  for (const render::CommentSummary* reply : in.replies) {
    ui::kit::space_between(8);
    const ImVec2 row = ImGui::GetCursorScreenPos();
    // The connecting line runs in the gap above the badge: for a reply starting at y 200 it goes
    // from 186 to 198.
    ImGui::GetWindowDrawList()->AddLine(ImVec2(row.x + 12, row.y - 14), ImVec2(row.x + 12, row.y - 2),
                                        ui::kit::color(in.palette.border), 1.5F);
    comment_badge(ui, in.palette, std::nullopt, reply_initials(reply->author),
                  {in.palette.text_weak.r, in.palette.text_weak.g, in.palette.text_weak.b});
    ImGui::SameLine();
    // The group keeps the lines after the first to the right of the badge; without it they would
    // start again at the left margin. It closes at the end of each turn of the loop.
    const ui::kit::GroupGuard column;
    const ui::kit::StyleVarGuard spacing(ImGuiStyleVar_ItemSpacing, ImVec2(6, 2));
    {
      const FontScope semibold(ui, ui::kSemiboldFamily, 12);
      wrapped_text(ui, reply->author ? std::string_view(*reply->author) : ui::tr("Reply"),
                   ui::kit::color(in.palette.text), right);
    }
    if (reply->modified) {
      ImGui::SameLine();
      const FontScope small(ui, ui::kInterFont, 11);
      truncated_text(ui, *reply->modified, muted, std::max(20.0F, right - ImGui::GetCursorScreenPos().x));
    }
    const FontScope body(ui, ui::kInterFont, 12.5F);
    wrapped_text(ui, reply->contents.value_or(""), ui::kit::color(in.palette.text), right);
  }
}

void draw_reply_field(ui::kit::Ui& ui, CommentCardInput& in, float right) {
  ui::kit::space_between(8);
  ImGui::Indent(34);
  const std::string id = "comment-reply-" + std::to_string(in.key.page) + "-" + std::to_string(in.key.index);
  const ui::kit::IdGuard scope(id.c_str());
  // The 56 points taken off leave room for the Post button on the same row. With the right edge at
  // 400 and the field starting at 134, it is 210 wide; on a narrow card it stops shrinking at 40.
  const auto field =
      ui::kit::text_field(ui, ui::tr("Add a reply"), in.reply_text,
                          field_options(ui::tr("Add a reply"),
                                        std::max(40.0F, right - ImGui::GetCursorScreenPos().x - 56), in.focus_reply));
  // This must directly follow the field, as ImGui answers for the last item drawn. Losing focus
  // alone is not enough, since a click elsewhere also ends the editing; only Enter in the same
  // frame posts.
  const bool entered = ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false);
  (void)field;
  ImGui::SameLine();
  const bool ready = !trimmed(in.reply_text).empty();
  const bool post = ui::kit::button(ui, ui::tr("Post"), widget_options(ready)).clicked;
  ImGui::Unindent(34);
  if ((post || entered) && ready) {
    // A field being edited keeps its own copy of the text; it lets go of it first.
    ImGui::ClearActiveID();
    // The exchange empties the field for the next reply while the text moves into the edit.
    std::string text = trimmed(std::exchange(in.reply_text, {}));
    in.pending_edit = Op{Op::ReplyToComment{std::move(text), in.author_name, in.key.page, in.key.index}};
  }
}

}  // namespace

// Draws a round badge at the cursor, holding an icon, initials or both. The disc is a grey chosen
// by the theme; the tint colours only what is on it, adjusted for the theme for an icon and used
// as it is for initials.
void comment_badge(ui::kit::Ui& ui, const ui::Palette& palette, std::optional<std::string_view> icon,
                   std::optional<std::string_view> text, std::array<std::uint8_t, 3> tint) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // Moves the layout past the badge, so that a following SameLine continues beside it; the
  // painting below goes by the saved position.
  ImGui::Dummy(ImVec2(26, 26));
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 centre(at.x + 13, at.y + 13);
  list->AddCircleFilled(centre, 12, palette.dark ? IM_COL32(85, 85, 85, 255) : IM_COL32(216, 216, 216, 255));
  const auto centred = [&](std::string_view shown, ImU32 colour) {
    // The end pointer is passed because a string_view need not end in a null character. The size
    // is measured in the current font, so the caller sets the font first.
    const ImVec2 size = ImGui::CalcTextSize(shown.data(), shown.data() + shown.size());
    list->AddText(ImVec2(centre.x - size.x / 2, centre.y - size.y / 2), colour, shown.data(),
                  shown.data() + shown.size());
  };
  if (icon)
    ui::kit::paint_icon(ui, at, ImVec2(at.x + 26, at.y + 26), *icon, 13, opaque(badge_tint(tint, palette.dark)));
  if (text) {
    const FontScope semibold(ui, ui::kSemiboldFamily, 10.5F);
    centred(*text, rgb(tint));
  }
}

// Draws the card from top to bottom and returns the header's area without its buttons. Changes are
// not applied here: a click or an entered reply leaves an operation in pending_edit, and the More
// button reports through menu_anchor and menu_clicked, which are written only when the controls
// are shown.
ui::kit::Bounds comment_card(ui::kit::Ui& ui, CommentCardInput& in) {
  const render::CommentSummary& c = in.comment;
  const ImU32 muted = ui::kit::color(in.palette.text_weak);
  const bool controls = in.selected && in.can_edit;
  // Header row.
  const ImVec2 header_min = ImGui::GetCursorScreenPos();
  // The card's inner margin on the right is 8 points.
  const float right = header_min.x + ImGui::GetContentRegionAvail().x - 8;
  comment_badge(ui, in.palette, kind_icon(c.subtype), std::nullopt, in.comment_colour);
  ImGui::SameLine();
  ImVec2 author_end;
  {
    // The author takes the row up to the button group, the date only what is left. A longer
    // author is cut there rather than drawn on under the buttons, where it would hide them.
    float buttons = c.locked ? 13 + 4 : 0;
    // These widths must match the place calls below, gaps included. A selected, editable and
    // locked card reserves 13 + 4 + 22 + 4 + 22 + 4 = 69 points.
    if (controls) {
      buttons += 22 + 4 + 22 + 4;
    } else if (in.marked) {
      buttons += 14 + 4;
    }
    const FontScope semibold(ui, ui::kSemiboldFamily, 12.5F);
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 4);
    truncated_text(ui, c.author ? std::string_view(*c.author) : ui::tr("Unknown author"),
                   ui::kit::color(in.palette.text), std::max(20.0F, right - ImGui::GetCursorScreenPos().x - buttons));
    // Read right after the author's text, while that is still the last item; the date is
    // positioned from it.
    author_end = ImGui::GetItemRectMax();
  }
  // The buttons, right to left from the row's right edge.
  float group_left = right;
  float group_edge = right;
  // Lays out one button to the left of the previous one. group_edge is the left side of the last
  // one placed, group_left the limit for the next, 4 points further. From a right edge of 400, two
  // 22 point buttons start at 378 and 352, and group_left ends at 348.
  const auto place = [&](float width) {
    group_left -= width;
    group_edge = group_left;
    ImGui::SameLine();
    ImGui::SetCursorScreenPos(ImVec2(group_left, header_min.y + 2));
    group_left -= 4;
  };
  if (controls) {
    place(22);
    const auto more =
        ui::kit::icon_button(ui, ui::tr("More"), "ellipsis", 22, false, in.palette, widget_options(true, "more"));
    in.menu_anchor = more.rect;
    in.menu_clicked = more.clicked;
    place(22);
    const std::string_view tip = in.marked ? ui::tr("Remove checkmark") : ui::tr("Mark with checkmark");
    // Named for what it is; the hover text says what a click does, and the menu's entry of the
    // same words stays the one of that name.
    const auto check = ui::kit::named_icon_button(ui, ui::tr("Checkmark"), tip, "circle-check", 22, in.marked,
                                                  in.palette, widget_options(true, "check"));
    // Asks for the opposite of the present state; the mark shown changes only once the caller
    // passes a new value.
    if (check.clicked) in.pending_edit = Op{Op::SetCheckmark{in.author_name, in.key.page, in.key.index, !in.marked}};
  } else if (in.marked) {
    // Without the controls a checkmark is only a label, so it can be seen but not toggled.
    place(14);
    const auto mark =
        ui::kit::custom_widget(ui, area("marked", ImVec2(14, 14), ui::tr("Marked"), ui::kit::Role::Label));
    ui::kit::paint_icon(ui, mark.rect, "circle-check", 14, in.palette.accent);
    ui::kit::hover_text(ui, mark, ui::tr("Marked"));
  }
  if (c.locked) {
    place(13);
    const auto lock =
        ui::kit::custom_widget(ui, area("locked", ImVec2(13, 13), ui::tr("Locked"), ui::kit::Role::Label));
    ui::kit::paint_icon(ui, lock.rect, "lock", 13, in.palette.text_weak);
    ui::kit::hover_text(ui, lock, ui::tr("Locked"));
  }
  // The date, in the header row between the author and the buttons, on the author's baseline.
  ImGui::SetCursorScreenPos(header_min);
  ImGui::Dummy(ImVec2(0, 0));
  // At least the badge's 26 points, and more when the frame height is larger.
  const float header_height = std::max(26.0F, ImGui::GetFrameHeight());
  if (c.modified) {
    const FontScope small(ui, ui::kInterFont, 11);
    const float x = author_end.x + 6;
    ImGui::SetCursorScreenPos(ImVec2(x, author_end.y - ImGui::GetTextLineHeight()));
    // With 10 points or less left, the date is dropped instead of being cut to nothing readable.
    if (group_left - x > 10) truncated_text(ui, *c.modified, muted, group_left - x);
  }
  // The buttons and the date have moved the cursor about, so the body's start is set from the
  // header's own corner.
  ImGui::SetCursorScreenPos(ImVec2(header_min.x, header_min.y + header_height));
  const float header_bottom = ImGui::GetCursorScreenPos().y;

  // Body.
  ImGui::Dummy(ImVec2(0, 4));
  ImGui::Indent(34);
  if (in.editing && in.comment_edit) {
    draw_edit(ui, in, right);
  } else {
    // Missing contents and empty contents are treated alike.
    const bool has_text = c.contents && !c.contents->empty();
    const std::string_view text = has_text ? std::string_view(*c.contents) : ui::tr(comment_kind_name(c));
    const FontScope body(ui, ui::kInterFont, 13);
    const ImU32 colour = ui::kit::color(has_text ? in.palette.text : in.palette.text_weak);
    // The kind's name stands in for empty contents, in italics so it is not read as them.
    std::optional<SlantScope> slant;
    // The optional lets the slant start under a condition and still last until the text below is
    // drawn.
    if (!has_text) slant.emplace();
    // Only the selected card shows its whole text; the others keep to one line cut at the right
    // margin.
    if (in.selected) {
      wrapped_text(ui, text, colour, right);
    } else {
      truncated_text(ui, text, colour, std::max(10.0F, right - ImGui::GetCursorScreenPos().x));
    }
  }
  draw_status(ui, in, right);
  // The replies start at the card's left edge with badges of their own, and the reply field sets
  // its own indent.
  ImGui::Unindent(34);
  draw_replies(ui, in, right);
  if (controls) draw_reply_field(ui, in, right);

  ui::kit::Bounds header{header_min.x, header_min.y, right, header_bottom};
  // The area ends 2 points before the leftmost button, so it doesn't overlap any of them: with
  // buttons starting at 352 it ends at 350. Without buttons it still gives up 2 points, and it
  // never ends left of its start.
  const double cut = group_edge - 2;
  if (cut < header.x1) header.x1 = std::max(header.x0, cut);
  return header;
}

}  // namespace quirelet::gui
