/*
 * Turns screen positions into page rectangles and link clicks into decisions, and holds the table
 * of built-in stamps. The functions keep no state: callers pass in the placement, the page details
 * and the previous click. A drag takes two steps, first clamped_drag_rect on the screen, then
 * crop_box_of_band or drag_to_page_rect, which check the size and convert two opposite corners.
 * Page rotation can swap or flip the axes, so converted corners are ordered again.
 */
#include "on_page/place_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "page_view/page_tool.hpp"
#include "quirelet/annot/builders.hpp"
#include "quirelet/annot/values.hpp"
#include "quirelet/engine/page_words.hpp"

namespace quirelet::gui {
namespace {

constexpr annot::RgbColor kGreen{0.13, 0.55, 0.13};
constexpr annot::RgbColor kRed{0.8, 0.1, 0.1};
constexpr annot::RgbColor kBlue{0.1, 0.3, 0.7};
constexpr annot::RgbColor kOrange{0.85, 0.35, 0.05};

using enum StampCategory;

// The position in the table is the stamp's index, also used for its name and default size in
// annot, so rows can't be reordered alone. Indexes 0 to 11 are business stamps, 12 to 16 sign-here
// stamps and 17 to 21 dynamic ones, matching kFirstDynamicStamp. Labels repeat (APPROVED is 0 and
// 17), so a label doesn't identify a stamp.
constexpr std::array<StandardStamp, kStandardStampCount> kStamps{{
    {"APPROVED", StandardBusiness, kGreen},
    {"COMPLETED", StandardBusiness, kGreen},
    {"CONFIDENTIAL", StandardBusiness, kRed},
    {"DRAFT", StandardBusiness, kBlue},
    {"FINAL", StandardBusiness, kGreen},
    {"FOR COMMENT", StandardBusiness, kBlue},
    {"FOR PUBLIC RELEASE", StandardBusiness, kBlue},
    {"INFORMATION ONLY", StandardBusiness, kBlue},
    {"NOT APPROVED", StandardBusiness, kRed},
    {"NOT FOR PUBLIC RELEASE", StandardBusiness, kRed},
    {"PRELIMINARY RESULTS", StandardBusiness, kBlue},
    {"VOID", StandardBusiness, kRed},
    {"ACCEPTED", SignHere, kGreen},
    {"INITIAL HERE", SignHere, kOrange},
    {"REJECTED", SignHere, kRed},
    {"SIGN HERE", SignHere, kOrange},
    {"WITNESS", SignHere, kOrange},
    {"APPROVED", Dynamic, kGreen},
    {"CONFIDENTIAL", Dynamic, kRed},
    {"RECEIVED", Dynamic, kGreen},
    {"REVIEWED", Dynamic, kGreen},
    {"REVISED", Dynamic, kBlue},
}};

// Changes ASCII letters only and ignores the locale, so the bytes of other characters pass
// unchanged.
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), lower);
  return out;
}

}  // namespace

const StandardStamp& standard_stamp(std::uint8_t index) noexcept {
  return kStamps[std::min<std::size_t>(index, kStamps.size() - 1)];
}

std::string stamp_tool_id(std::uint8_t index) {
  std::string_view name = annot::stamp_name(std::min<std::size_t>(index, kStandardStampCount - 1));
  if (name.starts_with("QZ")) name.remove_prefix(2);
  return "stamp-" + lowered(name);
}

std::optional<StampNameIndex> find_stamp_kind(std::string_view id) {
  const std::string wanted = lowered(id);
  // Compares against the identifiers stamp_tool_id builds, so the two functions can't drift apart.
  for (StampNameIndex i = 0; i < kStandardStampCount; ++i) {
    if (stamp_tool_id(i) == wanted) return i;
  }
  return std::nullopt;
}

engine::PdfRect standard_stamp_rect(const PagePlacement& placement, const render::PageInfo& info, std::uint8_t index,
                                    float x, float y) {
  const auto [width, height] = annot::stamp_default_size(std::min<std::uint8_t>(index, kStandardStampCount - 1));
  const auto centre = screen_to_display(placement, x, y);
  const render::PageGeometry geometry = render::page_geometry(info);
  // The corners are set off in display space, where the page is upright: width 100 around x 300
  // spans 250 to 350. Converting them afterwards keeps the stamp upright on a rotated page.
  const auto a = engine::display_to_user(static_cast<float>(centre[0] - width / 2),
                                         static_cast<float>(centre[1] - height / 2), geometry);
  const auto b = engine::display_to_user(static_cast<float>(centre[0] + width / 2),
                                         static_cast<float>(centre[1] + height / 2), geometry);
  return {std::min(a.first, b.first), std::min(a.second, b.second), std::max(a.first, b.first),
          std::max(a.second, b.second)};
}

