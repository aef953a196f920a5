/*
 * Answers measuring questions about one page of an open document by passing them to the measure
 * library and turning its errors into plain text. Each function first makes sure the session has a
 * parsed document, because a session can exist without one. page_measure_info builds on the scale
 * lookup and adds the measurements recorded for that page.
 */
#include "quirelet/engine/measurements.hpp"

#include "quirelet/measure/transform.hpp"
#include "quirelet/measure/viewports.hpp"

namespace quirelet::engine {
namespace {

constexpr const char* kUnreadable = "the document can't be read";

// Gives library errors the same string type as kUnreadable, so callers handle one kind of failure.
template <class T>
std::expected<T, std::string> text_result(std::expected<T, measure::MeasureError> result) {
  if (!result) return std::unexpected(result.error().describe());
  return std::move(*result);
}

}  // namespace

std::expected<measure::Point, std::string> Engine::transform_page_point(const DocumentSession& document,
                                                                        std::uint64_t page, measure::Point display) {
  if (!document.document) return std::unexpected(kUnreadable);
  return text_result(measure::transform_page_point(*document.document, page, display));
}

// The opposite direction to transform_page_point: from user space back to display coordinates.
std::expected<measure::Point, std::string> Engine::inverse_transform_page_point(const DocumentSession& document,
                                                                                std::uint64_t page,
                                                                                measure::Point user) {
  if (!document.document) return std::unexpected(kUnreadable);
  return text_result(measure::inverse_transform_page_point(*document.document, page, user));
}

std::expected<measure::MeasureScale, std::string> Engine::viewport_scale_at(const DocumentSession& document,
                                                                            std::uint64_t page, measure::Point user) {
  if (!document.document) return std::unexpected(kUnreadable);
  return text_result(measure::find_viewport_scale(*document.document, page, user));
}

std::expected<measure::SnapGeometry, std::string> snap_geometry(const DocumentSession& document, std::uint64_t page) {
  if (!document.document) return std::unexpected(kUnreadable);
  return text_result(measure::collect_snap_geometry(*document.document, page));
}

std::expected<PageMeasureInfo, std::string> Engine::page_measure_info(const DocumentSession& document,
                                                                      std::uint64_t page, measure::Point user) {
  // The scale lookup also refuses a page that does not exist.
  auto scale = Engine::viewport_scale_at(document, page, user);
  if (!scale) return std::unexpected(std::move(scale.error()));
  // The pointer needs no test here, since the scale lookup has already failed if there is no
  // document.
  measure::MeasurementList listed = measure::list_measurements(*document.document);
  // The truncated flag belongs to the listing of the whole document, taken before the filter by
  // page. It can be set even when this page has no measurements.
  PageMeasureInfo info{std::move(*scale), {}, {}, listed.truncated};
  for (measure::MeasurementRecord& record : listed.measurements)
    if (record.page == page) info.measurements.push_back(std::move(record));
  // Entries that were skipped are filtered the same way, so the caller can tell them from a page
  // with nothing on it.
  for (measure::SkippedMeasurement& skipped : listed.skipped)
    if (skipped.page == page) info.skipped.push_back(std::move(skipped));
  return info;
}

}  // namespace quirelet::engine
