#pragma once
// Reading measurement annotations back: which annotations are measurements, one read into a
// record, and every measurement of a document listed in document order. Nothing here changes
// the document.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/measure/compute.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::measure {

struct MeasurementRecord {
  std::uint64_t page = 0;   // zero-based page index
  std::uint64_t index = 0;  // position in the page's /Annots, every entry counted
  std::string id;           // NM
  std::string author;       // T
  std::string label;        // QZMeasureLabel
  std::vector<Point> points;
  MeasureScale scale;
  MeasureResult reading;
};

struct SkippedMeasurement {
  std::string message;
  std::uint64_t page = 0;
  std::uint64_t index = 0;
};

struct MeasurementList {
  std::vector<MeasurementRecord> measurements;
  std::vector<SkippedMeasurement> skipped;
  // The scan stopped after 100000 annotation entries.
  bool truncated = false;
};

// The vertex rules shared by reading and creating: at most 2048 finite points within 1e9, the
// count the kind needs, distinct neighbours and, for an area, a boundary that does not cross
// itself.
[[nodiscard]] std::expected<void, MeasureError> validate_measurement_geometry(MeasureKind kind,
                                                                              std::span<const Point> points);
// A copy of the page's entry (its dictionary with inherited attributes, and its id).
[[nodiscard]] std::expected<pagetree::PageEntry, MeasureError> page_dictionary_at(const cos::CosDocument& document,
                                                                                  std::uint64_t page);
// A String given directly under `key`, decoded; empty for anything else.
[[nodiscard]] std::string annotation_text(const cos::CosDictionary& entries, std::string_view key);
// The kind an IT name marks, or none for an annotation that is no measurement.
[[nodiscard]] std::optional<MeasureKind> measurement_kind_of(const cos::CosDictionary& entries);
[[nodiscard]] std::expected<MeasurementRecord, MeasureError> read_measurement_annotation(
    const cos::CosDocument& document, const cos::CosDictionary& entries, MeasureKind kind, std::uint64_t page,
    std::uint64_t index);
// Never fails: what cannot be read is listed as skipped.
[[nodiscard]] MeasurementList list_measurements(const cos::CosDocument& document);

}  // namespace quirelet::measure
