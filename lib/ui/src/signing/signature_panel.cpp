// The Signatures side panel: one collapsible row per signature field, the body of an open row
// with its status, details and field link, the row's menu, and "Validate all". The panel only
// leaves its request in the area; the application carries it out after drawing.
#include <imgui.h>

#include <algorithm>

#include "comments/comments_text.hpp"
#include "panels/panel_rows.hpp"
#include "panels/panels_draw.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/font_scope.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icon_button.hpp"
#include "quirelet/ui/kit/icons.hpp"
#include "quirelet/ui/kit/popup_menu.hpp"
#include "quirelet/ui/kit/rows.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

using ui::tr;

// Side of the square chevron button; the row's icon and title are centred on this height.
constexpr float kChevron = 20;

// Empty leaves the switch for the grey below, as an out-of-range value would. Without a default
// case, a compiler that checks switches can point out a look added later.
ui::Rgba look_colour(SignatureLook look) {
  switch (look) {
    case SignatureLook::Valid: return {0x2d, 0x9d, 0x78, 255};
    case SignatureLook::Problems: return {0xe6, 0x86, 0x19, 255};
    case SignatureLook::Invalid: return {0xd7, 0x37, 0x3f, 255};
    case SignatureLook::Empty: break;
  }
  return {0x80, 0x80, 0x80, 255};
}

// Must cover the same looks as look_colour, since the header draws this icon in that colour.
std::string_view look_icon(SignatureLook look) {
  switch (look) {
    case SignatureLook::Valid: return "circle-check";
    case SignatureLook::Problems: return "triangle-alert";
    case SignatureLook::Invalid: return "circle-x";
    case SignatureLook::Empty: break;
  }
  return "pen-line";
}

ImU32 muted_colour(const ui::Palette& palette) {
  return palette.dark ? IM_COL32(0xAE, 0xAE, 0xB6, 255) : IM_COL32(0x5E, 0x5E, 0x66, 255);
}

ImU32 link_colour(const ui::Palette& palette) {
  return palette.dark ? IM_COL32(0x8C, 0xB6, 0xFA, 255) : IM_COL32(0x17, 0x55, 0xC4, 255);
}

// One line of a signature's details: the translated label, ": " and the value as it stands.
void detail_line(ui::kit::Ui& ui, std::string_view label, std::string_view value) {
  // The label is translated here, so callers pass the English lookup text and not an already
  // translated one.
  ui::kit::label(ui, std::string(tr(label)) + ": " + std::string(value));
}

// Runs in each frame that draws the open row's body, but builds the entries only while the popup
// is open. The entries belong to this call, so a chosen action can be moved out of its entry. It
// is left in the area's single request slot, where a later request in the same frame replaces it.
void signature_row_menu(PanelFrame& frame, const sign::SignatureReport& report, std::string_view menu_id) {
  const ui::kit::PopupMenuScope menu(frame.ui, menu_id, tr("Signature"));
  if (!menu.open()) return;
  for (SignatureMenuEntry& entry : signature_menu_entries(report)) {
    if (ui::kit::menu_entry(frame.ui, tr(entry.label), true)) frame.area.signature_action = std::move(entry.action);
  }
}

// An unsigned field gets only its signing button and returns before the group and the menu. For a
// signed one, everything up to EndGroup forms one item, and a right-click anywhere on that item
// opens the menu.
void signature_row_body(PanelFrame& frame, const sign::SignatureReport& report) {
  if (!report.is_signed) {
    if (ui::kit::text_pill_button(frame.ui, tr("Sign this field…"), true, frame.palette,
                                  {true, "sign_" + report.field_name})
            .clicked) {
      frame.area.signature_action = signature_action::SignField{report.field_name};
    }
    return;
  }
  // The same string has to reach open_popup_menu and signature_row_menu, or the click would open a
  // popup that nobody draws. The field name in it keeps the rows' menus apart.
  const std::string menu_id = "signature_menu_" + report.field_name;
  ImGui::BeginGroup();
  {
    const FontScope heading(frame.ui, ui::kSemiboldFamily, 12);
    ui::kit::label(frame.ui, tr(signature_status_heading(report.status)));
  }
  {
    const FontScope small(frame.ui, ui::kInterFont, 11.5F);
    const ui::kit::StyleColorGuard muted(ImGuiCol_Text, muted_colour(frame.palette));
    // The report's sentences are drawn as they stand, without a lookup.
    for (const std::string& sentence : report.sentences) ui::kit::label(frame.ui, "• " + sentence);
  }
  ui::kit::space_between(4);
  {
    const FontScope heading(frame.ui, ui::kSemiboldFamily, 12);
    ui::kit::label(frame.ui, tr("Signature Details"));
  }
  {
    const FontScope small(frame.ui, ui::kInterFont, 11.5F);
    for (const auto& [label, value] : signature_detail_lines(report)) {
      detail_line(frame.ui, label, value);
    }
    // The page index counts from 0 and the text from 1: index 0 reads as page 1, while GoToPage
    // gets the index unchanged. A field without a page gets a plain line with its name and no
    // link.
    if (report.page_index) {
      const std::string text =
          ui::fill_placeholders(tr("Field: {field} on page {p}"),
                                {{"field", report.field_name}, {"p", std::to_string(*report.page_index + 1)}});
      const ui::kit::StyleColorGuard link(ImGuiCol_Text, link_colour(frame.palette));
      const auto clicked = ui::kit::selectable_label(frame.ui, false, text, {true, "field_link_" + report.field_name});
      // Underlines the link along the bottom of its rectangle, only as wide as the text. The width
      // is measured in the current font, so this has to stay inside the scope of the small font
      // the label was drawn with.
      ImGui::GetWindowDrawList()->AddLine(
          ImVec2(static_cast<float>(clicked.rect.x0), static_cast<float>(clicked.rect.y1)),
          ImVec2(static_cast<float>(clicked.rect.x0) + ImGui::CalcTextSize(text.c_str()).x,
                 static_cast<float>(clicked.rect.y1)),
          link_colour(frame.palette));
      if (clicked.clicked) frame.area.signature_action = signature_action::GoToPage{*report.page_index};
    } else {
      detail_line(frame.ui, "Field", report.field_name);
    }
  }
  ui::kit::space_between(4);
  ImGui::EndGroup();
  // The item rectangle is that of the last item, here the group just ended. Another widget drawn
  // between EndGroup and this test would shrink the clickable area to itself.
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Right) &&
      ImGui::IsMouseHoveringRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax())) {
    ui::kit::open_popup_menu(menu_id);
  }
  // Called whether or not there was a click, because an open popup has to be submitted again in
  // every frame to stay on screen.
  signature_row_menu(frame, report, menu_id);
}

