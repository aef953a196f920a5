// The measuring tool on the pages: the pointer snapped to the page's drawing, vertices placed by
// clicks, finished by the second click of a distance, by a double click or Enter, or by closing
// an area on its first vertex, the polyline and the live value drawn over the page, and the
// finished measurement applied as a measurement comment.
#include <imgui.h>

#include <cmath>
#include <utility>

#include "on_page/measure_area.hpp"
#include "on_page/measure_session.hpp"
#include "on_page/measure_state.hpp"
#include "quirelet/engine/measurements.hpp"
#include "quirelet/ui/kit/outlines.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

constexpr ImU32 kLineColour = IM_COL32(0, 120, 214, 255);
constexpr ImU32 kSnapColour = IM_COL32(46, 158, 92, 255);

constexpr const char* kSnapLimitNotice = "This drawing exceeds the snapping limit; only the first paths are used.";
constexpr const char* kUnreadNotice = "Some page content couldn't be read; snapping uses the rest.";
constexpr const char* kCrowdedNotice = "This area has too many overlapping paths; intersection snapping is limited.";

// Key repeat is off, so a held key acts once: holding Backspace removes one vertex, not a run of
// them.
bool key_pressed(ImGuiKey key) {
  return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false);
}

// The English names double as lookup keys, since paint_measurement passes them through ui::tr. A
// kind without a case of its own is shown as an endpoint.
std::string_view snap_label(measure::SnapKind kind) {
  switch (kind) {
    case measure::SnapKind::Midpoint: return "Midpoint";
    case measure::SnapKind::Intersection: return "Intersection";
    case measure::SnapKind::Path: return "Path";
    default: return "Endpoint";
  }
}

// Moves the pointer onto the nearest end, middle, crossing or path of the page's drawing.
void snap_pointer(MeasureState& state, const PageToolFrame& frame, const DrawnPage& page, ImVec2 screen,
                  MeasurePointer& pointer) {
  SnapCache& cache = snap_cache_for(state, frame.session, page.first);
  // Reading the flag also clears it, so an error or limit of this cache entry is announced on the
  // first frame that uses it; later frames leave the notice alone.
  const bool fresh = std::exchange(cache.fresh, false);
  // Without geometry the pointer stays where it is, so measuring goes on unsnapped.
  if (const auto* error = std::get_if<std::string>(&cache.geometry)) {
    if (fresh) state.notice = *error;
    return;
  }
  const auto& geometry = std::get<measure::SnapGeometry>(cache.geometry);
  if (fresh && geometry.truncated) {
    state.notice = std::string(ui::tr(kSnapLimitNotice));
  } else if (fresh && geometry.undecodable_streams > 0) {
    state.notice = std::string(ui::tr(kUnreadNotice));
  }
  const PagePlacement& placement = page.second;
  // Under a quarter turn of the view the placement's width on screen spans the page's height, so
  // that is the divisor that gives the zoom; the width would make the reach follow the page's shape.
  const bool quarter = placement.rotation % 180 == 90;
  // For example, a page 612 wide and 792 high at zoom 2 is drawn 1224 wide and 1224 / 612 gives 2;
  // turned by a quarter it is drawn 1584 wide and 1584 / 792 gives 2 again.
  const float layout_width = quarter ? placement.display.height : placement.display.width;
  const double reach = snap_radius_on_page(state.sensitivity, placement.rect.width(), layout_width);
  const auto shown = screen_to_display(placement, screen.x, screen.y);
  double radius = reach;
  // The reach is a length in display space, while the geometry is searched in page space. A second
  // point one reach to the right is converted too, and its distance to the pointer is the radius.
  // The full distance is taken because a rotated page can turn the sideways step into a vertical
  // one. This needs the pointer still unsnapped; if the conversion fails, the plain reach serves.
  if (const auto edge = engine::Engine::transform_page_point(frame.session, page.first, {shown[0] + reach, shown[1]})) {
    radius = std::hypot(edge->x - pointer.point.x, edge->y - pointer.point.y);
  }
  if (state.snap.intersections && measure::too_many_segments_near(geometry, pointer.point, radius)) {
    state.notice = std::string(ui::tr(kCrowdedNotice));
  }
  const auto hit = measure::snap_point(geometry, pointer.point, radius, state.snap);
  // Both layers must hold a value: a failed query and one that found nothing near each leave the
  // raw pointer and no snap kind.
  if (hit && *hit) {
    pointer.point = (*hit)->point;
    pointer.snap = (*hit)->kind;
  }
}

