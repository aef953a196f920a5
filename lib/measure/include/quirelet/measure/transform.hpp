#pragma once
// Mapping points between the page as displayed (origin top-left, y down, one unit 1/72 inch)
// and the page's PDF user space, honouring its visible box, rotation and UserUnit.
#include <cstdint>
#include <expected>

#include "quirelet/cos/document.hpp"
#include "quirelet/measure/scale.hpp"

namespace quirelet::measure {

// A display point in PDF user space.
[[nodiscard]] std::expected<Point, MeasureError> transform_page_point(const cos::CosDocument& document,
                                                                      std::uint64_t page, Point point);
// A user-space point in display coordinates; no range test on the result.
[[nodiscard]] std::expected<Point, MeasureError> inverse_transform_page_point(const cos::CosDocument& document,
                                                                              std::uint64_t page, Point point);
// The page's UserUnit: a number given directly, else 1; none when it is zero, negative, not
// finite or above 75000.
[[nodiscard]] std::optional<double> page_user_unit(const cos::CosDictionary& page);

}  // namespace quirelet::measure