// The row's chevron, its status icon in the status colour and its title; true when the chevron
// or the title was clicked.
bool signature_row_header(PanelFrame& frame, const std::string& key, bool expanded, SignatureLook look,
                          const std::string& title) {
  // Label and icon change with the state, so the button takes its identity from the field name,
  // which stays the same when the row is toggled.
  const auto chevron =
      ui::kit::icon_button(frame.ui, tr(expanded ? "Collapse" : "Expand"), expanded ? "chevron-down" : "chevron-right",
                           kChevron, false, frame.palette, {.id = key});
  ImGui::SameLine();
  // The status in its colour before the title, on the chevron's middle.
  const float row_top = ImGui::GetCursorPosY();
  // The 16-point icon starts (20 - 16) / 2 = 2 points below the row's top.
  ImGui::SetCursorPosY(row_top + (kChevron - 16) / 2);
  (void)ui::kit::icon(frame.ui, ui::kit::icon_image(look_icon(look), 16, look_colour(look)));
  ImGui::SameLine();
  const ui::kit::FontScope face(frame.ui, ui::kSemiboldFamily, 12.5F);
  ImGui::SetCursorPosY(row_top + (kChevron - ImGui::GetTextLineHeight()) / 2);
  const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::color(frame.palette.text));
  // The prefix keeps the title's id different from the chevron's, which is the bare key.
  const bool title_clicked = ui::kit::selectable_label(frame.ui, false, title, {.id = "sig_" + key}).clicked;
  return chevron.clicked || title_clicked;
}

void signature_panel_empty(PanelFrame& frame) {
  (void)ui::kit::icon(frame.ui, ui::kit::icon_image("signature", 32, frame.palette.icon));
  ui::kit::space_between(6);
  const ui::kit::StyleColorGuard text(ImGuiCol_Text, muted_colour(frame.palette));
  ui::kit::label(frame.ui, tr("This document has no signatures."));
}

}  // namespace

// The session's signatures must be present, as they are dereferenced without a test. Which rows
// are open is kept in the area by field name, so it outlasts the frame and does not depend on the
// rows' order.
void draw_signatures(PanelFrame& frame) {
  if (ui::kit::text_pill_button(frame.ui, tr("Validate all"), false, frame.palette, {true, "validate_all"}).clicked) {
    frame.area.signature_action = signature_action::ValidateAll{};
  }
  ui::kit::space_between(6);
  const auto ordered = ordered_signatures(*frame.session.features.signatures);
  if (ordered.empty()) return signature_panel_empty(frame);
  auto& expanded = frame.area.expanded_signatures;
  for (const sign::SignatureReport* report : ordered) {
    const std::string& key = report->field_name;
    // Read before the header handles a click, so the body below follows the state the chevron was
    // drawn with. A toggled row therefore opens or closes in the next frame.
    const bool open = std::ranges::find(expanded, key) != expanded.end();
    // Puts the widgets of this row under the field's name, so equal labels in different rows do
    // not share an id.
    const ui::kit::IdGuard id(key.c_str());
    const SignatureLook look = signature_look(*report);
    if (signature_row_header(frame, key, open, look, signature_title(*report))) {
      if (open) {
        std::erase(expanded, key);
      } else {
        expanded.push_back(key);
      }
    }
    if (open) signature_row_body(frame, *report);
  }
}

}  // namespace quirelet::gui
