/*
 * Turns page clicks, drops, zoom input and edits into selections, grid geometry, page moves and
 * texts. It keeps no state: the selection and a pending size request belong to the caller and are
 * changed through references. Page values are zero-based indices, and only the status text adds
 * one. Layout goes from organizer_cell_size through grid_shape to grid_rows_in_view, and
 * paper_rect, organizer_drop_index and zoom_anchor read the laid out cells. A drop index feeds
 * drop_move, whose target pages_before_edit reads in the same way.
 */
#include "page_dialogs/organizer_logic.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <variant>

#include "quirelet/engine/page_selection.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

void PageSelectionState::drop_pages_from(std::uint64_t page_count) {
  std::erase_if(selected_pages, [page_count](std::uint64_t page) { return page >= page_count; });
  if (selection_anchor && *selection_anchor >= page_count) selection_anchor.reset();
}

void select_page_with_modifiers(PageSelectionState& selection, std::uint64_t page, std::uint64_t page_count,
                                std::uint64_t current_page, SelectModifiers modifiers, bool seed) {
  if (page >= page_count) return;
  if (modifiers.shift) {
    // The anchor stays put on a Shift click, so the range can be redrawn from it: with anchor 2,
    // clicking 5 selects 2 to 5, and then clicking 0 selects 0 to 2.
    const std::uint64_t anchor = selection.selection_anchor.value_or(current_page);
    selection.selected_pages.clear();
    for (std::uint64_t p = std::min(anchor, page); p <= std::max(anchor, page); ++p) selection.selected_pages.insert(p);
    return;
  }
  if (modifiers.command) {
    // Seeding comes before the toggle. Without the test against current_page, the toggle would at
    // once erase the page just seeded and a Ctrl click on the current page would select nothing.
    if (seed && selection.selected_pages.empty() && page != current_page) selection.selected_pages.insert(current_page);
    if (!selection.selected_pages.erase(page)) selection.selected_pages.insert(page);
  } else {
    selection.selected_pages = {page};
  }
  // Runs after a Ctrl click that deselected the page too, so the next Shift range starts there.
  selection.selection_anchor = page;
}

std::vector<std::uint64_t> page_set_to_vec(const PageSet& pages) {
  return {pages.begin(), pages.end()};
}

std::vector<std::uint64_t> pages_to_act_on(const PageSet& selected, std::uint64_t current_page) {
  if (selected.empty()) return {current_page};
  return page_set_to_vec(selected);
}

float apply_thumbnail_scale(float current, float requested) {
  // Must precede the clamp, which would let NaN through and turn an infinity into a bound.
  if (!std::isfinite(requested)) return current;
  return std::clamp(requested, kMinThumbnailScale, kMaxThumbnailScale);
}

std::string thumbnail_scale_label(float scale) {
  // Rounded, not cut off: 1.15F is stored slightly below 1.15 and would otherwise read 114%.
  return std::to_string(static_cast<long>(std::lround(static_cast<double>(scale) * 100))) + "%";
}

std::array<float, 2> organizer_cell_size(float scale) {
  // Only the thumbnail box scales; the 44 and 56 points around it are fixed, and paper_rect
  // subtracts the same numbers. Scale 1 gives 190 by 250.
  return {146 * scale + 44, 194 * scale + 56};
}

GridShape grid_shape(float width, std::uint64_t page_count, std::array<float, 2> cell_size) {
  GridShape shape;
  const float fit = std::floor((width - 40) / cell_size[0]);
  // At least one column, even for a narrow width or a zero cell width, which also keeps the row
  // division below from dividing by zero. Width 1000 with 190-point cells gives floor(960 / 190) =
  // 5 columns and a left offset of 25.
  shape.columns = fit >= 1 && std::isfinite(fit) ? static_cast<std::size_t>(fit) : 1;
  // Rounds up: 12 pages in 5 columns make 3 rows, and no pages make 0.
  shape.rows = static_cast<std::size_t>((page_count + shape.columns - 1) / shape.columns);
  shape.left_offset = (width - static_cast<float>(shape.columns) * cell_size[0]) / 2;
  return shape;
}

namespace {

// Float to count, saturating: negative and NaN give 0.
std::size_t saturate(float value) {
  // Written as a negation because every comparison with NaN is false.
  if (!(value > 0)) return 0;
  // Converting a float beyond the integer's range is undefined, so the limit is tested first.
  if (value >= static_cast<float>(std::numeric_limits<std::size_t>::max()))
    return std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(value);
}

}  // namespace

