// The page organizer screen of a document tab: the bar with the selection status, the toolbar
// and the size controls, and the grid of page thumbnails with click, Shift and Ctrl selection,
// drag-and-drop moving, insert gaps and the page menu. Controls only leave requests in the
// organizer's state; they are carried out once the screen has been drawn.
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "page_dialogs/organizer_area.hpp"
#include "page_dialogs/organizer_pictures.hpp"
#include "page_view/middle_pan.hpp"
#include "quirelet/ui/kit/font_scope.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icon_button.hpp"
#include "quirelet/ui/kit/popup_menu.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/tile.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::gui {
namespace {

using engine::EditOperation;

// Packs a palette colour into the 32-bit form that ImGui's draw lists take; IM_COL32 decides the
// channel order.
ImU32 colour(ui::Rgba c) {
  return IM_COL32(c.r, c.g, c.b, c.a);
}

// One frame's inputs for the bar, the keys and the grid. The tab is a reference, so requests and
// selection changes land in the kept state. The page number and target pages are copies from the
// start of the frame, so a click in the grid reaches the bar's buttons only on the next frame.
// page_list is a view into the session's pages and holds only while those stay unchanged.
struct OrganizerBarInputs {
  OrganizerTab& tab;
  ui::Palette palette;
  std::uint64_t current_page = 0;
  std::uint64_t page_count = 0;
  std::span<const render::PageInfo> page_list;
  bool edits_allowed = false;
  bool document_modified = false;
  std::vector<std::uint64_t> target_pages;
  // The first and last of the target pages.
  std::uint64_t first_target = 0;
  std::uint64_t last_target = 0;
};

ui::kit::WidgetOptions enabled_if(bool enabled) {
  ui::kit::WidgetOptions options;
  options.enabled = enabled;
  return options;
}

ui::kit::WidgetOptions with_id(std::string id) {
  ui::kit::WidgetOptions options;
  options.id = std::move(id);
  return options;
}

// An empty `selected` is for tiles without a selected state, such as the insert gaps; page cells
// pass true or false.
ui::kit::TileOptions tile_options(bool enabled, bool draggable, std::optional<bool> selected) {
  ui::kit::TileOptions options;
  options.enabled = enabled;
  options.draggable = draggable;
  options.selected = selected;
  return options;
}

// There is one slot for edits, so a later store in the same frame replaces an earlier one. Page
// actions have their own slot below, so one of each can be pending at the same time.
void store(OrganizerTab& tab, EditOperation operation) {
  tab.pending_operation = std::move(operation);
}
void store(OrganizerTab& tab, PageActionRequest request) {
  tab.pending_page_action = request;
}

// Side of the bar's square icon buttons. The wrapping test in toolbar_button and the width sum in
// draw_organizer_header both count on it, so buttons of another size would put both off.
constexpr float kBarButton = 30;
const ImVec2 kStatusBox{150, 30};
const ImVec2 kSizeLabel{44, 30};

// A toolbar icon button `gap` points after the previous item of the bar, or at the start of the
// next row when it would not fit; named by its hover text.
bool toolbar_button(ui::kit::Ui& ui, const OrganizerBarInputs& in, std::string_view label, std::string_view icon,
                    bool enabled, float gap = 4) {
  // Right edge the button would have on the current row. With the previous item ending at 400 and
  // a gap of 4, it would end at 434; if the content ends at 430, SameLine is skipped and the
  // button starts the next row. This reads the last drawn item, so some item of the bar must come
  // first.
  const float after = ImGui::GetItemRectMax().x + gap + kBarButton;
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  if (after <= right) ImGui::SameLine(0, gap);
  const ui::kit::Response response =
      ui::kit::icon_button(ui, label, icon, kBarButton, false, in.palette, enabled_if(enabled));
  // A click counts only while the button is enabled, so callers can store a request without
  // testing the condition again.
  return response.clicked && enabled;
}

// The trash button: disabled while every page is selected, as a document keeps one page.
void organizer_delete_pages_button(ui::kit::Ui& ui, OrganizerBarInputs& in, bool enabled) {
  if (toolbar_button(ui, in, ui::tr("Delete pages (Delete)"), "trash-2", enabled)) {
    store(in.tab, EditOperation::DeletePages{in.target_pages});
  }
}

// The menu drops down from the bottom-left corner of the button `below`.
void page_selection_menu(ui::kit::Ui& ui, OrganizerBarInputs& in, ImVec2 below) {
  // The position is set only as the menu appears, so later frames don't force it back under the
  // button.
  ImGui::SetNextWindowPos(below, ImGuiCond_Appearing);
  const ui::kit::PopupMenuScope menu(ui, "select_pages_menu", ui::tr("Select pages"));
  if (!menu.open()) return;
  static constexpr std::pair<const char*, PageFilter> kEntries[] = {
      {"All pages", PageFilter::All},           {"Odd pages", PageFilter::Odd},
      {"Even pages", PageFilter::Even},         {"Landscape pages", PageFilter::Landscape},
      {"Portrait pages", PageFilter::Portrait}, {"None", PageFilter::None},
  };
  // Labels are translated as the entries are drawn, because the table itself is constant and holds
  // only the lookup texts.
  for (const auto& [label, filter] : kEntries) {
    // The choice replaces the selection rather than adding to it. The target pages of this frame
    // were worked out earlier, so buttons drawn after the menu still act on the old ones.
    if (ui::kit::menu_entry(ui, ui::tr(label))) in.tab.selection.selected_pages = pages_matching(in.page_list, filter);
  }
}

// Draws the buttons that act on the target pages and stores what they ask for, carrying out
// nothing here. An edit holds its own copy of the target pages, while the page actions hold only
// their kind. Buttons that depend on position compare the zero-based first and last target with
// the page count.
void draw_organizer_toolbar(ui::kit::Ui& ui, OrganizerBarInputs& in) {
  const bool on = in.edits_allowed;
  const std::uint64_t count = in.page_count;
  const std::uint64_t first = in.first_target;
  const std::uint64_t last = in.last_target;
  if (toolbar_button(ui, in, ui::tr("Rotate counterclockwise"), "rotate-ccw", on))
    store(in.tab, EditOperation::RotatePages{in.target_pages, -90});
  if (toolbar_button(ui, in, ui::tr("Rotate clockwise"), "rotate-cw", on))
    store(in.tab, EditOperation::RotatePages{in.target_pages, 90});
  // With 5 pages, 4 targets leave the button on and 5 turn it off.
  organizer_delete_pages_button(ui, in, on && in.target_pages.size() < count);
  // The test on `last` guards the index into page_list below.
  if (toolbar_button(ui, in, ui::tr("Insert a blank page after the selection"), "file-plus", on) && last < count) {
    // The new page takes the unrotated size of the last target page.
    const render::Rect4& box = in.page_list[last].page_box;
    // Taking absolute differences lets the box name its corners in either order: {0, 0, 612, 792}
    // and {612, 792, 0, 0} both give 612 by 792. The lower bound of 1 keeps an empty box from
    // giving a page without width or height.
    const engine::PageSize size{std::max(1.0, std::abs(double(box[2]) - double(box[0]))),
                                std::max(1.0, std::abs(double(box[3]) - double(box[1])))};
    // With zero-based targets 2 and 5 the blank page goes in at 6, after the last of them, even
    // though the targets have a gap.
    store(in.tab, EditOperation::InsertBlankPage{last + 1, size});
  }
  if (toolbar_button(ui, in, ui::tr("Insert pages from a file\u2026"), "file-input", on))
    store(in.tab, PageActionRequest{PageAction::InsertFromFile});
  if (toolbar_button(ui, in, ui::tr("Extract pages to a new document"), "file-output", on))
    store(in.tab, PageActionRequest{PageAction::Extract});
  if (toolbar_button(ui, in, ui::tr("Split into files\u2026"), "scissors", on))
    store(in.tab, PageActionRequest{PageAction::Split});
  if (toolbar_button(ui, in, ui::tr("Select pages"), "list", on)) ui::kit::open_popup_menu("select_pages_menu");
  // Read right after the button, while it is still ImGui's last item; the menu drawn next could
  // change that.
  const ImVec2 select_button(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y);
  page_selection_menu(ui, in, select_button);
  // The target of MovePages is the place the first moved page ends up at, which the drop code in
  // organizer_grid relies on too. Pages 2 and 3 with target 1 land on 1 and 2. The test on `first`
  // also keeps the unsigned subtraction from wrapping below zero.
  if (toolbar_button(ui, in, ui::tr("Move earlier"), "chevron-left", on && first > 0, 8)) {
    store(in.tab, EditOperation::MovePages{in.target_pages, first - 1});
  }
  // Pages 2 and 3 get target 3 and land on 3 and 4. The last target decides whether there is room,
  // so with 10 pages the button is off once page 9 is among them.
  if (toolbar_button(ui, in, ui::tr("Move later"), "chevron-right", on && last + 1 < count)) {
    store(in.tab, EditOperation::MovePages{in.target_pages, first + 1});
  }
}

// The size controls, "Save pages" and "Close", at the right end of the bar; read from the left:
// "Smaller pages", the percentage, "Larger pages", a gap, "Save pages" and "Close".
void draw_organizer_header(ui::kit::Ui& ui, OrganizerBarInputs& in) {
  OrganizerTab& tab = in.tab;
  const std::string percent = thumbnail_scale_label(tab.grid_zoom);
  const std::string_view save_label = ui::tr("Save pages");
  const std::string_view close_label = ui::tr("Close");
  // The sum must match the items drawn below: two icon buttons, the percentage, both labelled
  // buttons, three gaps of 4 and one of 8. An item or gap added there without being added here
  // pushes "Close" past the right edge.
  const float width = 2 * kBarButton + kSizeLabel.x + ui::kit::text_pill_button_width(ui, save_label) +
                      ui::kit::icon_label_button_width(ui, close_label) + 4 * 3 + 8;
  const float right = ImGui::GetWindowContentRegionMax().x;
  // A non-zero offset makes SameLine count from the window's left side instead of from the
  // previous item. With the content ending at 1000 and a width of 300, the controls start at 700.
  ImGui::SameLine(std::max(ImGui::GetCursorPosX() + 8, right - width));
  const auto smaller = ui::kit::icon_button(ui, ui::tr("Smaller pages"), "zoom-out", kBarButton, false, in.palette,
                                            enabled_if(tab.grid_zoom > kMinThumbnailScale));
  // Dividing here and multiplying by the same factor in "Larger pages" makes the two steps undo
  // each other: 1 becomes 1.25 and then 1 again. The size is only requested; draw_screen settles
  // it after the grid has been drawn.
  if (smaller.clicked) tab.grid_zoom_request = tab.grid_zoom / 1.25F;
  ImGui::SameLine(0, 4);
  const auto reset = ui::kit::boxed_label(ui, percent, kSizeLabel,
                                          {.family = ui::kMediumFamily,
                                           .font_size = 12,
                                           .colour = in.palette.text_secondary,
                                           .clickable = true,
                                           .id = "grid_size"});
  ui::kit::hover_text(ui, reset, ui::tr("Reset page size"));
  if (reset.clicked) tab.grid_zoom_request = 1.0F;
  ImGui::SameLine(0, 4);
  const auto larger = ui::kit::icon_button(ui, ui::tr("Larger pages"), "zoom-in", kBarButton, false, in.palette,
                                           enabled_if(tab.grid_zoom < kMaxThumbnailScale));
  if (larger.clicked) tab.grid_zoom_request = tab.grid_zoom * 1.25F;
  ImGui::SameLine(0, 8);
  // The 28-point button sits in the middle of the 30-point row.
  const float row_top = ImGui::GetCursorPosY();
  ImGui::SetCursorPosY(row_top + 1);
  const auto save = ui::kit::text_pill_button(ui, save_label, true, in.palette, enabled_if(in.document_modified));
  if (in.document_modified) {
    ui::kit::hover_text(ui, save, ui::tr("Save these pages as one PDF"));
  } else {
    ui::kit::disabled_hover_text(ui, save, ui::tr("No changes to save"));
  }
  if (save.clicked && in.document_modified) store(tab, PageActionRequest{PageAction::Save});
  ImGui::SameLine(0, 4);
  // SameLine keeps the height of the item before it, which was moved down by 1, so the row's top
  // is set again for this 30-point button.
  ImGui::SetCursorPosY(row_top);
  const auto close = ui::kit::icon_label_button(ui, "x", close_label, in.palette, with_id("organizer_close"));
  ui::kit::hover_text(ui, close, ui::tr("Back to the document"));
  // Only the flag changes, so this frame still draws the grid and the next call of draw_screen
  // returns early. The selection and the size stay in the tab.
  if (close.clicked) tab.page_grid = false;
}

void draw_organizer_bar(ui::kit::Ui& ui, OrganizerBarInputs& in) {
  ui::kit::boxed_label(
      ui, organizer_status(in.tab.selection.selected_pages.size(), in.current_page, in.page_count), kStatusBox,
      {.family = ui::kMediumFamily, .font_size = 13, .colour = in.palette.text_secondary, .id = "organizer_status"});
  draw_organizer_toolbar(ui, in);
  draw_organizer_header(ui, in);
}

// The keys of the organizer: Delete or Backspace deletes the target pages, Escape clears the
// selection, and the clipboard keys copy, cut and paste pages. A dialog, the close question, the
// command palette or a menu in front takes the keys: Delete pressed over a dialog must not delete
// the pages behind it, nor the Escape that closes a menu or dialog drop the selection.
void take_keys(OrganizerBarInputs& in, bool keys_reach_grid) {
  // Runs after the bar, so a key pressed in the same frame as a button click replaces the request
  // that click stored in the same slot.
  const ImGuiIO& io = ImGui::GetIO();
  if (!keys_reach_grid || !in.edits_allowed || io.WantTextInput) return;
  const bool ctrl = io.KeyCtrl || io.KeySuper;
  const bool plain = !ctrl && !io.KeyShift && !io.KeyAlt;
  // The key tests use GLFW key codes, so the ImGui backend has to report keys under those numbers.
  // Passing false turns off key repeat: holding Delete or Ctrl+V asks once, not again and again.
  if (ctrl && (ImGui::IsKeyPressed(GLFW_KEY_C, false) || ImGui::IsKeyPressed(GLFW_KEY_X, false))) {
    // When C and X are both pressed in one frame, the request is a cut.
    store(in.tab, PageActionRequest{PageAction::CopyOrCut, 0, ImGui::IsKeyPressed(GLFW_KEY_X, false)});
  }
  if (ctrl && ImGui::IsKeyPressed(GLFW_KEY_V, false)) store(in.tab, PageActionRequest{PageAction::Paste});
  // The page count test repeats the trash button's rule, because keys don't pass through that
  // button.
  if (plain && (ImGui::IsKeyPressed(GLFW_KEY_DELETE, false) || ImGui::IsKeyPressed(GLFW_KEY_BACKSPACE, false)) &&
      in.target_pages.size() < in.page_count) {
    store(in.tab, EditOperation::DeletePages{in.target_pages});
  }
  if (plain && ImGui::IsKeyPressed(GLFW_KEY_ESCAPE, false)) in.tab.selection.selected_pages.clear();
}

// What the grid reports back to draw_screen. Opening a page leaves the organizer, so it waits
// until the grid's window has been closed.
struct GridOutcome {
  std::optional<std::uint64_t> page_to_open;
  bool waiting = false;
};

// Paints from back to front: highlight, selection outline, shadow, white paper, picture, border,
// label. Without a picture the white paper shows, so a page still being drawn keeps its place and
// shape. The caller sets the label's font beforehand, since CalcTextSize and AddText use the
// current one.
void paint_cell(ImDrawList& draw, const ui::Palette& palette, const GridCell& cell, const GridCell& paper,
                const PageTexture* image, const std::string& label, bool filled, bool selected, bool hovered) {
  const ImVec2 bg0(cell.x0 + 6, cell.y0 + 6);
  const ImVec2 bg1(cell.x1 - 6, cell.y1 - 6);
  if (filled) {
    draw.AddRectFilled(bg0, bg1, colour(palette.selection), 8);
  } else if (hovered) {
    draw.AddRectFilled(bg0, bg1, colour(palette.hover), 8);
  }
  // The outline is 1.5 thick and centred on its path, so moving the path in by 0.75 lines its
  // outer edge up with the highlight.
  if (selected)
    draw.AddRect(ImVec2(bg0.x + 0.75F, bg0.y + 0.75F), ImVec2(bg1.x - 0.75F, bg1.y - 0.75F), colour(palette.accent), 8,
                 0, 1.5F);
  const ImVec2 p0(paper.x0, paper.y0);
  const ImVec2 p1(paper.x1, paper.y1);
  draw.AddRectFilled(ImVec2(p0.x, p0.y + 1.5F), ImVec2(p1.x, p1.y + 1.5F), colour(palette.shadow), 1);
  draw.AddRectFilled(p0, p1, IM_COL32_WHITE);
  if (image != nullptr) draw.AddImage(image->handle(), p0, p1);
  draw.AddRect(ImVec2(p0.x - 1, p0.y - 1), ImVec2(p1.x + 1, p1.y + 1), colour(palette.border));
  const ImVec2 text = ImGui::CalcTextSize(label.c_str());
  // Centres the label on the cell and 16 points below the paper. In a cell from 100 to 300, a
  // 40-point text starts at 180.
  draw.AddText(ImVec2((cell.x0 + cell.x1 - text.x) / 2, paper.y1 + 16 - text.y / 2), colour(palette.text_secondary),
               label.c_str());
}

// One round button with a plus sign between two pages; true when clicked.
bool insert_gap_button(ui::kit::Ui& ui, std::uint64_t index, float x, float y, float gap_height,
                       const std::string& tooltip, const ui::Palette& palette) {
  // The page index makes the tile's id unique, so each gap keeps its own hover and click state.
  // The hit area is a 22-point square, slightly larger than the circle of radius 9 drawn in it.
  const auto r = ui::kit::tile(ui, "org-gap" + std::to_string(index), tooltip, {x - 11, y - 11, x + 11, y + 11},
                               tile_options(true, false, std::nullopt));
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImVec2 c(x, y);
  const ImU32 plus = r.hovered ? IM_COL32_WHITE : colour(palette.text_secondary);
  if (r.hovered) {
    draw.AddLine(ImVec2(x, y - gap_height / 2), ImVec2(x, y + gap_height / 2), colour(palette.accent), 3);
    draw.AddCircleFilled(c, 9, colour(palette.accent));
    draw.AddCircle(c, 9, colour(palette.accent));
  } else {
    draw.AddCircleFilled(c, 9, colour(palette.panel));
    draw.AddCircle(c, 9, colour(palette.border));
  }
  draw.AddLine(ImVec2(x - 4, y), ImVec2(x + 4, y), plus, 1.5F);
  draw.AddLine(ImVec2(x, y - 4), ImVec2(x, y + 4), plus, 1.5F);
  ui::kit::hover_text(ui, r, tooltip);
  return r.clicked;
}

// The line that shows where pages or files go in: 3 points inside the left edge of the cell of
// page `index`, or inside the right edge of the last cell when the index lies past the cells.
void draw_insertion_line(ImDrawList& draw, ImU32 colour, std::span<const GridCell> cells, std::uint64_t index) {
  if (cells.empty()) return;
  // The cells cover only the rows in view. With pages 6 to 11 laid out, index 8 gives the left
  // edge of page 8, while 12 has no cell and gives the right edge of page 11.
  const auto at = std::ranges::find_if(cells, [&](const GridCell& cell) { return cell.page == index; });
  const GridCell& cell = at != cells.end() ? *at : cells.back();
  const float x = at != cells.end() ? cell.x0 + 3 : cell.x1 - 3;
  draw.AddLine(ImVec2(x, cell.y0 + 10), ImVec2(x, cell.y1 - 10), colour, 3);
}

// While files from another program are dragged over the window: a frame around the grid, the
// line where they would go in and a plus badge beside the pointer.
void draw_file_drop_marker(const ui::Palette& palette, const ImRect& viewport, std::span<const GridCell> cells,
                           std::optional<std::uint64_t> index) {
  // The foreground list is drawn over all windows and isn't clipped to the grid, so cells can't
  // cover the marker.
  ImDrawList& front = *ImGui::GetForegroundDrawList();
  const ImU32 accent = colour(palette.accent);
  front.AddRect(ImVec2(viewport.Min.x + 2, viewport.Min.y + 2), ImVec2(viewport.Max.x - 2, viewport.Max.y - 2), accent,
                6, 0, 2);
  if (index) draw_insertion_line(front, accent, cells, *index);
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  // The badge needs a valid pointer inside the grid; the frame and the line above are drawn
  // without one.
  if (!ImGui::IsMousePosValid() || !viewport.Contains(pointer)) return;
  const ImVec2 badge(pointer.x + 16, pointer.y + 16);
  front.AddCircleFilled(badge, 9, accent);
  front.AddLine(ImVec2(badge.x - 4, badge.y), ImVec2(badge.x + 4, badge.y), IM_COL32_WHITE, 1.5F);
  front.AddLine(ImVec2(badge.x, badge.y - 4), ImVec2(badge.x, badge.y + 4), IM_COL32_WHITE, 1.5F);
}

// Middle-button panning of the grid: the content follows the pointer at once. While a dialog,
// the command palette or the close question takes the input, no pan runs. True while the
// middle button takes part in this frame.
bool pan_grid(MiddlePanState& state, bool canvas_input, bool window_focused) {
  if (!canvas_input) {
    // Clearing both flags ends a pan in progress, so it doesn't carry on by itself when the dialog
    // closes.
    state.active = false;
    state.middle_button_pan = false;
    return false;
  }
  const auto delta = pan_with_middle_button(state, pan_input_of_frame(ImGuiMouseButton_Middle, window_focused));
  // Subtracting makes the pages move with the pointer: 10 points down lowers the scroll position
  // by 10. Sideways movement is ignored.
  if (delta[1] != 0) ImGui::SetScrollY(ImGui::GetScrollY() - delta[1]);
  return state.middle_button_pan;
}

// Holds one menu for all cells. It names no page: a secondary click has already made sure the
// clicked page is in the selection. Copy stays available when edits are not allowed, as it changes
// nothing in the document.
void organizer_page_menu(ui::kit::Ui& ui, OrganizerTab& tab, bool edits_allowed) {
  const ui::kit::PopupMenuScope menu(ui, "organizer_page_menu", ui::tr("Page menu"));
  if (!menu.open()) return;
  if (ui::kit::menu_entry(ui, ui::tr("Cut"), edits_allowed))
    store(tab, PageActionRequest{PageAction::CopyOrCut, 0, true});
  if (ui::kit::menu_entry(ui, ui::tr("Copy"))) store(tab, PageActionRequest{PageAction::CopyOrCut, 0, false});
  if (ui::kit::menu_entry(ui, ui::tr("Paste after"), edits_allowed)) store(tab, PageActionRequest{PageAction::Paste});
}

// Lays out the cells in view, then handles the gaps, the cells, the page menu and a running page
// drag in that order. It writes the tab's cells, selection and requests and the view's current
// page. The cells are in screen coordinates and are read again by the drop logic and, after this
// returns, by draw_screen for file drops and size changes.
GridOutcome organizer_grid(ui::kit::Ui& ui, OrganizerBarInputs& in, DocumentTab& view, float ppp, bool pan_busy) {
  std::uint64_t& current_page = view.current_page;
  GridOutcome out;
  OrganizerTab& tab = in.tab;
  tab.cells.clear();
  const std::uint64_t count = in.page_count;
  const auto cell_size = organizer_cell_size(tab.grid_zoom);
  ImGui::Dummy(ImVec2(0, 20));
  const float width = ImGui::GetContentRegionAvail().x;
  const GridShape shape = grid_shape(width, count, cell_size);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float content_top = ImGui::GetCursorPosY();
  // Reserves the height of all rows, as only the visible ones get cells; this gives the window its
  // full scroll range. Ten pages in 4 columns take 3 rows, or 600 points at a cell height of 200.
  ImGui::Dummy(ImVec2(width, static_cast<float>(shape.rows) * cell_size[1]));
  // After a size change the page that kept its place lies as far below the view's top as before.
  if (const auto target = std::exchange(tab.scroll_target, std::nullopt); target && target->page < count) {
    // Integer division gives the row: page 9 in 4 columns is in row 2. With rows 200 high, content
    // starting at 20 and an offset of 50, the scroll goes to 20 + 400 - 50 = 370. This needs at
    // least one column.
    const auto row = static_cast<float>(target->page / shape.columns);
    ImGui::SetScrollY(std::max(content_top + row * cell_size[1] - target->offset, 0.0F));
  }
  // ImGui applies SetScrollY when the window next begins, so this is still the position that
  // `origin` was measured with, and rows and cells agree.
  const float scroll = ImGui::GetScrollY();
  const auto rows = grid_rows_in_view(scroll, scroll + ImGui::GetWindowHeight(), cell_size[1], shape.rows);
  for (std::size_t r = rows[0]; r < rows[1]; ++r) {
    for (std::size_t c = 0; c < shape.columns; ++c) {
      const std::uint64_t page = r * shape.columns + c;
      // The last row may be partly filled; without this stop, cells would index past the end of
      // page_list.
      if (page >= count) break;
      const float x0 = origin.x + shape.left_offset + static_cast<float>(c) * cell_size[0];
      const float y0 = origin.y + static_cast<float>(r) * cell_size[1];
      tab.cells.push_back({page, x0, y0, x0 + cell_size[0], y0 + cell_size[1]});
    }
  }
  const ImGuiIO& io = ImGui::GetIO();
  // Gaps go first so that they win the pointer over the cells they overlap.
  if (in.edits_allowed && !tab.dragged_pages && !pan_busy) {
    const float gap_height = cell_size[1] - 56;
    for (const GridCell& cell : tab.cells) {
      // The gap starts 16 below the cell's top and ends 40 above its bottom. A cell 256 high has a
      // gap of 200 with its button 116 down.
      const float y = cell.y0 + 16 + gap_height / 2;
      if (insert_gap_button(ui, cell.page, cell.x0, y, gap_height,
                            ui::fill_placeholders(ui::tr("Insert a file before page {label}"),
                                                  {{"label", in.page_list[cell.page].label}}),
                            in.palette)) {
        store(tab, PageActionRequest{PageAction::InsertFromFileAt, cell.page});
      }
      // Each cell has a gap at its left edge only, so neighbours don't draw one twice. The last
      // page gets a second one at its right edge, whose index equals the page count and means the
      // end.
      if (cell.page + 1 == count && insert_gap_button(ui, count, cell.x1, y, gap_height,
                                                      std::string(ui::tr("Insert a file at the end")), in.palette)) {
        store(tab, PageActionRequest{PageAction::InsertFromFileAt, count});
      }
    }
  }
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImVec2 clip0 = draw.GetClipRectMin();
  const ImVec2 clip1 = draw.GetClipRectMax();
  for (const GridCell& cell : tab.cells) {
    const render::PageInfo& info = in.page_list[cell.page];
    const bool selected = tab.selection.selected_pages.contains(cell.page);
    const auto response = ui::kit::tile(
        ui, "cell" + std::to_string(cell.page), ui::fill_placeholders(ui::tr("Page {label}"), {{"label", info.label}}),
        {cell.x0, cell.y0, cell.x1, cell.y1}, tile_options(!pan_busy, in.edits_allowed && !pan_busy, selected));
    // Rows are chosen by scroll position, but the clip rectangle decides whether any part of a
    // cell can be seen; cell_picture gets the answer.
    const bool visible = cell.x1 > clip0.x && cell.x0 < clip1.x && cell.y1 > clip0.y && cell.y0 < clip1.y;
    const GridCell paper = paper_rect(cell, info.width, info.height);
    // The width asked for is in pixels: paper 150 points wide at 2 pixels per point needs a
    // picture of 300.
    const PageTexture* picture =
        cell_picture(view.view, {cell.page, count, (paper.x1 - paper.x0) * ppp, info.width, visible});
    if (response.clicked || response.double_clicked) {
      // The current page is changed after this call, so the selection logic still gets the page
      // that was current before the click.
      select_page_with_modifiers(tab.selection, cell.page, count, current_page,
                                 {io.KeyShift, io.KeyCtrl || io.KeySuper}, false);
      current_page = cell.page;
      if (response.double_clicked) out.page_to_open = cell.page;
    }
    if (response.dragged && in.edits_allowed && !tab.dragged_pages) {
      // Dragging a page outside the selection makes it the whole selection. With 2 and 3 selected,
      // dragging 7 moves only 7, while dragging 2 moves both.
      if (!selected) tab.selection = {{cell.page}, cell.page};
      // The drag keeps its own list, so it doesn't depend on the selection from here on.
      tab.dragged_pages = page_set_to_vec(tab.selection.selected_pages);
    }
    if (response.secondary_clicked) {
      // A secondary click inside the selection keeps it, so the menu can act on several pages;
      // elsewhere it selects the clicked page first.
      if (!selected) {
        tab.selection.selected_pages = {cell.page};
        current_page = cell.page;
      }
      ui::kit::open_popup_menu("organizer_page_menu");
    }
    // The selection is read again instead of using `selected`, as the clicks above may have
    // changed it. With nothing selected the current page is filled but gets no outline, which
    // tells it apart from a selected one.
    const bool filled = tab.selection.selected_pages.contains(cell.page) ||
                        (tab.selection.selected_pages.empty() && cell.page == current_page);
    const ui::kit::FontScope label_face(ui, ui::kMediumFamily, 12);
    paint_cell(draw, in.palette, cell, paper, picture, info.label, filled,
               tab.selection.selected_pages.contains(cell.page), response.hovered);
  }
  organizer_page_menu(ui, tab, in.edits_allowed);
  if (tab.dragged_pages && !tab.cells.empty()) {
    const ui::Palette& palette = in.palette;
    const ImVec2 pointer = io.MousePos;
    if (const auto index = organizer_drop_index(tab.cells, pointer.x, pointer.y)) {
      const ui::kit::FontScope label_face(ui, ui::kMediumFamily, 12);
      ImDrawList& front = *ImGui::GetForegroundDrawList();
      draw_insertion_line(front, colour(palette.accent), tab.cells, *index);
      front.AddText(ImVec2(pointer.x + 14, pointer.y + 14), colour(palette.link),
                    page_count_text(tab.dragged_pages->size()).c_str());
    }
    if (ImGui::IsMouseReleased(ImGuiMouseButton_Left)) {
      // Taking the list out ends the drag whether or not the drop leads to a move.
      const std::vector<std::uint64_t> dragged = *std::exchange(tab.dragged_pages, std::nullopt);
      const auto index = organizer_drop_index(tab.cells, pointer.x, pointer.y);
      if (const auto move = index ? drop_move(dragged, *index) : std::nullopt) {
        // The selection is rewritten to the places the pages will have after the move: two pages
        // with target 4 select 4 and 5. If drop_move yields nothing, selection and pages stay as
        // they are.
        tab.selection.selected_pages.clear();
        for (std::uint64_t p = move->target; p < move->target + dragged.size(); ++p)
          tab.selection.selected_pages.insert(p);
        store(tab, EditOperation{*move});
      }
    }
  } else if (tab.dragged_pages && ImGui::IsMouseReleased(ImGuiMouseButton_Left)) {
    // With no cells there is nowhere to drop, but the release must still end the drag, or it would
    // go on with the button up.
    tab.dragged_pages.reset();
  }
  return out;
}

}  // namespace

