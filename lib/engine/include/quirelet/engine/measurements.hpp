#pragma once
// What the measuring tools ask of an open document without changing it: mapping points between
// the displayed page and PDF user space, the scale that applies at a point, the drawing that
// vertices snap to, and the measurements one page carries. Each fails with the measurement library's text, or "the
// document can't be read" when the document has no object model.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "quirelet/engine/engine.hpp"
#include "quirelet/measure/records.hpp"
#include "quirelet/measure/scale.hpp"
#include "quirelet/measure/snap_geometry.hpp"

namespace quirelet::engine {

[[nodiscard]] std::expected<measure::Point, std::string> transform_page_point(const DocumentSession& document,
                                                                              std::uint64_t page,
                                                                              measure::Point display);
[[nodiscard]] std::expected<measure::Point, std::string> inverse_transform_page_point(const DocumentSession& document,
                                                                                      std::uint64_t page,
                                                                                      measure::Point user);
[[nodiscard]] std::expected<measure::MeasureScale, std::string> viewport_scale_at(const DocumentSession& document,
                                                                                  std::uint64_t page,
                                                                                  measure::Point user);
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
[[nodiscard]] std::expected<PageMeasureInfo, std::string> page_measure_info(const DocumentSession& document,
                                                                            std::uint64_t page, measure::Point user);

}  // namespace quirelet::engine
