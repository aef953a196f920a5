// The side-panel rail, the host's header row and the bodies of the panels that are short lists.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <limits>

#include "comments/comments_panel.hpp"
#include "panels/panel_rows.hpp"
#include "panels/panels_draw.hpp"
#include "quirelet/ui/kit/font_scope.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icon_button.hpp"
#include "quirelet/ui/kit/icons.hpp"
#include "quirelet/ui/kit/rows.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/line_breaks.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"
#include "review/a11y_panel.hpp"
#include "review/compare_panel.hpp"

namespace quirelet::gui {
namespace {

constexpr float kRailButton = 34;
// The header row is as high as its 26-point buttons.
constexpr float kHeaderRow = 26;

bool has_content(const PanelFrame& frame, SidePanel panel) {
  const render::DocumentInspection& inspection = frame.session.inspection;
  switch (panel) {
    case SidePanel::Comments: return !inspection.annotations.empty();
    case SidePanel::Bookmarks: return !inspection.outline.empty();
    case SidePanel::Fields: return !inspection.fields.empty();
    case SidePanel::Layers: return !inspection.layers.empty();
    case SidePanel::Attachments: return !inspection.attachments.empty();
    case SidePanel::Signatures:
      return std::ranges::any_of(*frame.session.features.signatures,
                                 [](const sign::SignatureReport& r) { return r.is_signed; });
    default: return false;
  }
}

std::size_t signed_count(const PanelFrame& frame) {
  return static_cast<std::size_t>(std::ranges::count_if(*frame.session.features.signatures,
                                                        [](const sign::SignatureReport& r) { return r.is_signed; }));
}

std::optional<std::size_t> header_count(const PanelFrame& frame, SidePanel panel) {
  const render::DocumentInspection& inspection = frame.session.inspection;
  switch (panel) {
    case SidePanel::Comments:
      return static_cast<std::size_t>(std::ranges::count_if(
          inspection.annotations, [](const render::CommentSummary& c) { return !c.in_reply_to.has_value(); }));
    case SidePanel::Pages: return inspection.pages.size();
    case SidePanel::Fields: return inspection.fields.size();
    case SidePanel::Layers: return inspection.layers.size();
    case SidePanel::Attachments: return inspection.attachments.size();
    case SidePanel::Signatures: return signed_count(frame);
    case SidePanel::Compare:
      // Only a comparison of this document counts; another one's differences are not its own.
      if (frame.compare == nullptr || !frame.compare->compare_result ||
          frame.compare->compare_result->new_document != frame.tab.document_id) {
        return std::nullopt;
      }
      return frame.compare->compare_result->report.changes.size();
    default: return std::nullopt;
  }
}

// One piece of the header row in its own face, centred on the row's buttons.
void header_text(PanelFrame& frame, float row_top, std::string_view family, float size, ui::Rgba ink,
                 std::string_view text) {
  const ui::kit::FontScope face(frame.ui, family, size);
  ImGui::SetCursorPosY(row_top + (kHeaderRow - ImGui::GetFontSize()) / 2);
  const ui::kit::StyleColorGuard tint(ImGuiCol_Text, colour(ink));
  ui::kit::label(frame.ui, text);
}

void side_panel_header_buttons(PanelFrame& frame, SidePanel panel);

void side_panel_header(PanelFrame& frame, SidePanel panel) {
  const float row_top = ImGui::GetCursorPosY();
  header_text(frame, row_top, ui::kSemiboldFamily, 15.5F, frame.palette.text, ui::tr(side_panel_title(panel)));
  if (const auto count = header_count(frame, panel)) {
    ImGui::SameLine();
    header_text(frame, row_top, ui::kMediumFamily, 13, frame.palette.text_weak, std::to_string(*count));
  }
  if (panel == SidePanel::Pages && frame.pages.selected_pages.size() >= 2) {
    ImGui::SameLine();
    header_text(frame, row_top, ui::kMediumFamily, 12, frame.palette.link,
                ui::fill_placeholders(ui::tr("{n} pages selected"),
                                      {{"n", std::to_string(frame.pages.selected_pages.size())}}));
  }
  // The buttons that follow stand on the row's top again.
  ImGui::SameLine();
  ImGui::SetCursorPosY(row_top);
  ImGui::Dummy(ImVec2(0, kHeaderRow));
  side_panel_header_buttons(frame, panel);
  ui::kit::space_between(6);
}

// The bookmark options menu's contents: each entry asks the tree to open that many levels.
void bookmark_options_menu(PanelFrame& frame) {
  constexpr auto kAll = std::numeric_limits<std::uint64_t>::max();
  const std::pair<std::string_view, std::uint64_t> choices[] = {
      {"Expand all bookmarks", kAll}, {"Expand top-level bookmarks", 1}, {"Collapse all bookmarks", 0}};
  for (const auto& [text, level] : choices) {
    if (ui::kit::selectable_label(frame.ui, false, ui::tr(text)).clicked) {
      frame.area.expand_request = ExpandRequest{level};
      ImGui::CloseCurrentPopup();
    }
  }
}

// The header's buttons stand at its right end and are laid out right to left, as the window's
// other right-hand groups are: Close at the edge, then the panel's own buttons leftwards in the
// order they are listed (for bookmarks: options, then New).
void side_panel_header_buttons(PanelFrame& frame, SidePanel panel) {
  constexpr float kStep = 30;
  const bool editable = outline_editable(frame);
  float slot = ImGui::GetWindowContentRegionMax().x - 26;
  ImGui::SameLine(slot);
  // The side panel's own header button says "Close"; "Close panel" is the tools panel's.
  const auto close = ui::kit::icon_button(frame.ui, ui::tr("Close"), "x", kHeaderRow, false, frame.palette);
  if (close.clicked) {
    // Closed by hand, the comments panel stays away when a comment tool is chosen next.
    if (panel == SidePanel::Comments) frame.area.comments_panel_closed = true;
    frame.area.side_panel.reset();
  }
  slot -= kStep;
  if (panel == SidePanel::Comments) comments_panel_header(frame, slot);
  if (panel == SidePanel::Bookmarks && !frame.session.inspection.outline.empty()) {
    ImGui::SameLine(slot);
    slot -= kStep;
    const auto options =
        ui::kit::icon_button(frame.ui, ui::tr("Bookmark options"), "ellipsis", 26, false, frame.palette);
    if (options.clicked) ImGui::OpenPopup("bookmark_options");
    // The menu is never narrower than its longest English entry needs.
    ImGui::SetNextWindowSizeConstraints(ImVec2(200, 0), ImVec2(FLT_MAX, FLT_MAX));
    if (ImGui::BeginPopup("bookmark_options")) {
      bookmark_options_menu(frame);
      ImGui::EndPopup();
    }
  }
  if (panel == SidePanel::Bookmarks && editable) {
    ImGui::SameLine(slot);
    const auto added =
        ui::kit::icon_button(frame.ui, ui::tr("New bookmark (⌘B)"), "bookmark-plus", 26, false, frame.palette);
    if (added.clicked) frame.area.bookmark_action = bookmark_action::New{};
  }
}

void draw_comments(PanelFrame& frame) {
  if (frame.comments == nullptr) return;
  if (auto edit = comments_panel(frame)) frame.area.pending_edit = std::move(edit);
}

void draw_layers(PanelFrame& frame) {
  const auto& layers = frame.session.inspection.layers;
  if (layers.empty()) return panel_empty_state(frame, "layers", "This document has no layers.");
  const float width = ImGui::GetContentRegionAvail().x;
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const render::LayerState& layer = layers[i];
    const ui::kit::IdGuard id(static_cast<int>(i));
    const auto row = ui::kit::row_button(frame.ui, layer.name, ImVec2(width, 32), layer.visible,
                                         {.id = "layer" + std::to_string(i)});
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 min(static_cast<float>(row.rect.x0), static_cast<float>(row.rect.y0));
    if (row.hovered) list->AddRectFilled(min, ImVec2(min.x + width, min.y + 32), colour(frame.palette.hover), 6);
    ui::kit::paint_icon(frame.ui, ImVec2(min.x + 4, min.y + 7), ImVec2(min.x + 22, min.y + 25),
                        layer.visible ? "eye" : "eye-off", 16, frame.palette.icon);
    const float text_height = ImGui::GetTextLineHeight();
    list->AddText(ImVec2(min.x + 32, min.y + (32 - text_height) / 2),
                  colour(layer.visible ? frame.palette.text : frame.palette.text_weak), layer.name.c_str());
    ui::kit::hover_text(frame.ui, row, ui::tr(layer.visible ? "Hide layer" : "Show layer"));
    if (row.clicked) frame.area.layer_change = std::pair{i, !layer.visible};
  }
}

// A large muted icon over the message, each centred across the panel.
void empty_state_contents(ui::kit::Ui& ui, const ui::Palette& palette, std::string_view icon,
                          std::string_view message) {
  constexpr float kIcon = 36;
  const float room = ImGui::GetContentRegionAvail().x;
  if (kIcon < room) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (room - kIcon) / 2);
  (void)ui::kit::icon(ui, ui::kit::icon_image(icon, kIcon, palette.text_weak));
  ui::kit::space_between(8);
  const ui::kit::StyleColorGuard text(ImGuiCol_Text, colour(palette.text_secondary));
  const std::string_view shown = ui::tr(message);
  const auto measure = [](std::string_view piece) {
    return piece.empty() ? 0.0F : ImGui::CalcTextSize(piece.data(), piece.data() + piece.size()).x;
  };
  // A message too long for the panel wraps; each of its lines is centred on its own, so a short
  // last line sits in the middle under the others rather than at the left.
  const float left = ImGui::GetCursorPosX();
  const float avail = ImGui::GetContentRegionAvail().x;
  for (const std::string_view line : ui::wrap_lines(shown, avail, measure)) {
    const float width = measure(line);
    ImGui::SetCursorPosX(left + (width < avail ? (avail - width) / 2 : 0));
    ui::kit::label(ui, line);
  }
}

}  // namespace

