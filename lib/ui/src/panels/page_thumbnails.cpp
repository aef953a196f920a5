// The Pages panel: one thumbnail per page, drawn only for the rows on screen, with selection,
// dragging to move pages, the drop line while dragging, and the page menu of a right click.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "panels/page_drag.hpp"
#include "panels/panels_draw.hpp"
#include "quirelet/ui/kit/font_scope.hpp"
#include "quirelet/ui/kit/popup_menu.hpp"
#include "quirelet/ui/kit/rows.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

// A tile reaches this far around its page image; its label sits under the tile.
constexpr float kTilePad = 8;
constexpr float kCaptionSize = 12;
constexpr float kRowGap = 4;
// Thumbnails kept around the rows on screen; farther ones give their textures back.
constexpr std::uint64_t kKeptAround = 48;

struct RowLayout {
  std::vector<float> tops;     // per page, from the list's top, plus the total height at the end
  std::vector<float> heights;  // of each page's tile
};

RowLayout lay_out_rows(const std::vector<render::PageInfo>& pages, float thumb_width, float caption) {
  RowLayout layout;
  layout.tops.reserve(pages.size() + 1);
  layout.heights.reserve(pages.size());
  float y = 0;
  for (const render::PageInfo& page : pages) {
    const float height = thumb_width * std::max(page.height, 0.0F) / std::max(page.width, 1.0F) + 2 * kTilePad;
    layout.tops.push_back(y);
    layout.heights.push_back(height);
    y += height + caption + kRowGap;
  }
  layout.tops.push_back(y);
  return layout;
}

void handle_escape(PanelFrame& frame) {
  PageSelectionState& selection = frame.pages;
  if (selection.selected_pages.empty() || ImGui::IsAnyItemActive() || ImGui::GetIO().WantTextInput) return;
  if (!ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows)) return;
  if (!ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) return;
  selection.selected_pages.clear();
  const std::uint64_t pages = frame.session.inspection.pages.size();
  selection.selection_anchor = frame.tab.current_page < pages ? std::optional(frame.tab.current_page) : std::nullopt;
}

// The drop line, the count beside the pointer and the auto-scroll of a drag in progress, and the
// move once the pointer is let go.
void follow_drag(PanelFrame& frame, const RowLayout& layout, float list_top, float left, float thumb_width) {
  PanelDocument& doc = frame.doc;
  frame.tab.view.auto_scrolling = false;
  if (!doc.dragged_pages) return;
  const bool released = ImGui::IsMouseReleased(ImGuiMouseButton_Left);
  if (!released && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
    doc.dragged_pages.reset();
    return;
  }
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  if (!ImGui::IsMousePosValid(&pointer)) {
    if (released) doc.dragged_pages.reset();
    return;
  }
  std::vector<float> centres(layout.heights.size());
  for (std::size_t i = 0; i < centres.size(); ++i) centres[i] = list_top + layout.tops[i] + layout.heights[i] / 2;
  const std::uint64_t insertion = drop_insertion_index(centres, pointer.y);
  const std::size_t count = centres.size();
  // The line is measured from the page images, which sit inside their tiles' padding.
  const float line_y = insertion < count
                           ? list_top + layout.tops[insertion] + kTilePad - 3
                           : list_top + layout.tops[count - 1] + layout.heights[count - 1] - kTilePad + 20;
  const float image_left = left + kTilePad;
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddLine(ImVec2(image_left, line_y), ImVec2(image_left + thumb_width, line_y), colour(frame.palette.accent), 3);
  // Through the plural rules rather than "1 page" and "{n} pages": Russian or Czech need a third
  // form for counts such as 2 or 5, which two fixed texts cannot give.
  const std::string label = ui::plural(ui::current_language(), doc.dragged_pages->size(), "{n} page", "{n} pages");
  {
    const ui::kit::FontScope face(frame.ui, ui::kMediumFamily, 12);
    ImGui::GetForegroundDrawList()->AddText(ImGui::GetFont(), ImGui::GetFontSize(),
                                            ImVec2(pointer.x + 14, pointer.y + 14), colour(frame.palette.link),
                                            label.c_str());
  }
  const float top = ImGui::GetWindowPos().y;
  const float bottom = top + ImGui::GetWindowHeight();
  const bool up = pointer.y < top + 40 && ImGui::GetScrollY() > 0;
  const bool down = pointer.y > bottom - 40 && ImGui::GetScrollY() < ImGui::GetScrollMaxY();
  if (pointer.y < top + 40) ImGui::SetScrollY(std::max(0.0F, ImGui::GetScrollY() - 10));
  if (pointer.y > bottom - 40) ImGui::SetScrollY(std::min(ImGui::GetScrollMaxY(), ImGui::GetScrollY() + 10));
  if (!released) {
    // Near an edge the list goes on scrolling while the pointer rests there.
    frame.tab.view.auto_scrolling = up || down;
    if (frame.tab.view.auto_scrolling) frame.ui.context().request_repaint();
    return;
  }
  const auto drop = plan_page_drop(*std::exchange(doc.dragged_pages, std::nullopt), insertion, frame.tab.current_page);
  if (!drop) return;
  frame.pages.selected_pages = PageSet(drop->selection.begin(), drop->selection.end());
  frame.pages.selection_anchor = drop->selection.front();
  frame.area.pending_edit = engine::EditOperation::MovePages{drop->pages, drop->destination};
  frame.area.goto_page_request = NavigationRequest{drop->current_page, {}};
}

