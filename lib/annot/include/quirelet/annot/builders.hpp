#pragma once
// The small builders annotation dictionaries are assembled from: the first entries of every new
// comment, colour, number and line-ending arrays, the border style, the stamp-name table,
// bounding boxes, the pop-up link and the rich-text form of free text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/annot/annot_error.hpp"
#include "quirelet/annot/annot_types.hpp"
#include "quirelet/annot/appearance.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"

namespace quirelet::annot {

// The unique name and date of one edit, as the engine gives them.
struct CommentContext {
  std::string unique_name;          // for /NM; empty writes none
  std::optional<std::string> date;  // a PDF date text for /M, /CreationDate, /ModDate
};

// /Type /Annot, /Subtype, /Rect, /Contents, /T, /M, /CreationDate, /NM, /P and /F 4.
[[nodiscard]] cos::CosDictionary new_annotation_entries(std::string_view subtype, const std::array<double, 4>& rect,
                                                        cos::ObjectId page, std::string_view contents,
                                                        std::string_view author, const CommentContext& context);
// Three Reals clamped to 0..1.
[[nodiscard]] cos::CosObject color_array(const RgbColor& color);
// One Real per number, in order; the caller wraps the list as an Array.
[[nodiscard]] cos::CosArray make_real_array(std::span<const double> numbers);
// The same list wrapped as an Array object.
[[nodiscard]] cos::CosObject number_array(std::span<const double> numbers);
[[nodiscard]] cos::CosObject line_ending_array(LineEnding start, LineEnding end);
// /BS << /W width /S /S >>.
void set_border_style(double width, cos::CosDictionary& entries);
// The PDF name of a stamp index (0-21).
[[nodiscard]] std::string_view stamp_name(std::size_t index) noexcept;
// The box grown to hold every point; none with no box and no point.
[[nodiscard]] std::optional<Box> points_bounds(std::span<const Point> points, std::optional<Box> box);
[[nodiscard]] std::optional<Box> curve_bounds(std::optional<Point> start, std::span<const CurveSegment> segments,
                                              std::optional<Point> end, std::optional<Box> box);
// Only the ASCII letters and digits of the text.
[[nodiscard]] std::string alphanumeric_only(std::string_view text);
// Sets /Popup in the parent annotation.
[[nodiscard]] std::expected<void, AnnotError> link_popup(cos::CosDocument& doc, std::uint32_t parent,
                                                         std::uint32_t popup);
// Sets /DS and /RC of a free-text comment from its /Contents, /DA and /Q.
void set_rich_text(cos::CosDictionary& entries);
// <p dir="ltr">escaped line</p>.
[[nodiscard]] std::string rich_text_paragraph(std::string_view line);

// x1 y1 x2 y2 ... in order.
[[nodiscard]] std::vector<double> flatten_points(std::span<const Point> points);
[[nodiscard]] std::vector<double> flatten_quads(std::span<const Quad> quads);
// One Array of Reals per stroke with at least one point.
[[nodiscard]] std::vector<cos::CosObject> ink_stroke_arrays(std::span<const Stroke> strokes);
// One Array of Reals per path of at least three points.
[[nodiscard]] std::vector<cos::CosObject> outline_path_arrays(std::span<const Stroke> paths);
// One stroke per /InkList item: the numbers of an array item paired into points.
[[nodiscard]] std::vector<Stroke> read_ink_point_lists(const cos::CosDocument& doc,
                                                       std::span<const cos::CosObject> items);
// The numbers of an array (references followed); anything that is not an Array reads as no numbers.
[[nodiscard]] std::vector<double> read_number_list(const cos::CosDocument& doc, const cos::CosObject* value);

}  // namespace quirelet::annot
