#pragma once
// Where the placing tools put things on a page: the built-in stamps and the rectangle a click
// gives one, the rectangle a drag spans inside a page, and what a click does to the link
// selection. No drawing here; the tools call these with the pointer of the frame.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "page_view/page_paint.hpp"
#include "quirelet/annot/annot_types.hpp"
#include "quirelet/engine/edit_payloads.hpp"
#include "quirelet/render/inspection.hpp"

namespace quirelet::gui {

// The palette's sections, in the order they are shown.
enum class StampCategory : std::uint8_t { Dynamic = 0, SignHere = 1, StandardBusiness = 2 };

struct StandardStamp {
  std::string_view label;
  StampCategory category = StampCategory::StandardBusiness;
  annot::RgbColor color;
};

// The index of a standard stamp in the program's table of 22.
using StampNameIndex = std::uint8_t;
inline constexpr StampNameIndex kStandardStampCount = 22;
inline constexpr std::uint8_t kFirstDynamicStamp = 17;

// The stamp of index 0 to 21 (later indexes give the last).
[[nodiscard]] const StandardStamp& standard_stamp(std::uint8_t index) noexcept;
// "stamp-" and the stamp's PDF name without the program's prefix, in lower case.
[[nodiscard]] std::string stamp_tool_id(std::uint8_t index);
// The stamp an identifier names, letter case ignored; none for any other text.
[[nodiscard]] std::optional<StampNameIndex> find_stamp_kind(std::string_view id);

// The rectangle of standard stamp `index` clicked at screen point (x, y) of the page drawn at
// `placement`: its default size centred on the point, upright as the page is shown, in the
// page's user space with the smaller corner first.
[[nodiscard]] engine::PdfRect standard_stamp_rect(const PagePlacement& placement, const render::PageInfo& info,
                                                  std::uint8_t index, float x, float y);

// The rectangle between `start` and `pointer` clamped into `page` per axis, corners ordered; a
// NaN coordinate of the pointer takes the start's.
[[nodiscard]] ViewRect clamped_drag_rect(const ViewRect& page, std::array<float, 2> start,
                                         std::array<float, 2> pointer);

// A screen point over page `page` of `pages`, drawn at `placement`, in the page's PDF user
// space, with the page's own rotation. `page` must index `pages`.
struct CropPoint {
  double x = 0;
  double y = 0;
  std::uint16_t rotation = 0;
};
[[nodiscard]] CropPoint crop_view_point_to_pdf(const PagePlacement& placement, std::span<const render::PageInfo> pages,
                                               std::uint64_t page, float x, float y);
// The crop box a crop drag's band gives: its two corners in user space, ordered per axis (a NaN
// coordinate takes the other corner's); none when the band is under `min_size` points either way.
[[nodiscard]] std::optional<engine::PdfRect> crop_box_of_band(const PagePlacement& placement,
                                                              std::span<const render::PageInfo> pages,
                                                              std::uint64_t page, const ViewRect& band, float min_size);

// A dragged screen rectangle in the page's user space, corners ordered; none when it is less
// than `min_size` screen points wide or high.
[[nodiscard]] std::optional<engine::PdfRect> drag_to_page_rect(const PagePlacement& placement,
                                                               const render::PageInfo& info, const ViewRect& drag,
                                                               float min_size);

// The first box, in list order, that holds the point once grown by `slack` on every side.
[[nodiscard]] std::optional<std::size_t> box_at(std::span<const ViewRect> boxes, float x, float y, float slack);

// The last click of the link tool: when, on which page and on which link (none: beside links).
struct LinkClick {
  double time = 0;
  std::uint64_t page = 0;
  std::optional<std::uint64_t> link;
  friend bool operator==(const LinkClick&, const LinkClick&) = default;
};

struct LinkClickOutcome {
  std::optional<std::uint64_t> selected;  // none deselects
  bool open_properties = false;
  std::optional<LinkClick> last;
};

// Two clicks on one link less than this apart open its properties.
inline constexpr double kLinkDoubleClickSeconds = 0.5;

// What a click at time `now` on `page` does, `hit` being the link under it and `double_click`
// the toolkit's own double-click report.
[[nodiscard]] LinkClickOutcome resolve_link_click(const std::optional<LinkClick>& last, double now, std::uint64_t page,
                                                  std::optional<std::uint64_t> hit, bool double_click);

}  // namespace quirelet::gui
