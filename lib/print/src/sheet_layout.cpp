// The layout's common checks, one page per sheet, and the saddle-stitched booklet.
#include <algorithm>
#include <cmath>

#include "layout_steps.hpp"

namespace quirelet::print {
namespace detail {

std::pair<double, double> sheet_for_page(const LayoutInput& in, double w, double h) {
  const bool landscape =
      in.orientation == SheetOrientation::Landscape || (in.orientation == SheetOrientation::Auto && w > h);
  return landscape ? std::pair{in.long_side, in.short_side} : std::pair{in.short_side, in.long_side};
}

}  // namespace detail
namespace {

using detail::LayoutInput;
using detail::Sheets;

double scaling_factor(const PageScaling& scaling, double fit) {
  struct Visitor {
    double fit;
    double operator()(const PageScaling::Fit&) const { return fit; }
    double operator()(const PageScaling::ActualSize&) const { return 1; }
    double operator()(const PageScaling::Shrink&) const { return std::min(fit, 1.0); }
    double operator()(const PageScaling::Custom& c) const { return c.scale / 100; }
  };
  return std::visit(Visitor{fit}, scaling.mode);
}

Sheets layout_single(const LayoutInput& in, const PrintLayout::Single& single) {
  if (const auto* custom = std::get_if<PageScaling::Custom>(&single.scaling.mode);
      custom != nullptr && !(std::isfinite(custom->scale) && custom->scale > 0))
    return std::unexpected(PrintError::invalid("the scale must be more than 0%"));
  std::vector<PrintSheet> sheets;
  for (const std::uint64_t page : in.pages) {
    const auto [w, h] = in.sizes[page];
    const auto [sheet_w, sheet_h] = detail::sheet_for_page(in, w, h);
    const double fit = w > 0 && h > 0 ? std::min((sheet_w - 36) / w, (sheet_h - 36) / h) : 1;
    const double s = scaling_factor(single.scaling, fit);
    PrintSheet sheet;
    sheet.width = sheet_w;
    sheet.height = sheet_h;
    sheet.placements.push_back({{0, 0, w, h}, {s, 0, 0, s, (sheet_w - w * s) / 2, (sheet_h - h * s) / 2}, page});
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

// The page at list position `position` fitted into the half from (x0, y0), or nothing blank.
void place_in_half(const LayoutInput& in, std::uint64_t position, double x0, double y0, double half_w, double half_h,
                   PrintSheet& sheet) {
  if (position >= in.pages.size()) return;
  const std::uint64_t page = in.pages[position];
  const auto [w, h] = in.sizes[page];
  const double s = w > 0 && h > 0 ? std::min(half_w / w, half_h / h) : 1;
  sheet.placements.push_back({{0, 0, w, h}, {s, 0, 0, s, x0 + (half_w - w * s) / 2, y0 + (half_h - h * s) / 2}, page});
}

Sheets layout_booklet(const LayoutInput& in, const PrintLayout::Booklet& booklet) {
  const double sheet_w = in.long_side;
  const double sheet_h = in.short_side;
  const std::uint64_t n = in.pages.size();
  const std::uint64_t rounded = (n + 3) / 4 * 4;
  const double half_w = sheet_w / 2 - detail::kMargin;
  const double half_h = sheet_h - 2 * detail::kMargin;
  auto side = [&](std::uint64_t left, std::uint64_t right) {
    if (booklet.binding == Binding::Right) std::swap(left, right);
    PrintSheet sheet;
    sheet.width = sheet_w;
    sheet.height = sheet_h;
    place_in_half(in, left, detail::kMargin, detail::kMargin, half_w, half_h, sheet);
    place_in_half(in, right, sheet_w / 2, detail::kMargin, half_w, half_h, sheet);
    return sheet;
  };
  std::vector<PrintSheet> sheets;
  for (std::uint64_t k = 0; k < rounded / 4; ++k) {
    if (booklet.booklet_subset != BookletSubset::Back) sheets.push_back(side(rounded - 1 - 2 * k, 2 * k));
    if (booklet.booklet_subset != BookletSubset::Front) sheets.push_back(side(2 * k + 1, rounded - 2 - 2 * k));
  }
  return sheets;
}

}  // namespace

PrintLayout PrintLayout::multiple(std::uint64_t per_sheet) {
  Multiple grid;
  switch (per_sheet) {
    case 2: grid.rows = 1, grid.columns = 2; break;
    case 4: grid.rows = 2, grid.columns = 2; break;
    case 6: grid.rows = 2, grid.columns = 3; break;
    case 9: grid.rows = 3, grid.columns = 3; break;
    case 16: grid.rows = 4, grid.columns = 4; break;
    default: {
      std::uint64_t rows = static_cast<std::uint64_t>(std::ceil(std::sqrt(static_cast<double>(per_sheet))));
      rows = std::max<std::uint64_t>(rows, 1);
      grid.rows = rows;
      grid.columns = std::max<std::uint64_t>((per_sheet + rows - 1) / rows, 1);
    }
  }
  return PrintLayout{grid};
}

std::expected<std::vector<PrintSheet>, PrintError> compute_print_layout(const PageSizes& page_sizes,
                                                                        const PrintOptions& options) {
  LayoutInput in{page_sizes, {}, 0, 0, options.orientation};
  for (const std::uint64_t page : options.pages)
    if (page < page_sizes.size()) in.pages.push_back(page);
  if (in.pages.empty()) return std::unexpected(PrintError::NoPages{});
  const auto [a, b] = options.paper;
  if (!std::isfinite(a) || !std::isfinite(b) || a < 72 || b < 72)
    return std::unexpected(PrintError::invalid("invalid paper size"));
  in.short_side = std::min(a, b);
  in.long_side = std::max(a, b);
  struct Visitor {
    const LayoutInput& in;
    detail::Sheets operator()(const PrintLayout::Single& l) const { return layout_single(in, l); }
    detail::Sheets operator()(const PrintLayout::Booklet& l) const { return layout_booklet(in, l); }
    detail::Sheets operator()(const PrintLayout::Multiple& l) const { return detail::layout_grid(in, l); }
    detail::Sheets operator()(const PrintLayout::Poster& l) const { return detail::layout_poster(in, l); }
  };
  return std::visit(Visitor{in}, options.layout.kind);
}

}  // namespace quirelet::print
