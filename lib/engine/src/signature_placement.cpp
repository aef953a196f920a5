// Where a picked signature picture lands for a click, and the one-step edit that puts it there.
#include <cmath>
#include <limits>

#include "quirelet/engine/signature_images.hpp"

namespace quirelet::engine {
namespace {

// An image side of zero gives an infinite factor, so std::min in the caller takes the factor of
// the other side. When both sides are zero the scale stays infinite, and infinity times zero is
// NaN, which the caller's second finite check turns into no placement.
double fit(double box, std::uint32_t pixels) {
  return pixels == 0 ? std::numeric_limits<double>::infinity() : box / pixels;
}

}  // namespace

// The picture keeps its proportions inside a box 150 wide and 32 high, or 24 high for initials. A
// signature of 600 by 100 pixels scales by min(0.25, 0.32) and lands as 150 by 25. Smaller
// pictures are enlarged the same way.
std::optional<PlacementRect> signature_placement_rect(const SignatureImage& image, const render::PageInfo& page,
                                                      double x, double y, bool initials) {
  if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  const double box_height = initials ? 24 : 32;
  const double scale = std::min(fit(150, image.width), fit(box_height, image.height));
  const double w = scale * image.width;
  const double h = scale * image.height;
  if (!std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
  // The click marks the middle of the picture's left edge as the reader sees it. On a turned page
  // the width therefore runs along another page axis: upwards in y for 90, back along x for 180,
  // downwards in y for 270.
  switch (page.rotation) {
    case 90: return PlacementRect{x - h / 2, y, x + h / 2, y + w};
    case 180: return PlacementRect{x - w, y - h / 2, x, y + h / 2};
    case 270: return PlacementRect{x - h / 2, y - w, x + h / 2, y};
    default: return PlacementRect{x, y - h / 2, x + w, y + h / 2};
  }
}

std::optional<EditOperation> signature_stamp_operation(const SignatureImage& image, std::uint64_t page_index,
                                                       const render::PageInfo& page, double x, double y, bool initials,
                                                       std::string text) {
  const auto rect = signature_placement_rect(image, page, x, y, initials);
  if (!rect) return std::nullopt;
  EditOperation::AddStamp stamp{initials ? "Initials" : "Signature",
                                StampSource{"signature.png", image.png, 0},
                                std::move(text),
                                page_index,
                                {rect->x0, rect->y0},
                                {rect->x1, rect->y1}};
  // The batch holds just this stamp and gives the edit its label.
  std::vector<EditOperation> operations;
  operations.emplace_back(std::move(stamp));
  return EditOperation(EditOperation::Batch{initials ? "Add initials" : "Add signature", std::move(operations)});
}

}  // namespace quirelet::engine