// Brings the current page's row into the list when the view moved to another page; a row
// already whole on screen is left where it is.
void follow_current_page(PanelDocument& doc, const RowLayout& layout, float list_origin, float view_height,
                         std::uint64_t current) {
  if (doc.followed_page == current || current + 1 >= layout.tops.size()) return;
  // The list opens where it was; a move of the view afterwards scrolls it, but not one made
  // from the list itself (a click, a drop, the page menu) while the pointer works there.
  const bool moved = doc.followed_page.has_value();
  doc.followed_page = current;
  const bool in_list =
      ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByPopup);
  if (!moved || in_list) return;
  const float top = list_origin + layout.tops[current];
  const float bottom = list_origin + layout.tops[current + 1];
  const float scroll = ImGui::GetScrollY();
  if (top >= scroll && bottom <= scroll + view_height) return;
  ImGui::SetScrollY(std::max(0.0F, top - std::max(0.0F, view_height - (bottom - top)) / 2));
}

constexpr const char* kPageMenu = "thumbnail_page_menu";

// Makes `page` the only selected page, and the one shown, unless it is among the pages acted on
// (the selection, or the current page when nothing is selected); true when it already was.
bool target_page(PanelFrame& frame, std::uint64_t page) {
  PageSelectionState& selection = frame.pages;
  const bool targeted =
      selection.selected_pages.empty() ? page == frame.tab.current_page : selection.selected_pages.contains(page);
  if (!targeted && page < frame.session.inspection.pages.size()) {
    selection.selected_pages = PageSet{page};
    selection.selection_anchor = page;
    frame.area.goto_page_request = NavigationRequest{page, {}};
  }
  return targeted;
}

// The menu acts on the page right-clicked, or on the selection that holds it.
void open_page_menu(PanelFrame& frame, std::uint64_t page) {
  (void)target_page(frame, page);
  ui::kit::open_popup_menu(kPageMenu);
}

void thumbnail_context_menu(PanelFrame& frame) {
  const ui::kit::PopupMenuScope menu(frame.ui, kPageMenu, ui::tr("Page menu"));
  if (!menu.open()) return;
  const auto ask = [&](PageActionRequest request) { frame.area.page_action_request = request; };
  if (ui::kit::menu_entry(frame.ui, ui::tr("Extract pages"))) ask({PageAction::Extract});
  ImGui::Separator();
  if (ui::kit::menu_entry(frame.ui, ui::tr("Cut"), frame.page_edits_allowed)) ask({PageAction::CopyOrCut, 0, true});
  if (ui::kit::menu_entry(frame.ui, ui::tr("Copy"))) ask({PageAction::CopyOrCut, 0, false});
  if (ui::kit::menu_entry(frame.ui, ui::tr("Paste after"), frame.page_edits_allowed)) ask({PageAction::Paste});
}

