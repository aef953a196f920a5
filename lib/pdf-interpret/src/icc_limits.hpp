#pragma once
// Our own look at a profile's tag table before the colour-management library parses it: the
// library would size lookup tables and curves from counts in the data, so those counts are
// checked against our limits first.
#include <cstdint>
#include <span>

namespace quirelet::pdf_interpret {

// True when every tag lies inside the data and no lookup table or tone curve the tags declare
// exceeds kMaxIccLutEntries / kMaxIccCurveEntries; also false for data shorter than a header
// and tag count, or larger than kMaxIccProfileBytes.
[[nodiscard]] bool icc_within_limits(std::span<const std::uint8_t> data) noexcept;

}  // namespace quirelet::pdf_interpret