// Passes on the active document's id, or no id when no tab is active, and leaves the decision to
// the application.
bool OrganizerArea::edits_allowed() const {
  const DocumentTab* view = app_.active_tab();
  return app_.enablement_allowed(engine::CommandEnablement::PageEditing,
                                 view != nullptr ? std::optional(view->document_id) : std::nullopt);
}

// Draws the organizer for the active tab and returns true, or returns false without drawing when
// there is no tab, the grid is off or the document has no pages. It first brings the selection and
// current page within the page count, then draws, then settles the size and last carries out the
// requests. Keeping edits until the end matters, as the drawing code holds references into the
// session's pages.
bool OrganizerArea::draw_screen(ui::kit::Panels& panels, ui::shell::Context& context, bool canvas_input,
                                const std::function<void(DocumentTab&, const engine::DocumentSession&)>& banner) {
  DocumentTab* active = app_.active_tab();
  if (active == nullptr) return false;
  DocumentTab& view = *active;
  OrganizerTab& tab = state_.tab(view.document_id);
  if (!tab.page_grid) return false;
  engine::DocumentSession* session = app_.engine().find(view.document_id);
  if (session == nullptr || session->inspection.pages.empty()) return false;
  const std::uint64_t count = session->inspection.pages.size();
  // Pages that an edit took away leave the selection.
  tab.selection.drop_pages_from(count);
  // The check for empty pages above keeps `count - 1` from wrapping. An edit that cuts 10 pages to
  // 6 moves a current page of 9 to 5.
  view.current_page = std::min(view.current_page, count - 1);
  const bool edits_allowed = this->edits_allowed();
  OrganizerBarInputs in{tab,
                        app_.palette(),
                        view.current_page,
                        session->inspection.pages.size(),
                        session->inspection.pages,
                        edits_allowed,
                        session->modified,
                        pages_to_act_on(tab.selection.selected_pages, view.current_page)};
  // Taking the ends of the list needs it to be non-empty and in ascending order.
  in.first_target = in.target_pages.front();
  in.last_target = in.target_pages.back();
  // Taken before the bar draws its menu, which closes itself on the very Escape it is shown with.
  const bool menu_open = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
  GridOutcome outcome;
  {
    const auto central = panels.central("organizer");
    banner(view, *session);
    draw_organizer_bar(app_.ui(), in);
    take_keys(in, canvas_input && !menu_open);
    const ui::kit::ChildGuard grid("organizer_grid", ImVec2(0, 0), false, 0);
    MiddlePanState& pan = view.view.pan_state;
    const bool pan_busy = pan_grid(pan, canvas_input, context.window_focused());
    outcome = organizer_grid(app_.ui(), in, view, context.pixels_per_point(), pan_busy);
    // The current window is the grid's child here, so this must be read before the guard closes
    // it.
    const ImRect viewport = ImGui::GetCurrentWindow()->InnerRect;
    const ImGuiIO& io = ImGui::GetIO();
    const bool pointer_inside = ImGui::IsMousePosValid() && viewport.Contains(io.MousePos);
    // A page drag leaves this empty, so the file marker's line and the line of the page drag don't
    // compete.
    tab.grid_drop_index = pointer_inside && edits_allowed && !tab.dragged_pages
                              ? organizer_drop_index(tab.cells, io.MousePos.x, io.MousePos.y)
                              : std::nullopt;
    if (context.files_hovered() && edits_allowed) {
      draw_file_drop_marker(in.palette, viewport, tab.cells, tab.grid_drop_index);
    }
    show_pan_cursor(pan, context);
    // Ctrl and the wheel size the thumbnails; the page under the pointer keeps its place.
    const float zoom = io.KeyCtrl && io.MouseWheel != 0 ? std::pow(1.1F, io.MouseWheel) : 1.0F;
    const float before = tab.grid_zoom;
    if (const auto scale = next_thumbnail_scale(before, zoom, pointer_inside, pan_busy, tab.grid_zoom_request);
        scale && *scale != before) {
      tab.grid_zoom = *scale;
      const auto pointer = pointer_inside ? std::optional(std::array{io.MousePos.x, io.MousePos.y}) : std::nullopt;
      // The cells still have the old size here, which is what the anchor must be measured from.
      // The next organizer_grid turns it into a scroll position, and the repaint makes sure that
      // frame comes without further input.
      tab.scroll_target = zoom_anchor(tab.cells, viewport.Min.y, pointer);
      context.request_repaint();
    }
  }
  if (outcome.page_to_open) {
    tab.page_grid = false;
    view.go_to_page(*outcome.page_to_open);
  }
  // Comes after the last use of the session and its pages, since an edit may replace them.
  apply_requests();
  return true;
}

nlohmann::json OrganizerArea::caches_report() const {
  // Counts kept tab states, not open grids: draw_screen creates an entry for the active document
  // before it looks at the page_grid flag.
  return {{"documents", state_.tabs.size()}};
}

}  // namespace quirelet::gui
