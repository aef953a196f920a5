#pragma once
// What the measuring tools ask of an open document without changing it: the drawing that vertices
// snap to here, the page queries as Engine members (engine.hpp) with the record they fill. Each
// fails with the measurement library's text, or "the document can't be read" when the document
// has no object model.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "quirelet/engine/engine.hpp"
#include "quirelet/measure/records.hpp"
#include "quirelet/measure/scale.hpp"
#include "quirelet/measure/snap_geometry.hpp"

namespace quirelet::engine {

[[nodiscard]] std::expected<measure::SnapGeometry, std::string> snap_geometry(const DocumentSession& document,
                                                                              std::uint64_t page);

// One page's measurements as the measurement listing reads them, in /Annots order, with the
// entries it had to leave out, and the scale in force at a point of the page (user space).
struct PageMeasureInfo {
  measure::MeasureScale scale;
  std::vector<measure::MeasurementRecord> measurements;
  std::vector<measure::SkippedMeasurement> skipped;
  bool truncated = false;  // the listing stopped at its limit of annotation entries
};

}  // namespace quirelet::engine
