#pragma once
// The row arithmetic of the TIFF (2) and PNG (10-15) predictors, shared by every reader of the
// tree. How rows are cut from the data, and what a short or damaged row means, stays with each
// reader: these only undo one row.
#include <cstddef>
#include <cstdint>
#include <span>

namespace quirelet::filters {

// Undoes PNG filter `type` on one row of `n` bytes from `in` into `out` (which may be `in`
// itself). `up` is the decoded row above, zeros above the first row; it is not read for types
// 0 and 1. Type 0 and unknown types copy the row.
void unfilter_png_row(std::uint8_t type, const std::uint8_t* in, const std::uint8_t* up, std::uint8_t* out,
                      std::size_t n, std::size_t bytes_per_pixel) noexcept;

// Undoes TIFF predictor 2 in place on one row: each of the first `samples` samples (fewer when
// the row ends first) gets the sample `colors` before it added, modulo 2^bits. `bits` is 1, 2,
// 4, 8 or 16; 16-bit samples are big-endian.
void undo_tiff_row(std::span<std::uint8_t> row, std::uint64_t colors, std::uint64_t samples, unsigned bits) noexcept;

}  // namespace quirelet::filters