float caption_height(ui::kit::Ui& ui) {
  const ui::kit::FontScope medium(ui, ui::kMediumFamily, kCaptionSize);
  return ImGui::GetTextLineHeight();
}

struct TileMarks {
  bool current = false;
  bool selected = false;
};

// The tile: a rounded fill behind the current or selected page (with an accent outline when
// selected) or the hovered one, the page's image on white inset by the tile's padding, framed
// heavier for the current page, and the page's label under the tile.
void paint_tile(PanelFrame& frame, const ui::kit::Response& cell, const std::string& label, const PageTexture* picture,
                TileMarks marks) {
  const ui::Palette& palette = frame.palette;
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 t0(static_cast<float>(cell.rect.x0), static_cast<float>(cell.rect.y0));
  const ImVec2 t1(static_cast<float>(cell.rect.x1), static_cast<float>(cell.rect.y1));
  if (marks.current || marks.selected) {
    list->AddRectFilled(t0, t1, colour(palette.selection), 8);
    if (marks.selected) {
      list->AddRect(ImVec2(t0.x + 0.75F, t0.y + 0.75F), ImVec2(t1.x - 0.75F, t1.y - 0.75F), colour(palette.accent), 8,
                    0, 1.5F);
    }
  } else if (cell.hovered) {
    list->AddRectFilled(t0, t1, colour(palette.hover), 8);
  }
  const ImVec2 p0(t0.x + kTilePad, t0.y + kTilePad);
  const ImVec2 p1(t1.x - kTilePad, t1.y - kTilePad);
  list->AddRectFilled(p0, p1, IM_COL32_WHITE);
  if (picture != nullptr) list->AddImage(picture->handle(), p0, p1);
  list->AddRect(p0, p1, colour(marks.current ? palette.accent : palette.border), 0, 0, marks.current ? 2.0F : 1.0F);
  const ui::kit::FontScope medium(frame.ui, ui::kMediumFamily, kCaptionSize);
  const float width = ImGui::CalcTextSize(label.c_str()).x;
  list->AddText(ImVec2((t0.x + t1.x - width) / 2, t1.y),
                colour(marks.current || marks.selected ? palette.link : palette.text_secondary), label.c_str());
}

// A plain click leaves the selection empty and shows the page; Shift ranges from the anchor and
// Ctrl (or Command) toggles the page, taking the current page along when nothing was selected.
void click_tile(PanelFrame& frame, std::uint64_t page) {
  const ImGuiIO& io = ImGui::GetIO();
  const bool command = io.KeyCtrl || io.KeySuper;
  const std::uint64_t count = frame.session.inspection.pages.size();
  if (!io.KeyShift && !command) {
    frame.pages.selected_pages.clear();
    frame.pages.selection_anchor = page;
    if (page < count) frame.area.goto_page_request = NavigationRequest{page, {}};
    return;
  }
  select_page_with_modifiers(frame.pages, page, count, frame.tab.current_page, {io.KeyShift, command}, true);
}

// A drag from a page outside the pages acted on makes that page the only one, then carries the
// pages acted on.
void start_drag(PanelFrame& frame, std::uint64_t page) {
  const bool targeted = target_page(frame, page);
  frame.doc.dragged_pages = pages_to_act_on(frame.pages.selected_pages, targeted ? frame.tab.current_page : page);
}

// One tile where the cursor stands: its picture and label, and what a click, a drag or the
// secondary button on it does.
void draw_page_thumbnail(PanelFrame& frame, std::uint64_t page, ImVec2 size) {
  PanelDocument& doc = frame.doc;
  const std::string& label = frame.session.inspection.pages[page].label;
  const bool selected = frame.pages.selected_pages.contains(page);
  const std::string name = ui::fill_placeholders(ui::tr("Page {label}"), {{"label", label}});
  const auto cell = ui::kit::row_button(frame.ui, name, size, selected, {.id = "thumb" + std::to_string(page)});
  const auto cached = doc.thumbnails.find(page);
  const PageTexture* picture =
      cached != doc.thumbnails.end() && cached->second.texture ? &*cached->second.texture : nullptr;
  paint_tile(frame, cell, label, picture, {frame.tab.current_page == page, selected});
  if (cell.clicked && !doc.dragged_pages) click_tile(frame, page);
  if (cell.dragged && !doc.dragged_pages && frame.page_edits_allowed) start_drag(frame, page);
  if (cell.secondary_clicked) open_page_menu(frame, page);
}

}  // namespace