std::array<std::size_t, 2> grid_rows_in_view(float visible_top, float visible_bottom, float cell_height,
                                             std::size_t rows) {
  // With 250-point rows and a band from 600 to 1100, floor(2.32) = 2 starts at row 1 and
  // ceil(4.32) = 5 ends before row 6, if there are that many.
  const std::size_t above = saturate(std::floor((visible_top - 20) / cell_height));
  const std::size_t first = above > 0 ? above - 1 : 0;
  const std::size_t below = saturate(std::ceil((visible_bottom - 20) / cell_height));
  // Adding one to a saturated count would wrap to 0 and hide every row.
  const std::size_t end = std::min(below == std::numeric_limits<std::size_t>::max() ? below : below + 1, rows);
  // Keeps the range valid when the view lies past the last row: first 5 with 3 rows becomes [3,
  // 3).
  return {std::min(first, end), end};
}

GridCell paper_rect(const GridCell& cell, float page_width, float page_height) {
  const float box_w = std::max(cell.x1 - cell.x0 - 44, 1.0F);
  const float box_h = std::max(cell.y1 - cell.y0 - 56, 1.0F);
  const float w = std::max(page_width, 1.0F);
  const float h = std::max(page_height, 1.0F);
  // The smaller ratio makes both sides fit. A 600 by 800 page in a 190 by 250 cell has 146 / 600
  // against 194 / 800, so the height decides and the paper is 145.5 by 194.
  const float k = std::min(box_w / w, box_h / h);
  const float paper_w = w * k;
  const float paper_h = h * k;
  const float centre = (cell.x0 + cell.x1) / 2;
  return {cell.page, centre - paper_w / 2, cell.y0 + 16, centre + paper_w / 2, cell.y0 + 16 + paper_h};
}

std::optional<std::uint64_t> organizer_drop_index(std::span<const GridCell> cells, float x, float y) {
  const GridCell* nearest = nullptr;
  double best = std::numeric_limits<double>::infinity();
  for (const GridCell& cell : cells) {
    // An inverted rectangle is infinitely far, yet still a cell: when every cell is, the first decides.
    double distance = std::numeric_limits<double>::infinity();
    if (cell.x0 <= cell.x1 && cell.y0 <= cell.y1) {
      // Zero on an axis where the point lies within the cell's extent, so a point inside the cell
      // has distance 0.
      const double dx = std::max({static_cast<double>(cell.x0 - x), 0.0, static_cast<double>(x - cell.x1)});
      const double dy = std::max({static_cast<double>(cell.y0 - y), 0.0, static_cast<double>(y - cell.y1)});
      distance = dx * dx + dy * dy;
    }
    if (nearest == nullptr || distance < best) {
      best = distance;
      nearest = &cell;
    }
  }
  if (nearest == nullptr) return std::nullopt;
  return x < (nearest->x0 + nearest->x1) / 2 ? nearest->page : nearest->page + 1;
}

std::optional<float> next_thumbnail_scale(float current, float zoom, bool pointer_inside, bool pan_busy,
                                          std::optional<float>& requested) {
  const bool zooming = pointer_inside && std::abs(zoom - 1) > 0.001F && !pan_busy;
  // While zooming, a pending request is left untouched for a later call; otherwise the exchange
  // empties it, so it applies once.
  const std::optional<float> wanted = zooming ? std::optional(zoom * current) : std::exchange(requested, std::nullopt);
  if (!wanted || !std::isfinite(*wanted)) return std::nullopt;
  return std::clamp(*wanted, kMinThumbnailScale, kMaxThumbnailScale);
}

std::optional<GridScrollTarget> zoom_anchor(std::span<const GridCell> cells, float view_top,
                                            std::optional<std::array<float, 2>> pointer) {
  const GridCell* anchor = nullptr;
  if (pointer) {
    const auto [x, y] = *pointer;
    const auto under =
        std::ranges::find_if(cells, [&](const GridCell& c) { return x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1; });
    if (under != cells.end()) anchor = &*under;
  }
  if (anchor == nullptr) {
    // Also reached when the pointer is in a gap between cells. Taking the first match relies on
    // the cells being in top-to-bottom order.
    const auto first = std::ranges::find_if(cells, [&](const GridCell& c) { return c.y1 > view_top; });
    if (first != cells.end()) anchor = &*first;
  }
  if (anchor == nullptr) return std::nullopt;
  // Negative when the cell starts above the view: a top at 500 with the view at 620 gives -120.
  return GridScrollTarget{anchor->page, anchor->y0 - view_top};
}

std::optional<engine::EditOperation::MovePages> drop_move(std::span<const std::uint64_t> dragged, std::uint64_t index) {
  if (dragged.empty()) return std::nullopt;
  // The index counts places before the dragged pages are taken out, the destination places after.
  // Dragging 1 and 2 to index 5 gives 5 - 2 = 3, and 0 1 2 3 4 5 becomes 0 3 4 1 2 5.
  const auto below =
      static_cast<std::uint64_t>(std::ranges::count_if(dragged, [&](std::uint64_t p) { return p < index; }));
  const std::uint64_t destination = index - below;
  bool consecutive = true;
  for (std::size_t i = 1; i < dragged.size(); ++i) consecutive = consecutive && dragged[i] == dragged[i - 1] + 1;
  // Pages 1 and 2 dropped at 1, 2 or 3 all give destination 1, so nothing moves. A scattered
  // selection such as 1 and 3 is still a move, since it gathers the pages.
  if (consecutive && destination == dragged.front()) return std::nullopt;
  return engine::EditOperation::MovePages{{dragged.begin(), dragged.end()}, destination};
}

