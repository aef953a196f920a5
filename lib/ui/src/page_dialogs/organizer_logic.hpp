#pragma once
// What the page organizer decides without drawing anything: the selection rule of clicks with
// Shift and Ctrl, the grid's cells, where a drop lands and which page move it makes, the page
// filters of the Select pages menu, and the texts of the organizer bar.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "quirelet/engine/edit_operation.hpp"
#include "quirelet/render/inspection.hpp"

namespace quirelet::gui {

using PageSet = std::set<std::uint64_t>;

// The pages of `pages` in ascending order.
[[nodiscard]] std::vector<std::uint64_t> page_set_to_vec(const PageSet& pages);

// The pages a tab has selected and where a Shift range starts.
struct PageSelectionState {
  PageSet selected_pages;
  std::optional<std::uint64_t> selection_anchor;

  // Pages a change of the document took away leave the selection, and an anchor on one of them
  // goes, so no command acts on a page that is not there.
  void drop_pages_from(std::uint64_t page_count);
};

struct SelectModifiers {
  bool shift = false;
  bool command = false;  // Ctrl, or the platform's command key
};

// Shift ranges from the anchor (or the current page) to `page`; Ctrl toggles `page` (with
// `seed`, an empty selection first gains the current page); a plain click selects `page` alone.
// Pages at or beyond `page_count` change nothing.
void select_page_with_modifiers(PageSelectionState& selection, std::uint64_t page, std::uint64_t page_count,
                                std::uint64_t current_page, SelectModifiers modifiers, bool seed);

// For each page after `operation` took a document from `old_count` to `new_count` pages, the
// page it was before, when it was one (an inserted page was none). An operation that does not
// say how pages move keeps each place's page.
[[nodiscard]] std::vector<std::optional<std::uint64_t>> pages_before_edit(const engine::EditOperation& operation,
                                                                          std::uint64_t old_count,
                                                                          std::uint64_t new_count);

// The selected pages in ascending order, or the current page alone when none is selected.
[[nodiscard]] std::vector<std::uint64_t> pages_to_act_on(const PageSet& selected, std::uint64_t current_page);

// The thumbnail size factor's bounds and a new factor from a request; a request that is not a
// finite number changes nothing.
inline constexpr float kMinThumbnailScale = 0.5F;
inline constexpr float kMaxThumbnailScale = 3.0F;
[[nodiscard]] float apply_thumbnail_scale(float current, float requested);
// "100%" for 1.0.
[[nodiscard]] std::string thumbnail_scale_label(float scale);

// One cell of the grid as laid out on screen, in points.
struct GridCell {
  std::uint64_t page = 0;
  float x0 = 0;
  float y0 = 0;
  float x1 = 0;
  float y1 = 0;
};

// The grid's columns and rows for `page_count` cells of `cell_size` in `width` points; the
// columns are centred, starting `left_offset` points from the left edge.
struct GridShape {
  std::size_t columns = 1;
  std::size_t rows = 0;
  float left_offset = 0;
};
[[nodiscard]] std::array<float, 2> organizer_cell_size(float scale);
[[nodiscard]] GridShape grid_shape(float width, std::uint64_t page_count, std::array<float, 2> cell_size);
// The rows worth laying out for the visible band (content coordinates below the 20-point top
// space), one extra row on each side: [first, end).
[[nodiscard]] std::array<std::size_t, 2> grid_rows_in_view(float visible_top, float visible_bottom, float cell_height,
                                                           std::size_t rows);

// The paper of a page inside its cell: the page fitted into the thumbnail box with its
// proportions, centred across the cell, 16 points below the cell's top.
[[nodiscard]] GridCell paper_rect(const GridCell& cell, float page_width, float page_height);

// Where pages dropped at (x, y) go: the nearest cell (the first on a tie) gives its page when x
// is left of the cell's centre, else the page after it. None without cells.
[[nodiscard]] std::optional<std::uint64_t> organizer_drop_index(std::span<const GridCell> cells, float x, float y);

// Where the grid should stand after its thumbnails changed size: `page` lies `offset` points
// below the top of the view.
struct GridScrollTarget {
  std::uint64_t page = 0;
  float offset = 0;
};

// The thumbnail size factor after this frame's zoom input: `zoom` (Ctrl and the wheel) scales
// `current` while the pointer is over the grid and no middle-button pan is going on; otherwise
// a size asked for by the organizer's controls (`requested`, taken when used) applies.
// Not-a-number changes nothing; the result stays within the bounds. None when nothing asks for
// a new size.
[[nodiscard]] std::optional<float> next_thumbnail_scale(float current, float zoom, bool pointer_inside, bool pan_busy,
                                                        std::optional<float>& requested);

// The page that keeps its place when the thumbnails change size: the cell under the pointer
// (when the pointer is over the view), else the first cell reaching below the view's top; with
// how far its top lies below the view's top. None without cells.
[[nodiscard]] std::optional<GridScrollTarget> zoom_anchor(std::span<const GridCell> cells, float view_top,
                                                          std::optional<std::array<float, 2>> pointer);

// The move that dropping `dragged` (ascending) at insertion index `index` makes, or none when
// a block of consecutive pages lands on its own place.
[[nodiscard]] std::optional<engine::EditOperation::MovePages> drop_move(std::span<const std::uint64_t> dragged,
                                                                        std::uint64_t index);

enum class PageFilter : std::uint8_t { All, Odd, Even, Landscape, Portrait, None };
// The pages the Select pages menu's entry picks, by their displayed size (rotation applied); a
// square page counts as portrait.
[[nodiscard]] PageSet pages_matching(std::span<const render::PageInfo> pages, PageFilter filter);

// "1 page" or "{n} pages".
[[nodiscard]] std::string page_count_text(std::size_t count);
// The organizer bar's status: "1 page selected", "{n} pages selected" or "Page {p} of {n}".
[[nodiscard]] std::string organizer_status(std::size_t selected, std::uint64_t current_page, std::uint64_t page_count);

}  // namespace quirelet::gui
