#pragma once
// The Print dialog's right-hand column: one output sheet as the settings would print it, with
// the pages placed on it, its borders and cut marks, the row that steps through the sheets and
// the sheet's paper size.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "quirelet/print/print_options.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::gui {

inline constexpr float kPreviewWidth = 320;
inline constexpr float kPreviewHeight = 380;

// The scale that fits a sheet into the drawing area with 12 points to spare on every side.
[[nodiscard]] float preview_scale(double sheet_width, double sheet_height) noexcept;

// The texture of a page's thumbnail, or null while none is drawn yet.
using ThumbnailLookup = std::function<void*(std::uint64_t page)>;

void print_preview(ui::kit::Ui& ui, const ui::Palette& palette,
                   const std::expected<print::PrintOptions, std::string>& options,
                   const std::vector<print::PrintSheet>& sheets, bool grayscale, std::size_t& preview_sheet,
                   const print::PageSizes& page_sizes, const ThumbnailLookup& thumbnail);

}  // namespace quirelet::gui
