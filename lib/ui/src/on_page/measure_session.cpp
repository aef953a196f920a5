/*
 * Translates between the open document and the measuring state. Scale fields are found by
 * measuring a known displayed length with the page's viewport scale, and scale_operation goes the
 * other way, from the fields to an edit. Both convert displayed-page points to PDF user space
 * through the engine. The two caches live in MeasureState and are compared with the session's
 * revision. Failures come back as an empty optional or as text.
 */
#include "on_page/measure_session.hpp"

#include <algorithm>
#include <cmath>

#include "quirelet/engine/measurements.hpp"
#include "quirelet/measure/scale.hpp"
#include "quirelet/measure/viewports.hpp"
#include "quirelet/render/inspection.hpp"
#include "quirelet/render/page_text.hpp"

namespace quirelet::gui {
namespace {

// Plain English on purpose: the panel looks up its translation when it draws the error.
constexpr const char* kUnreadable = "the document can't be read";

// The smaller of two coordinates, a NaN giving way to the other.
double lower(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::min(a, b);
}
// Counterpart of `lower`; the result is NaN only when both values are.
double upper(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::max(a, b);
}

}  // namespace

// Measures 72 displayed points from the origin with the viewport's scale. If one point stands for
// 0.5 ft, the reading is 36 and the fields say 72 pt = 36 ft.
std::optional<ScaleFields> scale_fields_of_page(const engine::DocumentSession& session, std::uint64_t page) {
  const auto origin = engine::Engine::transform_page_point(session, page, {0, 0});
  const auto inch = engine::Engine::transform_page_point(session, page, {72, 0});
  if (!origin || !inch) return std::nullopt;
  // Only a viewport's own scale refills the fields: the default scale of a page without one would
  // throw away a scale the user typed on every change of page.
  if (!session.document) return std::nullopt;
  const auto held = measure::held_viewport_scale(*session.document, page, *origin);
  if (!held || !*held) return std::nullopt;
  const measure::MeasureScale& scale = **held;
  const measure::Point points[] = {*origin, *inch};
  const auto reading = measure::compute_measurement(measure::MeasureKind::Distance, points, scale);
  if (!reading) return std::nullopt;
  return ScaleFields{72, reading->value, scale.unit, scale.precision};
}

std::expected<engine::EditOperation::SetMeasurementScale, std::string> scale_operation(
    const engine::DocumentSession& session, std::uint64_t page, const MeasureState& state) {
  // Must come first, as the page indexes the inspected pages further down.
  if (page >= session.inspection.pages.size()) return std::unexpected(std::string("measurement page does not exist"));
  const auto p0 = engine::Engine::transform_page_point(session, page, {0, 0});
  if (!p0) return std::unexpected(p0.error());
  const auto p1 = engine::Engine::transform_page_point(session, page, {1, 0});
  if (!p1) return std::unexpected(p1.error());
  // Rounded, then clamped, so the cast fits: 2.6 becomes 3 and 7 becomes 6.
  const auto decimals = static_cast<std::uint8_t>(std::clamp(std::round(state.decimals), 0.0, 6.0));
  // The two points lie one displayed point apart, so the real length between them is the quotient:
  // 1 in over 72 pt gives about 0.0139 in.
  auto scale = measure::calibrate_scale(*p0, *p1, state.real_distance / state.page_distance, state.unit, decimals);
  if (!scale) return std::unexpected(scale.error().describe());

  const render::PageInfo& info = session.inspection.pages[page];
  std::array<double, 4> corners{0, 0, info.width, info.height};
  if (!state.entire_page) {
    const auto& [x, y, w, h] = state.viewport;
    // Position and size become opposite corners: 10, 20, 100, 50 gives 10, 20, 110, 70.
    corners = {x, y, x + w, y + h};
  }
  const render::PageGeometry geometry = render::page_geometry(info);
  const auto a = geometry.to_pdf_point32({static_cast<float>(corners[0]), static_cast<float>(corners[1])});
  const auto b = geometry.to_pdf_point32({static_cast<float>(corners[2]), static_cast<float>(corners[3])});
  engine::EditOperation::SetMeasurementScale op;
  op.name = state.viewport_name;
  op.scale = std::move(*scale);
  op.page = page;
  // The conversion can swap which corner is lower, so each axis is sorted: y values of 792 and 0
  // still give bounds from 0 to 792.
  op.bounds = {lower(a[0], b[0]), lower(a[1], b[1]), upper(a[0], b[0]), upper(a[1], b[1])};
  return op;
}

std::expected<double, std::string> calibrated_page_distance(const engine::DocumentSession& session, std::uint64_t page,
                                                            const MeasureCalibration& calibration) {
  // The clicks are in user space, but the panel's page length is in displayed points, so both go
  // back first. Offsets of 3 and 4 give 5.
  const auto a = engine::Engine::inverse_transform_page_point(session, page, calibration.first);
  if (!a) return std::unexpected(a.error());
  const auto b = engine::Engine::inverse_transform_page_point(session, page, calibration.second);
  if (!b) return std::unexpected(b.error());
  return std::hypot(b->x - a->x, b->y - a->y);
}

void refresh_saved_measurements(MeasureState& state, const engine::DocumentSession& session) {
  if (state.saved && state.saved->revision == session.revision) return;
  if (!session.document) {
    // The failure is cached with its revision too, so it is not tried again on every frame.
    state.saved = SavedMeasurements{session.revision, std::string(kUnreadable)};
    return;
  }
  state.saved = SavedMeasurements{session.revision, measure::list_measurements(*session.document)};
}

SnapCache& snap_cache_for(MeasureState& state, const engine::DocumentSession& session, std::uint64_t page) {
  if (!state.snap_cache || state.snap_cache->page != page || state.snap_cache->revision != session.revision) {
    auto geometry = engine::snap_geometry(session, page);
    // Starts with an empty error text that either branch below replaces. A rebuilt cache is
    // `fresh` again.
    SnapCache cache{page, session.revision, std::string()};
    if (geometry) {
      cache.geometry = std::move(*geometry);
    } else {
      cache.geometry = std::move(geometry.error());
    }
    state.snap_cache = std::move(cache);
  }
  // Refers into the state; the next rebuild replaces what it refers to.
  return *state.snap_cache;
}

}  // namespace quirelet::gui
