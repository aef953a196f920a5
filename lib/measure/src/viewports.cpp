/*
 * Finds which measurement scale applies at a point of a page, and adds viewports that carry a
 * scale. held_viewport_scale searches the page's VP array from the back; find_viewport_scale falls
 * back on the default of 1/72 inch times UserUnit when no viewport holds the point.
 * set_viewport_scale appends to the end of that array, so a new viewport takes precedence over
 * older ones it overlaps. It makes its checks and builds the new array before writing to the
 * document.
 */
#include "quirelet/measure/viewports.hpp"

#include <algorithm>
#include <cmath>

#include "quirelet/measure/records.hpp"

namespace quirelet::measure {
namespace {

constexpr std::size_t kMaxViewports = 1024;
constexpr std::size_t kMaxNameBytes = 256;

MeasureError fail(const char* text) {
  return MeasureError::message(text);
}

// Four finite numbers (references resolved), or none.
std::optional<ViewportRect> viewport_box(const cos::CosDocument& document, const cos::CosDictionary& viewport) {
  const cos::CosObject* value = viewport.get("BBox");
  if (value == nullptr) return std::nullopt;
  const cos::ObjectRef resolved = document.resolve(*value);
  const cos::CosArray* array = resolved->as_array();
  if (array == nullptr || array->size() != 4) return std::nullopt;
  ViewportRect box{};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::optional<double> number = document.resolve((*array)[i])->as_number();
    if (!number || !std::isfinite(*number)) return std::nullopt;
    box[i] = *number;
  }
  return box;
}

// BBox corners may come in either order, so both axes are compared with min and max; points on the
// border count as inside.
bool holds(const ViewportRect& box, Point point) {
  return std::min(box[0], box[2]) <= point.x && point.x <= std::max(box[0], box[2]) &&
         std::min(box[1], box[3]) <= point.y && point.y <= std::max(box[1], box[3]);
}

cos::CosArray real_array(const ViewportRect& rect) {
  return {cos::CosObject(rect[0]), cos::CosObject(rect[1]), cos::CosObject(rect[2]), cos::CosObject(rect[3])};
}

}  // namespace

std::expected<MeasureScale, MeasureError> default_page_scale(const cos::CosDictionary& page) {
  const cos::CosObject* value = page.get("UserUnit");
  // Without a numeric UserUnit the unit is 1, so 72 user units read as 1 inch; with UserUnit 2 it
  // takes 36.
  const double unit = value != nullptr ? value->as_number().value_or(1.0) : 1.0;
  return MeasureScale::uniform("in", unit / 72, 2);
}

std::expected<std::optional<MeasureScale>, MeasureError> held_viewport_scale(const cos::CosDocument& document,
                                                                             std::uint64_t page, Point point) {
  if (!within_geometry_limits(point)) return std::unexpected(fail(kGeometryMessage));
  const auto entry = page_dictionary_at(document, page);
  if (!entry) return std::unexpected(entry.error());
  const cos::CosObject* vp = entry->dict.get("VP");
  // A page without VP simply has no viewports, so the result is empty, unlike a VP that is not an
  // array.
  if (vp == nullptr) return std::nullopt;
  const cos::ObjectRef resolved = document.resolve(*vp);
  const cos::CosArray* viewports = resolved->as_array();
  if (viewports == nullptr) return std::unexpected(fail("invalid page viewports"));
  for (auto it = viewports->rbegin(); it != viewports->rend(); ++it) {
    const cos::ObjectRef viewport_object = document.resolve(*it);
    const cos::CosDictionary* viewport = viewport_object->dictionary_of();
    if (viewport == nullptr) continue;
    const std::optional<ViewportRect> box = viewport_box(document, *viewport);
    // A viewport whose BBox cannot be read is passed over like one that misses the point, so a
    // broken entry does not hide those before it.
    if (!box || !holds(*box, point)) continue;
    const cos::CosObject* measure = viewport->get("Measure");
    // Once a viewport holds the point the search ends here: a missing or unreadable Measure is an
    // error, not a reason to try an older viewport or the page default.
    if (measure == nullptr) return std::unexpected(fail("viewport has no measurement scale"));
    auto scale = read_measure_dictionary(document, *measure);
    if (!scale) return std::unexpected(std::move(scale.error()));
    return std::optional<MeasureScale>(std::move(*scale));
  }
  return std::nullopt;
}