void bookmark_search_field(ui::kit::Ui& ui, const ui::Palette& palette, std::string& search_text) {
  ui::kit::text_field(ui, ui::tr("Search"), search_text,
                      {.hint = std::string(ui::tr("Search")), .width = ImGui::GetContentRegionAvail().x - 32});
  ImGui::SameLine();
  const auto clear = ui::kit::icon_button(ui, ui::tr("Clear"), "x", 26, false, palette, {.id = "bookmark_clear"});
  if (clear.clicked) {
    // A field being edited keeps its own copy of the text; it lets go of it first.
    ImGui::ClearActiveID();
    search_text.clear();
  }
}

void panel_empty_state(PanelFrame& frame, std::string_view icon, std::string_view message) {
  // The state opens the panel's scroll area, so no item stands above this space to add its spacing.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 40);
  empty_state_contents(frame.ui, frame.palette, icon, message);
}

void side_panel_rail_button(PanelFrame& frame, const RailEntry& entry) {
  // A button scrolled out of the rail's sight keeps its place but is not drawn, so that nothing
  // names it where the view toolbar stands.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  if (!ImGui::IsRectVisible(at, ImVec2(at.x + kRailButton, at.y + kRailButton))) {
    ImGui::Dummy(ImVec2(kRailButton, kRailButton));
    return;
  }
  const bool selected = frame.area.side_panel == entry.panel;
  const std::string_view hover = ui::tr(entry.hover);
  const auto button = ui::kit::icon_button(frame.ui, hover, entry.icon, kRailButton, selected, frame.palette,
                                           {.id = std::string(entry.icon)});
  if (!selected && has_content(frame, entry.panel)) {
    ImGui::GetWindowDrawList()->AddCircleFilled(
        ImVec2(static_cast<float>(button.rect.x1) - 8, static_cast<float>(button.rect.y0) + 8), 3,
        colour(frame.palette.accent));
  }
  if (!button.clicked) return;
  if (selected) {
    frame.area.side_panel.reset();
    if (entry.panel == SidePanel::Comments) frame.area.comments_panel_closed = true;
  } else {
    frame.area.side_panel = entry.panel;
    if (entry.panel == SidePanel::Comments) frame.area.comments_panel_closed = false;
  }
}