// The pointer on the page under it, snapped and constrained; none off the pages.
std::optional<MeasurePointer> pointer_on_pages(MeasureState& state, const PageToolFrame& frame) {
  const ImGuiIO& io = ImGui::GetIO();
  if (!frame.hovered || !ImGui::IsMousePosValid()) return std::nullopt;
  const DrawnPage* page = frame.page_at(io.MousePos.x, io.MousePos.y);
  if (page == nullptr) return std::nullopt;
  const auto at = frame.to_page(*page, io.MousePos.x, io.MousePos.y);
  MeasurePointer pointer{page->first, {at[0], at[1]}, std::nullopt};
  if (state.snap_to_drawing) snap_pointer(state, frame, *page, io.MousePos, pointer);
  // Shift is applied after snapping, so the 45 degree direction from the last vertex wins over the
  // snapped position. The vertex has to be on this page, because points of different pages share
  // no coordinates.
  if (io.KeyShift && state.page == page->first && !state.points.empty()) {
    pointer.point = measure::constrain_to_45_degrees(state.points.back(), pointer.point);
  }
  return pointer;
}

// Vertices are kept in page space and converted on each frame, so the drawing follows scrolling
// and zooming. Nothing is painted before the first vertex, the snap marker included.
void paint_measurement(const PageToolFrame& frame, const MeasureState& state, MeasureTool kind, ImFont* bold) {
  if (!state.page || state.points.empty()) return;
  const DrawnPage* page = frame.drawn(*state.page);
  if (page == nullptr) return;
  std::vector<ImVec2> shown;
  for (const measure::Point& p : preview_points(state)) shown.push_back(frame.to_view(*page, p.x, p.y));
  ImDrawList& list = frame.list;
  for (std::size_t i = 1; i < shown.size(); ++i) list.AddLine(shown[i - 1], shown[i], kLineColour, 1.5F);
  // The closing edge needs three points; with two it would draw the same line again.
  if (kind == MeasureTool::Area && shown.size() > 2) list.AddLine(shown.back(), shown.front(), kLineColour, 1.5F);
  for (const ImVec2& at : shown) list.AddCircleFilled(at, 3, kLineColour);
  if (!state.pointer || state.pointer->page != *state.page) return;
  const ImVec2 at = frame.to_view(*page, state.pointer->point.x, state.pointer->point.y);
  if (state.pointer->snap) {
    ui::kit::stroke_circle(list, at, 6, kSnapColour, 1, ui::kit::StrokeAt::Centre);
    const std::string_view name = ui::tr(snap_label(*state.pointer->snap));
    // The translation is a view, which need not end in a null byte, while AddText reads up to one;
    // the copy provides it.
    const std::string text(name);
    // The snap name goes above the pointer and the live value below, so they don't cover each
    // other: at (100, 200) the name starts at (110, 179) and the value at (112, 212).
    list.AddText(ImGui::GetFont(), 11, {at.x + 10, at.y - 10 - 11}, kLineColour, text.c_str());
  }
  if (state.live) {
    list.AddText(bold != nullptr ? bold : ImGui::GetFont(), 12, {at.x + 12, at.y + 12}, kLineColour,
                 state.live->label.c_str());
  }
}

}  // namespace

bool MeasureArea::allowed(const engine::DocumentSession& session) const {
  return session.document.has_value() && app_.enablement_allowed(engine::CommandEnablement::Commenting, session.id);
}

// Keeps the state in step with the chosen tool, then stores the snapped pointer and paints.
// run_tool takes its clicks from that stored pointer, so a vertex lands where the preview showed
// it and not at the raw mouse position.
void MeasureArea::paint_overlays(const PageToolFrame& frame) {
  // A closed document takes its measuring state, and the snapping geometry held in it, along.
  std::erase_if(states_.by_document, [this](const auto& entry) { return app_.engine().find(entry.first) == nullptr; });
  MeasureState& state = states_.of(frame.tab.document_id);
  const ActiveTool tool = app_.active_tool();
  if (tool.family != ToolFamily::Measure) {
    // Putting the tool down abandons what was being placed.
    if (!state.points.empty()) state.reset();
    state.pointer.reset();
    return;
  }
  if (!allowed(frame.session)) return;
  const auto kind = static_cast<MeasureTool>(tool.kind);
  // Vertices placed for one kind of measurement are not carried into another.
  if (state.last_kind != kind) {
    state.reset();
    state.last_kind = kind;
  }
  if (!ImGui::GetIO().WantTextInput && key_pressed(ImGuiKey_Escape)) {
    // Escape is claimed only when there are vertices to drop; otherwise it is left to the view's
    // other handling.
    if (!state.points.empty()) take_page_key(frame.tab.view);
    state.reset();
  }
  // Follows the resets above, because the Shift constraint depends on the vertices that are still
  // placed.
  state.pointer = pointer_on_pages(state, frame);
  if (state.pointer) app_.ui().context().set_cursor(ui::shell::CursorShape::Crosshair);
  if (state.page && !state.points.empty() && state.scale) {
    const std::vector<measure::Point> preview = preview_points(state);
    if (auto reading = measure::compute_measurement(measured_kind(kind), preview, *state.scale)) {
      state.live = std::move(*reading);
    } else {
      state.notice = reading.error().describe();
    }
  }
  paint_measurement(frame, state, kind, app_.ui().context().font("semibold", 12));
}