PageSet pages_matching(std::span<const render::PageInfo> pages, PageFilter filter) {
  // Has to leave early: All goes on with both codes at 0, and None would make the same call.
  if (filter == PageFilter::None) return {};
  // The page commands' own rule: parity 1 keeps even page numbers and 2 odd ones, orientation 1
  // landscape and 2 portrait, each page as it is shown (its turn applied).
  std::uint8_t parity = 0;
  std::uint8_t orientation = 0;
  if (filter == PageFilter::Odd) parity = 2;
  if (filter == PageFilter::Even) parity = 1;
  if (filter == PageFilter::Landscape) orientation = 1;
  if (filter == PageFilter::Portrait) orientation = 2;
  std::vector<std::uint64_t> all(pages.size());
  for (std::uint64_t i = 0; i < all.size(); ++i) all[i] = i;
  const std::vector<std::uint64_t> chosen = engine::select_pages_by_orientation(pages, all, parity, orientation);
  return {chosen.begin(), chosen.end()};
}

std::string page_count_text(std::size_t count) {
  if (count == 1) return std::string(ui::tr("1 page"));
  return ui::fill_placeholders(ui::tr("{n} pages"), {{"n", std::to_string(count)}});
}

std::string organizer_status(std::size_t selected, std::uint64_t current_page, std::uint64_t page_count) {
  if (selected == 1) return std::string(ui::tr("1 page selected"));
  if (selected > 1) return ui::fill_placeholders(ui::tr("{n} pages selected"), {{"n", std::to_string(selected)}});
  return ui::fill_placeholders(ui::tr("Page {p} of {n}"),
                               {{"p", std::to_string(current_page + 1)}, {"n", std::to_string(page_count)}});
}

std::vector<std::optional<std::uint64_t>> pages_before_edit(const engine::EditOperation& operation,
                                                            std::uint64_t old_count, std::uint64_t new_count) {
  using Op = engine::EditOperation;
  using Pages = std::vector<std::optional<std::uint64_t>>;
  // The set drops duplicates and pages out of range and sorts the rest, so a moved block goes back
  // in ascending order.
  const auto listed = [old_count](const engine::PageList& pages) {
    std::set<std::uint64_t> set;
    for (const std::uint64_t p : pages) {
      if (p < old_count) set.insert(p);
    }
    return set;
  };
  const auto staying = [old_count](const std::set<std::uint64_t>& gone) {
    Pages kept;
    for (std::uint64_t p = 0; p < old_count; ++p) {
      if (!gone.contains(p)) kept.emplace_back(p);
    }
    return kept;
  };
  const auto inserted = [&](std::uint64_t at) {
    Pages pages;
    for (std::uint64_t p = 0; p < old_count; ++p) pages.emplace_back(p);
    const std::uint64_t added = new_count > old_count ? new_count - old_count : 0;
    // A position past the end appends. Going from 3 to 5 pages at position 1 gives 0, none, none,
    // 1, 2.
    pages.insert(pages.begin() + static_cast<std::ptrdiff_t>(std::min(at, old_count)), added, std::nullopt);
    return pages;
  };
  Pages before;
  if (const auto* deleted = std::get_if<Op::DeletePages>(&operation.kind)) {
    before = staying(listed(deleted->pages));
  } else if (const auto* moved = std::get_if<Op::MovePages>(&operation.kind)) {
    const std::set<std::uint64_t> block = listed(moved->pages);
    before = staying(block);
    // The target counts places among the pages that stay, as drop_move computes it, so it is
    // limited by their number and not by old_count.
    const auto at = static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(moved->target, before.size()));
    before.insert(before.begin() + at, block.begin(), block.end());
  } else if (const auto* blank = std::get_if<Op::InsertBlankPage>(&operation.kind)) {
    before = inserted(blank->index);
  } else if (const auto* file = std::get_if<Op::InsertPagesFromFile>(&operation.kind)) {
    before = inserted(file->position);
  } else {
    for (std::uint64_t p = 0; p < std::min(old_count, new_count); ++p) before.emplace_back(p);
  }
  // A count that disagrees with the operation (it did not do what it says) keeps nothing.
  if (before.size() != new_count) return Pages(new_count, std::nullopt);
  return before;
}

}  // namespace quirelet::gui
