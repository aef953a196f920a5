/*
 * Converts points between the displayed page, with its origin at the top left and y down, and the
 * page's user space. Both directions check the given point against the geometry limits, then build
 * a DisplayFrame from the page's UserUnit, display height and display matrix. The inverse runs the
 * forward steps backwards, so a change to one must be mirrored in the other.
 */
#include "quirelet/measure/transform.hpp"

#include <cmath>

#include "quirelet/measure/records.hpp"
#include "quirelet/pagetree/page_geometry.hpp"

namespace quirelet::measure {
namespace {

constexpr double kMaxUserUnit = 75000;

struct DisplayFrame {
  double user_unit = 1;
  double height = 0;
  content::Matrix matrix;
};

std::expected<DisplayFrame, MeasureError> display_frame(const cos::CosDocument& document, std::uint64_t page) {
  const auto entry = page_dictionary_at(document, page);
  if (!entry) return std::unexpected(entry.error());
  const std::optional<double> unit = page_user_unit(entry->dict);
  if (!unit) return std::unexpected(MeasureError::message("invalid page UserUnit"));
  return DisplayFrame{*unit, pagetree::page_display_size(document, entry->dict).height,
                      pagetree::page_display_matrix(document, entry->dict)};
}

}  // namespace

std::optional<double> page_user_unit(const cos::CosDictionary& page) {
  const cos::CosObject* value = page.get("UserUnit");
  const std::optional<double> unit = value != nullptr ? value->as_number() : std::nullopt;
  // A missing or non-numeric UserUnit counts as 1, while a number that is not finite or lies
  // outside (0, 75000] gives none, which display_frame reports as an error.
  if (!unit) return 1.0;
  if (!std::isfinite(*unit) || *unit <= 0 || *unit > kMaxUserUnit) return std::nullopt;
  return *unit;
}

std::expected<Point, MeasureError> transform_page_point(const cos::CosDocument& document, std::uint64_t page,
                                                        Point point) {
  if (!within_geometry_limits(point)) return std::unexpected(MeasureError::message(kGeometryMessage));
  const auto frame = display_frame(document, page);
  if (!frame) return std::unexpected(frame.error());
  const content::Matrix& m = frame->matrix;
  const double x = point.x / frame->user_unit;
  // The display's y runs down and the matrix expects it upwards: with height 792 and UserUnit 2,
  // the display point (0, 144) gets y = 792 - 72 = 720.
  const double y = frame->height - point.y / frame->user_unit;
  const Point mapped{m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
  if (!within_geometry_limits(mapped)) return std::unexpected(MeasureError::message(kGeometryMessage));
  return mapped;
}

std::expected<Point, MeasureError> inverse_transform_page_point(const cos::CosDocument& document, std::uint64_t page,
                                                                Point point) {
  if (!within_geometry_limits(point)) return std::unexpected(MeasureError::message(kGeometryMessage));
  const auto frame = display_frame(document, page);
  if (!frame) return std::unexpected(frame.error());
  const content::Matrix& m = frame->matrix;
  const double det = m.a * m.d - m.b * m.c;
  if (!std::isfinite(det) || std::abs(det) < 1e-12) {
    return std::unexpected(MeasureError::message("invalid page transform"));
  }
  // Cramer's rule on the 2x2 part after taking off the offset e, f; the determinant check above
  // rules out a division by nearly zero.
  const double x = (m.d * (point.x - m.e) - m.c * (point.y - m.f)) / det;
  const double y = (m.a * (point.y - m.f) - m.b * (point.x - m.e)) / det;
  return Point{x * frame->user_unit, (frame->height - y) * frame->user_unit};
}

}  // namespace quirelet::measure