bool MeasureArea::run_tool(const PageToolFrame& frame) {
  if (!allowed(frame.session)) return true;
  MeasureState& state = states_.of(frame.tab.document_id);
  const auto kind = static_cast<MeasureTool>(app_.active_tool().kind);
  const ImGuiIO& io = ImGui::GetIO();
  if (io.MouseClicked[0] && state.pointer) {
    // A copy, so that the click doesn't depend on what state.reset() below does to the stored
    // pointer.
    const MeasurePointer pointer = *state.pointer;
    // A measurement stays on one page: a click on another page drops the old vertices and starts
    // there. The first click passes here too, as no page is set yet.
    if (state.page != pointer.page) {
      state.reset();
      state.page = pointer.page;
    }
    bool placed = true;
    if (state.points.empty()) {
      // The scale is looked up at the first vertex and then holds for the whole measurement.
      // Without one the vertex is not placed, so no measurement starts without a scale.
      auto scale = engine::Engine::viewport_scale_at(frame.session, pointer.page, pointer.point);
      if (scale) {
        state.scale = std::move(*scale);
        state.notice.reset();
      } else {
        state.notice = std::move(scale.error());
        placed = false;
      }
    }
    bool near_first = false;
    if (!state.points.empty()) {
      if (const DrawnPage* page = frame.drawn(pointer.page)) {
        const ImVec2 first = frame.to_view(*page, state.points.front().x, state.points.front().y);
        // Compared in screen units, so the reach for closing an area feels the same at each zoom.
        near_first = std::hypot(io.MousePos.x - first.x, io.MousePos.y - first.y) <= kCloseAreaReach;
      }
    }
    if (placed && place_measure_point(state, kind, pointer.point, near_first) == MeasureClick::Finish) {
      finish(frame.session, state, kind);
    }
  }
  const bool keys = !io.WantTextInput;
  // Evaluated after the click, so a double click whose press already closed the area doesn't
  // finish it again.
  const bool has_points = state.page && !state.points.empty();
  const bool closes = kind == MeasureTool::Perimeter || kind == MeasureTool::Area;
  const bool enter = keys && key_pressed(ImGuiKey_Enter);
  if (has_points && closes && ((io.MouseDoubleClicked[0] && state.pointer) || enter)) {
    if (enter) take_page_key(frame.tab.view);
    finish(frame.session, state, kind);
  }
  // The points are tested afresh instead of through has_points, since finish above may have
  // emptied them and pop_back on an empty vector is undefined.
  if (keys && key_pressed(ImGuiKey_Backspace) && state.page && !state.points.empty()) {
    take_page_key(frame.tab.view);
    state.points.pop_back();
  }
  return true;
}

void MeasureArea::finish(const engine::DocumentSession& session, MeasureState& state, MeasureTool kind) {
  MeasureFinish outcome = finish_measurement(state, kind, app_.comment_tool_settings().author_name);
  if (const auto* needs = std::get_if<MeasureNeedsPoints>(&outcome)) {
    // Too few points leave the state as it is, so the user can go on placing vertices.
    state.notice = needs_points_notice(needs->count);
  } else if (const auto* calibration = std::get_if<MeasureCalibration>(&outcome)) {
    // Reads the page of the measurement, so it has to come before the reset.
    if (const auto distance = calibrated_page_distance(session, *state.page, *calibration)) {
      state.page_distance = *distance;
    }
    state.reset();
  } else if (auto* add = std::get_if<engine::EditOperation::AddMeasurement>(&outcome)) {
    state.reset();
    (void)app_.apply_edit(std::move(*add));
  }
}

}  // namespace quirelet::gui
