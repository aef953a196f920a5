// Every page enlarged and tiled over as many sheets as it needs, with overlap and crop marks.
#include <cmath>

#include "layout_steps.hpp"

namespace quirelet::print::detail {
namespace {

constexpr double kMaxTiles = 1024;

// ceil(quotient), at least 1.
double tile_count(double length, double step) {
  const double q = std::ceil(length / step);
  return q >= 1 ? q : 1;
}

void add_crop_marks(double w, double h, PrintSheet& sheet) {
  const struct {
    double x, y, dx, dy;
  } corners[] = {{kMargin, kMargin, -1, -1},
                 {w - kMargin, kMargin, 1, -1},
                 {kMargin, h - kMargin, -1, 1},
                 {w - kMargin, h - kMargin, 1, 1}};
  for (const auto& c : corners) {
    sheet.marks.push_back({c.x + 2 * c.dx, c.y, c.x + 16 * c.dx, c.y});
    sheet.marks.push_back({c.x, c.y + 2 * c.dy, c.x, c.y + 16 * c.dy});
  }
}

}  // namespace

Sheets layout_poster(const LayoutInput& in, const PrintLayout::Poster& poster) {
  if (!(std::isfinite(poster.scale) && poster.scale > 0) || !(std::isfinite(poster.overlap) && poster.overlap >= 0))
    return std::unexpected(PrintError::invalid("invalid tile scale or overlap"));
  const double f = poster.scale / 100;
  const double overlap = poster.overlap;
  std::vector<PrintSheet> sheets;
  for (const std::uint64_t page : in.pages) {
    const auto [w, h] = in.sizes[page];
    const auto [sheet_w, sheet_h] = sheet_for_page(in, w, h);
    const double aw = sheet_w - 2 * kMargin;
    const double ah = sheet_h - 2 * kMargin;
    if (!(2 * overlap < std::min(aw, ah)))
      return std::unexpected(PrintError::invalid("the overlap is larger than the tile"));
    const double pw = w * f;
    const double ph = h * f;
    const double sx = aw - overlap;
    const double sy = ah - overlap;
    const double columns = tile_count(pw - overlap, sx);
    const double rows = tile_count(ph - overlap, sy);
    if (!(columns * rows <= kMaxTiles))
      return std::unexpected(PrintError::invalid("the poster would need more than 1024 sheets"));
    const auto c = static_cast<std::uint64_t>(columns);
    const auto r = static_cast<std::uint64_t>(rows);
    for (std::uint64_t i = 0; i < r; ++i) {
      const double top = ph - static_cast<double>(i) * sy;
      for (std::uint64_t j = 0; j < c; ++j) {
        const double left = static_cast<double>(j) * sx;
        PrintSheet sheet;
        sheet.width = sheet_w;
        sheet.height = sheet_h;
        sheet.placements.push_back({{left / f, (top - ah) / f, (left + aw) / f, top / f},
                                    {f, 0, 0, f, kMargin - left, (sheet_h - kMargin) - top},
                                    page});
        if (poster.cut_marks) add_crop_marks(sheet_w, sheet_h, sheet);
        sheets.push_back(std::move(sheet));
      }
    }
  }
  return sheets;
}

}  // namespace quirelet::print::detail