std::vector<render::RenderRequest> draw_thumbnails(PanelFrame& frame) {
  PanelDocument& doc = frame.doc;
  const auto& pages = frame.session.inspection.pages;
  std::vector<render::RenderRequest> wanted;
  if (pages.empty()) return wanted;
  handle_escape(frame);
  const float avail = ImGui::GetContentRegionAvail().x;
  const float thumb_width = std::floor(std::min(avail - 40, 150.0F));
  if (thumb_width < 16) return wanted;
  const float caption = caption_height(frame.ui);
  const RowLayout layout = lay_out_rows(pages, thumb_width, caption);
  const float list_origin = ImGui::GetCursorPosY();
  const float list_top = ImGui::GetCursorScreenPos().y;
  const float left = ImGui::GetCursorScreenPos().x + (avail - thumb_width) / 2 - kTilePad;
  const float view_height = ImGui::GetWindowHeight();
  follow_current_page(doc, layout, list_origin, view_height, frame.tab.current_page);
  const float scroll = ImGui::GetScrollY();
  const float from = scroll - list_origin;
  const auto first_row = static_cast<std::size_t>(
      std::max<std::ptrdiff_t>(0, std::ranges::upper_bound(layout.tops, from) - layout.tops.begin() - 1));
  std::size_t row = std::min(first_row, pages.size() - 1);
  const std::size_t first = row;
  // A thumbnail not drawn yet, or drawn at another size, is asked for.
  const auto want_thumbnail = [&](std::uint64_t page) {
    const auto cached = doc.thumbnails.find(page);
    const float scale = thumb_width * frame.pixels_per_point / std::max(pages[page].width, 1.0F);
    if (cached != doc.thumbnails.end() && (cached->second.scale == scale || cached->second.failed)) return;
    render::RenderRequest request;
    request.page = page;
    request.zoom_key = doc.revision;
    request.scale = scale;
    wanted.push_back(request);
  };
  for (; row < pages.size() && layout.tops[row] < from + view_height; ++row) {
    ImGui::SetCursorPosY(list_origin + layout.tops[row]);
    ImGui::SetCursorScreenPos(ImVec2(left, ImGui::GetCursorScreenPos().y));
    draw_page_thumbnail(frame, row, ImVec2(thumb_width + 2 * kTilePad, layout.heights[row]));
    want_thumbnail(row);
  }
  // Tiles within 200 points of the list's view are asked for too, after the ones on screen, so
  // that scrolling finds them drawn.
  constexpr float kAhead = 200;
  for (std::size_t r = first; r-- > 0 && layout.tops[r + 1] > from - kAhead;) want_thumbnail(r);
  for (std::size_t r = row; r < pages.size() && layout.tops[r] < from + view_height + kAhead; ++r) want_thumbnail(r);
  thumbnail_context_menu(frame);
  doc.visible_thumbnails = std::pair<std::uint64_t, std::uint64_t>{first, row == first ? first : row - 1};
  // The whole list's height, so the scroll bar spans every page.
  ImGui::SetCursorPosY(list_origin + layout.tops.back());
  ImGui::Dummy(ImVec2(avail, 1));
  follow_drag(frame, layout, list_top, left, thumb_width);
  const std::uint64_t keep_from = first - std::min<std::uint64_t>(first, kKeptAround);
  const std::uint64_t keep_to = row + kKeptAround;
  std::erase_if(doc.thumbnails, [&](const auto& t) { return t.first < keep_from || t.first > keep_to; });
  return wanted;
}

}  // namespace quirelet::gui