ViewRect clamped_drag_rect(const ViewRect& page, std::array<float, 2> start, std::array<float, 2> pointer) {
  // std::clamp would pass NaN through, hence the test. Only the pointer is clamped, so the start
  // must already be on the page: from 450 on a page ending at 500, a pointer at 620 gives 450 to
  // 500.
  const float px = std::isnan(pointer[0]) ? start[0] : std::clamp(pointer[0], page.x0, page.x1);
  const float py = std::isnan(pointer[1]) ? start[1] : std::clamp(pointer[1], page.y0, page.y1);
  return {std::min(start[0], px), std::min(start[1], py), std::max(start[0], px), std::max(start[1], py)};
}

CropPoint crop_view_point_to_pdf(const PagePlacement& placement, std::span<const render::PageInfo> pages,
                                 std::uint64_t page, float x, float y) {
  // The tools pass a page they drew this frame; any other index is a fault of the caller, stopped
  // here instead of reading past the list.
  if (page >= pages.size()) std::abort();
  const auto at = view_point_to_pdf(PageOverlayContext{page, placement, pages}, x, y);
  return {at[0], at[1], pages[page].rotation};
}

std::optional<engine::PdfRect> crop_box_of_band(const PagePlacement& placement, std::span<const render::PageInfo> pages,
                                                std::uint64_t page, const ViewRect& band, float min_size) {
  // Written as a negation so that a NaN size is refused as well; a plain "less than" test would
  // let it through.
  if (!(band.width() >= min_size && band.height() >= min_size)) return std::nullopt;
  const CropPoint a = crop_view_point_to_pdf(placement, pages, page, band.x0, band.y0);
  const CropPoint b = crop_view_point_to_pdf(placement, pages, page, band.x1, band.y1);
  // std::min and std::max give a result that depends on argument order when one is NaN, so the
  // other corner's value is picked explicitly.
  const auto lower = [](double p, double q) { return std::isnan(p) ? q : std::isnan(q) ? p : std::min(p, q); };
  const auto upper = [](double p, double q) { return std::isnan(p) ? q : std::isnan(q) ? p : std::max(p, q); };
  return engine::PdfRect{lower(a.x, b.x), lower(a.y, b.y), upper(a.x, b.x), upper(a.y, b.y)};
}

std::optional<engine::PdfRect> drag_to_page_rect(const PagePlacement& placement, const render::PageInfo& info,
                                                 const ViewRect& drag, float min_size) {
  if (!(drag.width() >= min_size && drag.height() >= min_size)) return std::nullopt;
  // A list of just this page, hence index 0 whatever the page's number in the document.
  const PageOverlayContext context{0, placement, std::span(&info, 1)};
  const auto a = view_point_to_pdf(context, drag.x0, drag.y0);
  const auto b = view_point_to_pdf(context, drag.x1, drag.y1);
  return engine::PdfRect{std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]), std::max(a[1], b[1])};
}

// The result is a position in `boxes`, not a link's own index; the caller maps it back.
std::optional<std::size_t> box_at(std::span<const ViewRect> boxes, float x, float y, float slack) {
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const ViewRect& b = boxes[i];
    if (ViewRect{b.x0 - slack, b.y0 - slack, b.x1 + slack, b.y1 + slack}.contains(x, y)) return i;
  }
  return std::nullopt;
}

LinkClickOutcome resolve_link_click(const std::optional<LinkClick>& last, double now, std::uint64_t page,
                                    std::optional<std::uint64_t> hit, bool double_click) {
  // A click beside the links deselects and is remembered without a link, so link, gap, link in
  // quick succession doesn't count as a double click.
  if (!hit) return {std::nullopt, false, LinkClick{now, page, std::nullopt}};
  const LinkClick here{now, page, hit};
  if (double_click) return {hit, true, here};
  // Catches pairs slower than the toolkit's own limit: clicks at 10.0 and 10.4 on one link open
  // it, at 10.0 and 10.5 they only select.
  const bool again =
      last && last->link && last->page == page && *last->link == *hit && now - last->time < kLinkDoubleClickSeconds;
  // Forgetting the click makes a third one start a new pair.
  if (again) return {hit, true, std::nullopt};
  return {hit, false, here};
}

}  // namespace quirelet::gui
