#pragma once
// The private resources and fixed fragments that the program's page stamps share: the standard
// fonts QZHelv, QZTimes and QZCour, transparency states QZGS<percent>, pictures QZPic<number>,
// the pagination-artifact opening and the one rule for writing numbers into content.
#include <array>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "quirelet/content/geometry.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/edit/edit_error.hpp"
#include "quirelet/edit/stamp_marks.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::edit {

// Gives the page a direct /Resources holding its effective resources plus QZHelv (and QZTimes
// or QZCour when `content` names them) and, with an opacity, the graphics state for it.
[[nodiscard]] std::expected<void, EditError> add_stamp_font_resources(
    cos::CosDocument& document, const pagetree::PageEntry& page, std::optional<double> opacity,
    std::optional<std::span<const std::uint8_t>> content);

// Registers the picture XObject as QZPic<number> in the page's own /XObject resources.
[[nodiscard]] std::expected<void, EditError> add_picture_resource(cos::CosDocument& document, cos::ObjectId page,
                                                                  cos::ObjectId picture);

// The opacity as a whole percentage, halves away from zero, NaN as 0.
[[nodiscard]] std::int64_t opacity_percent(double opacity) noexcept;

// "r g b rg" with each component clamped to 0..1; no line end.
[[nodiscard]] std::string fill_color_operator(const std::array<double, 3>& rgb);

// "q", the /Artifact BDC line for the kind and subtype, and the matrix with "cm".
[[nodiscard]] std::string open_pagination_artifact(StampKind kind, std::string_view subtype, const content::Matrix& m);

// At most three decimals, trailing zeros and point dropped, magnitudes below 0.0005 as "0".
[[nodiscard]] std::string format_pdf_number(double value);

}  // namespace quirelet::edit
