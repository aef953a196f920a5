// Several pages per sheet in a grid, with five page orders, optional turning and frames, and
// cut marks for cutting and stacking.
#include <algorithm>
#include <cmath>
#include <limits>

#include "layout_steps.hpp"

namespace quirelet::print::detail {
namespace {

// Lays out selected pages in a grid, one PrintSheet after another. The sheet's direction and cell
// size are settled once from the options and the first selected page, so all sheets share one
// geometry. For each sheet, cells are numbered from 0; the page order decides which page a number
// draws and which row and column it takes. Sheet space has its origin at the bottom left, while
// row 0 is the top row. An unusable grid or page size ends the whole layout with an error.
struct Grid {
  std::uint64_t rows = 0, columns = 0;  // as placed on the sheet
  double width = 0, height = 0;         // the sheet
  double cell_w = 0, cell_h = 0;
};

// Needs a non-empty page list and non-zero rows and columns, since it reads the first page and
// divides by both. A square grid has no direction of its own, so under Auto the first page
// decides. Otherwise the grid's shape decides, and rows and columns swap on a portrait sheet. With
// 1 row and 2 columns on Letter, Auto gives a 792 by 612 sheet with cells (792 - 36 - 6) / 2 = 375
// wide and 576 high.
Grid choose_grid(const LayoutInput& in, const PrintLayout::Multiple& layout) {
  Grid g;
  bool landscape = false;
  if (layout.rows == layout.columns) {
    g.rows = layout.rows;
    g.columns = layout.columns;
    const auto [w, h] = in.sizes[in.pages.front()];
    landscape = in.orientation == SheetOrientation::Landscape || (in.orientation == SheetOrientation::Auto && w > h);
  } else {
    landscape = in.orientation == SheetOrientation::Landscape ||
                (in.orientation == SheetOrientation::Auto && layout.rows < layout.columns);
    g.rows = landscape ? layout.rows : layout.columns;
    g.columns = landscape ? layout.columns : layout.rows;
  }
  g.width = landscape ? in.long_side : in.short_side;
  g.height = landscape ? in.short_side : in.long_side;
  const auto c = static_cast<double>(g.columns);
  const auto r = static_cast<double>(g.rows);
  g.cell_w = (g.width - 2 * kMargin - kGutter * (c - 1)) / c;
  g.cell_h = (g.height - 2 * kMargin - kGutter * (r - 1)) / r;
  return g;
}

// Returns {row, column}, both from 0. With 2 rows and 3 columns, k = 3 gives {1, 0} for
// Horizontal, {1, 2} for HorizontalReversed and {1, 1} for both vertical orders.
std::pair<std::uint64_t, std::uint64_t> cell_of(PageOrder order, std::uint64_t k, const Grid& g) {
  switch (order) {
    case PageOrder::HorizontalReversed: return {k / g.columns, g.columns - 1 - k % g.columns};
    case PageOrder::Vertical: return {k % g.rows, k / g.rows};
    case PageOrder::VerticalReversed: return {k % g.rows, g.columns - 1 - k / g.rows};
    case PageOrder::Horizontal:
    case PageOrder::CutStack: break;
  }
  return {k / g.columns, k % g.columns};
}

void add_cut_marks(const Grid& g, PrintSheet& sheet) {
  for (std::uint64_t j = 1; j < g.columns; ++j) {
    // The middle of the gutter left of column j: with 375-point cells, j = 1 gives 18 + 381 - 3 =
    // 396, half of 792.
    const double x = kMargin + static_cast<double>(j) * (g.cell_w + kGutter) - kGutter / 2;
    sheet.marks.push_back({x, kMargin, x, kMargin + 8});
    sheet.marks.push_back({x, g.height - kMargin - 8, x, g.height - kMargin});
  }
  for (std::uint64_t i = 1; i < g.rows; ++i) {
    const double y = (g.height - kMargin) - static_cast<double>(i) * (g.cell_h + kGutter) + kGutter / 2;
    sheet.marks.push_back({kMargin, y, kMargin + 8, y});
    sheet.marks.push_back({g.width - kMargin - 8, y, g.width - kMargin, y});
  }
}

}  // namespace

Sheets layout_grid(const LayoutInput& in, const PrintLayout::Multiple& layout) {
  std::uint64_t cells = 0;
  // The overflow check comes first, because a wrapped product could look like a small, valid
  // count.
  if (__builtin_mul_overflow(layout.rows, layout.columns, &cells) || cells < 1 || cells > 256)
    return std::unexpected(PrintError::invalid("invalid number of pages per sheet"));
  const Grid g = choose_grid(in, layout);
  if (!(g.cell_w > 0) || !(g.cell_h > 0))
    return std::unexpected(PrintError::invalid("the page grid does not fit on the paper"));
  const std::uint64_t n = in.pages.size();
  const std::uint64_t sheet_count = (n + cells - 1) / cells;
  std::vector<PrintSheet> sheets;
  for (std::uint64_t t = 0; t < sheet_count; ++t) {
    PrintSheet sheet;
    sheet.width = g.width;
    sheet.height = g.height;
    if (layout.order == PageOrder::CutStack) add_cut_marks(g, sheet);
    for (std::uint64_t k = 0; k < cells; ++k) {
      // CutStack steps by the sheet count, so each pile of cut sheets is consecutive. Eight pages
      // on four cells need two sheets, holding pages 0, 2, 4, 6 and 1, 3, 5, 7.
      const std::uint64_t p = layout.order == PageOrder::CutStack ? k * sheet_count + t : t * cells + k;
      if (p >= n) continue;
      const auto [i, j] = cell_of(layout.order, k, g);
      const double x0 = kMargin + static_cast<double>(j) * (g.cell_w + kGutter);
      const double top = (g.height - kMargin) - static_cast<double>(i) * (g.cell_h + kGutter);
      const double y0 = top - g.cell_h;
      const std::uint64_t page = in.pages[p];
      const auto [w, h] = in.sizes[page];
      if (!(std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0))
        return std::unexpected(PrintError::invalid("invalid page size"));
      // Pages within one point of square are not turned.
      const bool turned = layout.auto_rotate && ((g.cell_w > g.cell_h) != (w > h)) && std::abs(w - h) > 1;
      const double s = turned ? std::min(g.cell_w / h, g.cell_h / w) : std::min(g.cell_w / w, g.cell_h / h);
      if (!(std::isfinite(s) && s > 0))
        return std::unexpected(PrintError::invalid("page size cannot be scaled to the grid"));
      // The turned matrix is a quarter turn counter-clockwise. It sends page height towards
      // negative x, so h * s is added to bring the page back into its cell; the halved remainders
      // centre it.
      const std::array<double, 6> m =
          turned ? std::array<double, 6>{0, s, -s, 0, x0 + (g.cell_w - h * s) / 2 + h * s, y0 + (g.cell_h - w * s) / 2}
                 : std::array<double, 6>{s, 0, 0, s, x0 + (g.cell_w - w * s) / 2, y0 + (g.cell_h - h * s) / 2};
      if (layout.border) {
        SheetRect frame{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
        // Taking the extremes of all four mapped corners gives an upright frame for turned pages
        // too.
        for (const auto& [px, py] : {std::pair{0.0, 0.0}, std::pair{w, 0.0}, std::pair{0.0, h}, std::pair{w, h}}) {
          const double x = m[0] * px + m[2] * py + m[4];
          const double y = m[1] * px + m[3] * py + m[5];
          frame = {std::min(frame.x0, x), std::min(frame.y0, y), std::max(frame.x1, x), std::max(frame.y1, y)};
        }
        sheet.frames.push_back(frame);
      }
      sheet.placements.push_back({{0, 0, w, h}, m, page});
    }
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

}  // namespace quirelet::print::detail