std::vector<render::RenderRequest> side_panel_host(PanelFrame& frame) {
  const SidePanel panel = *frame.area.side_panel;
  side_panel_header(frame, panel);
  if (panel == SidePanel::Bookmarks && !frame.session.inspection.outline.empty()) {
    bookmark_search_field(frame.ui, frame.palette, frame.area.bookmark_search);
    ImGui::Dummy(ImVec2(0, 6));
  }
  const ui::kit::ChildGuard scroll("panel_scroll", ImVec2(0, 0), false, 0);
  return side_panel_contents(frame, panel);
}

std::vector<render::RenderRequest> side_panel_contents(PanelFrame& frame, SidePanel panel) {
  switch (panel) {
    case SidePanel::Comments: draw_comments(frame); break;
    case SidePanel::Bookmarks: draw_bookmarks(frame); break;
    case SidePanel::Pages: return draw_thumbnails(frame);
    case SidePanel::Fields: form_fields_panel(frame); break;
    case SidePanel::Layers: draw_layers(frame); break;
    case SidePanel::Attachments: draw_attachment_list(frame); break;
    case SidePanel::Signatures: draw_signatures(frame); break;
    case SidePanel::AccessibilityChecker:
      if (frame.accessibility != nullptr) {
        accessibility_panel(frame.ui, frame.palette, *frame.accessibility, frame.session.id);
      }
      break;
    case SidePanel::Search: draw_search_results(frame); break;
    case SidePanel::Compare:
      if (frame.compare != nullptr) {
        draw_compare_panel(frame, *frame.compare);
      } else {
        ui::kit::label(frame.ui, ui::tr("Compare this file with an older version: Compare files… in All tools."));
      }
      break;
  }
  return {};
}

}  // namespace quirelet::gui
