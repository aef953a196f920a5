#pragma once
// What the layout kinds share once the page list and the paper are checked.
#include "quirelet/print/print_options.hpp"

namespace quirelet::print::detail {

inline constexpr double kMargin = 18;  // the printable area's inset on every side
inline constexpr double kGutter = 6;   // between neighbouring grid cells

struct LayoutInput {
  const PageSizes& sizes;
  std::vector<std::uint64_t> pages;  // only indices below sizes.size()
  double short_side = 0;
  double long_side = 0;
  SheetOrientation orientation = SheetOrientation::Auto;
};

using Sheets = std::expected<std::vector<PrintSheet>, PrintError>;

// The sheet for one page by the orientation rule: landscape for a wider page under Auto.
[[nodiscard]] std::pair<double, double> sheet_for_page(const LayoutInput& in, double w, double h);

[[nodiscard]] Sheets layout_grid(const LayoutInput& in, const PrintLayout::Multiple& grid);
[[nodiscard]] Sheets layout_poster(const LayoutInput& in, const PrintLayout::Poster& poster);

}  // namespace quirelet::print::detail