std::expected<MeasureScale, MeasureError> find_viewport_scale(const cos::CosDocument& document, std::uint64_t page,
                                                              Point point) {
  auto held = held_viewport_scale(document, page, point);
  if (!held) return std::unexpected(std::move(held.error()));
  // The outer expected tells success from error, the inner optional whether a viewport was found,
  // hence the double dereference.
  if (*held) return std::move(**held);
  const auto entry = page_dictionary_at(document, page);
  if (!entry) return std::unexpected(entry.error());
  return default_page_scale(entry->dict);
}

std::expected<void, MeasureError> set_viewport_scale(cos::CosDocument& document, std::uint64_t page,
                                                     const ViewportRect& rect, std::string_view name,
                                                     const MeasureScale& scale) {
  for (const double coordinate : rect) {
    if (!std::isfinite(coordinate) || std::abs(coordinate) > 1e9) return std::unexpected(fail(kGeometryMessage));
  }
  // Unlike holds, this needs the lower corner before the upper one; the negated comparisons refuse
  // equal sides as well, since a viewport without width or height would cover no area.
  if (name.size() > kMaxNameBytes || !(rect[2] > rect[0]) || !(rect[3] > rect[1])) {
    return std::unexpected(fail("viewport needs a positive rectangle and a name of at most 256 bytes"));
  }
  const auto entry = page_dictionary_at(document, page);
  if (!entry) return std::unexpected(entry.error());
  cos::CosArray viewports;
  const cos::CosObject* vp = entry->dict.get("VP");
  if (vp != nullptr) {
    const cos::ObjectRef resolved = document.resolve(*vp);
    const cos::CosArray* existing = resolved->as_array();
    if (existing == nullptr) return std::unexpected(fail("invalid page viewports"));
    if (existing->size() >= kMaxViewports) return std::unexpected(fail("page has too many measurement viewports"));
    // Works on a copy, so a failure further down leaves the page's existing array as it was.
    viewports = *existing;
  }
  auto measure = write_measure_dictionary(scale);
  if (!measure) return std::unexpected(measure.error());
  cos::CosDictionary viewport;
  viewport.set("Type", cos::CosObject::new_name("Viewport"));
  viewport.set("BBox", cos::CosObject(real_array(rect)));
  viewport.set("Name", cos::CosObject(cos::CosString::from_text(name)));
  viewport.set("Measure", std::move(*measure));
  viewports.push_back(cos::CosObject(std::move(viewport)));

  // When VP is a reference, the array object is replaced under its own number and the page keeps
  // pointing at it; an inline or absent VP needs the page object itself rewritten below.
  if (const cos::ObjectId* array_id = vp != nullptr ? vp->as_reference() : nullptr) {
    document.set_object(*array_id, cos::CosObject(std::move(viewports)));
    return {};
  }
  cos::CosObject page_object = *document.get_object(entry->id.number);
  cos::CosDictionary* page_dict = page_object.as_dictionary();
  if (page_dict == nullptr && page_object.as_stream() != nullptr) page_dict = &page_object.as_stream()->dict;
  if (page_dict == nullptr)
    return std::unexpected(MeasureError::from_cos_error(cos::CosError::not_dictionary(entry->id)));
  page_dict->set("VP", cos::CosObject(std::move(viewports)));
  document.set_object(entry->id, std::move(page_object));
  return {};
}

}  // namespace quirelet::measure
