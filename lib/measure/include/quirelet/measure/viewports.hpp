#pragma once
// Measurement viewports: rectangles of a page listed in its /VP array, each with its own scale,
// so that a plan and its detail views can be measured on one page with different scales.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "quirelet/cos/document.hpp"
#include "quirelet/measure/scale.hpp"

namespace quirelet::measure {

// Left, bottom, right, top in page user units.
using ViewportRect = std::array<double, 4>;

// The scale where no viewport applies: inches at UserUnit/72 per user unit, 2 decimals.
[[nodiscard]] std::expected<MeasureScale, MeasureError> default_page_scale(const cos::CosDictionary& page);
// The scale of the last viewport holding the point (user units); none when no viewport of the
// page holds it.
[[nodiscard]] std::expected<std::optional<MeasureScale>, MeasureError> held_viewport_scale(
    const cos::CosDocument& document, std::uint64_t page, Point point);
// The scale of the last viewport holding the point (user units), else the page's default.
[[nodiscard]] std::expected<MeasureScale, MeasureError> find_viewport_scale(const cos::CosDocument& document,
                                                                            std::uint64_t page, Point point);
// Appends a viewport with the scale to the page's /VP; nothing is stored on failure.
[[nodiscard]] std::expected<void, MeasureError> set_viewport_scale(cos::CosDocument& document, std::uint64_t page,
                                                                   const ViewportRect& rect, std::string_view name,
                                                                   const MeasureScale& scale);

}  // namespace quirelet::measure
