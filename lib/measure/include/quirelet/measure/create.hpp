#pragma once
// Creating measurement annotations: a line, polyline or polygon comment marked with an intent
// name, its Measure dictionary and the computed value, exactly as the listing reads them back.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quirelet/annot/annot_types.hpp"
#include "quirelet/annot/builders.hpp"
#include "quirelet/annot/review.hpp"
#include "quirelet/measure/compute.hpp"

namespace quirelet::measure {

// One measurement to create.
struct NewMeasurement {
  // Handed unchanged to comment creation.
  annot::CommentStyle style{std::nullopt, {0, 0.47, 0.84}, 1, 1};
  std::vector<Point> points = {};  // page user units
  MeasureScale scale = {};
  std::string label = {};   // at most 512 bytes
  std::string author = {};  // at most 512 bytes; empty writes no /T
  std::uint64_t page = 0;
  MeasureKind kind = MeasureKind::Distance;
  friend bool operator==(const NewMeasurement&, const NewMeasurement&) = default;
};

// Adds the annotation and returns its position in the page's /Annots. A failure after the
// comment was created leaves it in place: callers work on a copy of the document.
[[nodiscard]] std::expected<std::size_t, MeasureError> create_measurement(cos::CosDocument& document,
                                                                          const NewMeasurement& measurement,
                                                                          const annot::CommentContext& context);
// The annotation object at that position of the page's /Annots, and a copy of its entries.
[[nodiscard]] std::expected<std::pair<cos::ObjectId, cos::CosDictionary>, MeasureError> measurement_annotation_at(
    const cos::CosDocument& document, std::uint64_t page, std::uint64_t index);
// Stores the object again with these entries; a stream keeps its data.
[[nodiscard]] std::expected<void, cos::CosError> replace_object_dictionary(cos::CosDocument& document, cos::ObjectId id,
                                                                           cos::CosDictionary entries);
// Four Reals in the order given.
[[nodiscard]] cos::CosObject rect_array(double x0, double y0, double x1, double y1);

}  // namespace quirelet::measure
