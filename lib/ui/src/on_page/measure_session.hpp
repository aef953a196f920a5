#pragma once
// What the measuring tool and its panel ask of the open document through the engine: the
// drawing-scale fields filled from a page's viewport, the scale operation "Apply scale" makes,
// the page length a calibration measured, and the caches of snapping geometry and saved
// measurements kept up to date with the document's revision.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "on_page/measure_state.hpp"
#include "quirelet/engine/engine.hpp"

namespace quirelet::gui {

struct ScaleFields {
  double page_distance = 72;
  double real_distance = 1;
  std::string unit;
  std::uint8_t decimals = 2;
};
// The drawing scale of the viewport holding the page's display origin, as 72 page points to
// their real length; none when any step fails.
[[nodiscard]] std::optional<ScaleFields> scale_fields_of_page(const engine::DocumentSession& session,
                                                              std::uint64_t page);

// The viewport "Apply scale" writes on `page` from the panel's fields, or the text of why not.
[[nodiscard]] std::expected<engine::EditOperation::SetMeasurementScale, std::string> scale_operation(
    const engine::DocumentSession& session, std::uint64_t page, const MeasureState& state);

// The distance in displayed-page points between two user-space points of a page.
[[nodiscard]] std::expected<double, std::string> calibrated_page_distance(const engine::DocumentSession& session,
                                                                          std::uint64_t page,
                                                                          const MeasureCalibration& calibration);

// Reads the saved measurements again when the document's revision moved on.
void refresh_saved_measurements(MeasureState& state, const engine::DocumentSession& session);
// The page's snapping geometry, built again when the page or the revision changed.
SnapCache& snap_cache_for(MeasureState& state, const engine::DocumentSession& session, std::uint64_t page);

}  // namespace quirelet::gui
