/*
 * Backs the page-boxes form: loads a page's box as margins, turns the margins and page choice into
 * an edit, and scales them for the preview. Margins stay in points, ordered left, bottom, right,
 * top, throughout. Loading happens only when the page or box kind differs from what was last
 * loaded, so values being typed survive repeated calls.
 */
#include "dialogs/dialog_page_boxes.hpp"

#include <algorithm>
#include <cmath>

namespace quirelet::gui {
namespace {

using organize::PageBoxKind;

// Negative values become 0, so a box reaching outside the media box reads as having no margin
// there.
double two_decimals(double value) {
  return std::round(std::max(value, 0.0) * 100) / 100;
}

}  // namespace

// The reference points into `page`, which must outlive it.
const organize::Rect& box_of(const organize::PageBoxRects& page, PageBoxKind kind) {
  switch (kind) {
    case PageBoxKind::MediaBox: return page.media;
    case PageBoxKind::CropBox: return page.crop;
    case PageBoxKind::BleedBox: return page.bleed;
    case PageBoxKind::TrimBox: return page.trim;
    case PageBoxKind::ArtBox: break;
  }
  return page.art;
}

std::array<double, 4> box_margins(const organize::PageBoxRects& page, PageBoxKind kind) {
  if (kind == PageBoxKind::MediaBox) return {};
  const organize::Rect& m = page.media;
  const organize::Rect& b = box_of(page, kind);
  return {two_decimals(b.x0 - m.x0), two_decimals(b.y0 - m.y0), two_decimals(m.x1 - b.x1), two_decimals(m.y1 - b.y1)};
}

double points_per_unit(PageBoxUnit unit) noexcept {
  switch (unit) {
    case PageBoxUnit::Pt: return 1;
    case PageBoxUnit::Mm: return 72 / 25.4;
    case PageBoxUnit::In: break;
  }
  return 72;
}

void PageBoxForm::load(std::uint64_t page, const std::vector<organize::PageBoxRects>& boxes) {
  if (page >= boxes.size()) return;
  // Changed records alone do not trigger a reload; resetting page_box_loaded_kind does, as
  // apply_page_boxes relies on.
  if (page_box_loaded_kind == page_box_kind && page_box_loaded_page == page) return;
  page_box_margins = box_margins(boxes[page], page_box_kind);
  page_box_loaded_page = page;
  page_box_loaded_kind = page_box_kind;
}

std::vector<std::uint64_t> PageBoxPages::pages(std::uint64_t current, std::uint64_t count) const {
  std::vector<std::uint64_t> out;
  switch (kind) {
    case Kind::All:
      for (std::uint64_t i = 0; i < count; ++i) out.push_back(i);
      break;
    case Kind::CurrentPage: out.push_back(count == 0 ? 0 : std::min(current, count - 1)); break;
    case Kind::Range: {
      // Raising 0 to 1 keeps p - 1 from wrapping. From 3 to 10 in a 5-page document gives indices
      // 2, 3, 4; a reversed range gives none.
      const std::uint64_t first = std::max<std::uint64_t>(from, 1);
      for (std::uint64_t p = first; p <= std::min(to, count); ++p) out.push_back(p - 1);
      break;
    }
  }
  return out;
}

engine::EditOperation::SetPageBoxes PageBoxForm::to_operation(std::uint64_t count, std::uint64_t current) const {
  engine::EditOperation::SetPageBoxes operation;
  const auto pages_chosen = page_box_pages.pages(current, count);
  operation.pages = {pages_chosen.begin(), pages_chosen.end()};
  operation.box_kind = static_cast<std::uint8_t>(page_box_kind);
  const bool all_zero = std::ranges::all_of(page_box_margins, [](double m) { return m == 0; });
  // The media box is never removed: its zero margins go out as a Margins change.
  if (all_zero && page_box_kind != PageBoxKind::MediaBox) {
    // Zero margins take the box away, so the page falls back to its media box.
    operation.geometry = organize::BoxChange::Remove{};
  } else {
    operation.geometry = organize::BoxChange::Margins{page_box_margins[0], page_box_margins[1], page_box_margins[2],
                                                      page_box_margins[3]};
  }
  return operation;
}

BoxPreview box_preview(const organize::PageBoxRects& page, const std::array<double, 4>& margins) {
  // The floor of 1 avoids dividing by zero on an empty media box. A 612 by 792 page scales by 180
  // / 792, to about 139 by 180.
  const double width = std::max(page.media.x1 - page.media.x0, 1.0);
  const double height = std::max(page.media.y1 - page.media.y0, 1.0);
  const double scale = 180 / std::max(width, height);
  BoxPreview preview{width * scale, height * scale, std::nullopt};
  // Reordered to left, top, right, bottom, because the screen's y axis runs downward.
  const std::array<double, 4> insets = {margins[0] * scale, margins[3] * scale, margins[2] * scale, margins[1] * scale};
  if (preview.page_width - insets[0] - insets[2] > 0 && preview.page_height - insets[1] - insets[3] > 0) {
    preview.box = insets;
  }
  return preview;
}

}  // namespace quirelet::gui
