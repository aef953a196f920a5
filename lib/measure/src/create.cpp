/*
 * Creates a measurement as an ordinary comment that is then extended. The geometry, reading and
 * text lengths are checked before the document is touched; annot::create_comment then adds the
 * annotation and returns its position in the page's /Annots. That position leads back to the
 * object's id and a copy of its entries, to which the intent, scale and texts are added. The copy
 * has to be stored before the appearance is redrawn, since the redraw is given only the document
 * and the id.
 */
#include "quirelet/measure/create.hpp"

#include <algorithm>

#include "quirelet/annot/new_comment.hpp"
#include "quirelet/annot/page_annots.hpp"
#include "quirelet/measure/records.hpp"

namespace quirelet::measure {
namespace {

// Counted in bytes of the incoming text, so accented or non-Latin letters use up more than one
// each.
constexpr std::size_t kMaxTextBytes = 512;

MeasureError fail(const char* text) {
  return MeasureError::message(text);
}

std::string_view intent_name(MeasureKind kind) {
  switch (kind) {
    case MeasureKind::Distance: return "LineDimension";
    case MeasureKind::Perimeter: return "PolyLineDimension";
    case MeasureKind::Area: return "PolygonDimension";
  }
  return "LineDimension";
}

// Reads the first and last point without a test, so the points must not be empty;
// create_measurement validates the geometry before it gets here.
annot::NewCommentKind comment_kind(const NewMeasurement& measurement) {
  switch (measurement.kind) {
    case MeasureKind::Distance:
      return annot::Line{annot::LineEnding::None, annot::LineEnding::OpenArrow, measurement.points.front(),
                         measurement.points.back()};
    case MeasureKind::Perimeter:
      return annot::ConnectedLines{annot::LineEnding::None, annot::LineEnding::None, measurement.points};
    case MeasureKind::Area: return annot::Polygon{0, measurement.points};
  }
  return annot::Polygon{0, measurement.points};
}

cos::CosObject text(std::string_view value) {
  return cos::CosObject(cos::CosString::from_text(value));
}

// Room above the annotation for the value text, which the appearance writes over the line.
void widen_rect(cos::CosDictionary& entries, std::string_view value_text) {
  const cos::CosObject* value = entries.get("Rect");
  const cos::CosArray* rect = value != nullptr ? value->as_array() : nullptr;
  // Without a four-number Rect the entries stay as they are and the annotation is still created.
  if (rect == nullptr || rect->size() != 4) return;
  std::array<double, 4> r{};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::optional<double> number = (*rect)[i].as_number();
    if (!number) return;
    r[i] = *number;
  }
  // Allows 6 units per byte of text but at least 40, centred on the old rectangle, which only ever
  // grows. A Rect of 100 200 110 210 with the 8-byte text "12.00 in" needs 48 units around 105,
  // giving 81 200 129 226.
  const double middle = (r[0] + r[2]) * 0.5;
  const double width = std::max(6.0 * static_cast<double>(value_text.size()), 40.0);
  const double half = width * 0.5;
  entries.set("Rect", rect_array(std::min(r[0], middle - half), r[1], std::max(r[2], middle + half), r[3] + 16));
}

}  // namespace

cos::CosObject rect_array(double x0, double y0, double x1, double y1) {
  return cos::CosObject(cos::CosArray{cos::CosObject(x0), cos::CosObject(y0), cos::CosObject(x1), cos::CosObject(y1)});
}

// Works on a copy of the object and stores it only once the new entries are in place, so an object
// that is neither stream nor dictionary is refused with the document unchanged. A stream keeps its
// data and swaps only its dictionary.
std::expected<void, cos::CosError> replace_object_dictionary(cos::CosDocument& document, cos::ObjectId id,
                                                             cos::CosDictionary entries) {
  cos::CosObject object = *document.get_object(id.number);
  if (cos::CosStream* stream = object.as_stream()) {
    stream->dict = std::move(entries);
  } else if (object.as_dictionary() != nullptr) {
    object = cos::CosObject(std::move(entries));
  } else {
    return std::unexpected(cos::CosError::not_dictionary(id));
  }
  document.set_object(id, std::move(object));
  return {};
}

// Returns the id together with a copy of the entries, so edits take effect only after
// replace_object_dictionary stores them. The index counts every entry of /Annots, not just
// measurements.
std::expected<std::pair<cos::ObjectId, cos::CosDictionary>, MeasureError> measurement_annotation_at(
    const cos::CosDocument& document, std::uint64_t page, std::uint64_t index) {
  const auto entry = page_dictionary_at(document, page);
  if (!entry) return std::unexpected(entry.error());
  const cos::CosObject* annots = entry->dict.get("Annots");
  if (annots == nullptr) return std::unexpected(fail("page has no annotations"));
  const cos::ObjectRef resolved = document.resolve(*annots);
  const cos::CosArray* array = resolved->as_array();
  if (array == nullptr || index >= array->size()) return std::unexpected(fail("measurement annotation does not exist"));
  // An annotation written directly into the array has no object id under which an edited
  // dictionary could be stored.
  const cos::ObjectId* id = (*array)[index].as_reference();
  if (id == nullptr) return std::unexpected(fail("inline measurement annotations cannot be edited yet"));
  const cos::ObjectRef object = document.get_object(id->number);
  const cos::CosDictionary* entries = object->dictionary_of();
  if (entries == nullptr) return std::unexpected(fail("invalid annotation dictionary"));
  return std::pair{*id, *entries};
}

std::expected<std::size_t, MeasureError> create_measurement(cos::CosDocument& document,
                                                            const NewMeasurement& measurement,
                                                            const annot::CommentContext& context) {
  if (auto valid = validate_measurement_geometry(measurement.kind, measurement.points); !valid) {
    return std::unexpected(valid.error());
  }
  auto reading = compute_measurement(measurement.kind, measurement.points, measurement.scale);
  if (!reading) return std::unexpected(reading.error());
  // Geometry that passes the vertex rules can still measure nothing: (0,0), (1,0), (2,0) is an
  // accepted area boundary whose area is 0. The negated comparison would refuse NaN as well.
  if (!(reading->value > 0)) return std::unexpected(fail("measurement must have a positive length or area"));
  if (measurement.label.size() > kMaxTextBytes || measurement.author.size() > kMaxTextBytes) {
    return std::unexpected(fail("measurement label and author must be at most 512 bytes"));
  }
  annot::NewComment comment;
  comment.interior_color = measurement.style.interior_color;
  comment.color = measurement.style.color;
  comment.opacity = measurement.style.opacity;
  comment.width = measurement.style.width;
  // The formatted reading, such as "2.50 m", becomes the comment's contents; the user's own label
  // is kept apart under QZMeasureLabel.
  comment.contents = reading->label;
  comment.author = measurement.author;
  comment.kind = comment_kind(measurement);
  comment.page = static_cast<std::size_t>(measurement.page);
  const auto position = annot::create_comment(document, comment, context);
  if (!position) return std::unexpected(MeasureError::annot(position.error()));

  auto found = measurement_annotation_at(document, measurement.page, *position);
  if (!found) return std::unexpected(found.error());
  auto& [id, entries] = *found;
  entries.set("IT", cos::CosObject::new_name(intent_name(measurement.kind)));
  auto measure = write_measure_dictionary(measurement.scale);
  // compute_measurement has already validated this same scale, so a bad scale is refused before
  // the comment is created.
  if (!measure) return std::unexpected(measure.error());
  entries.set("Measure", std::move(*measure));
  entries.set("Subj", text(measure_kind_word(measurement.kind)));
  entries.set("QZMeasureLabel", text(measurement.label));
  entries.set("QZMeasureValue", text(reading->label));
  if (measurement.kind == MeasureKind::Distance) {
    // Replaces the line endings chosen in comment_kind, which put an arrow at the end point only,
    // so that a dimension line has arrows at both ends.
    entries.set("LE", cos::CosObject(
                          cos::CosArray{cos::CosObject::new_name("OpenArrow"), cos::CosObject::new_name("OpenArrow")}));
    // Cap asks for the contents to be shown as a caption on the line, and CP places it above the
    // line.
    entries.set("Cap", cos::CosObject(true));
    entries.set("CP", cos::CosObject::new_name("Top"));
  }
  widen_rect(entries, reading->label);
  if (auto stored = replace_object_dictionary(document, id, std::move(entries)); !stored) {
    return std::unexpected(MeasureError::from_cos_error(stored.error()));
  }
  if (auto drawn = annot::regenerate_annotation_appearance(document, id); !drawn) {
    return std::unexpected(MeasureError::annot(drawn.error()));
  }
  return *position;
}

}  // namespace quirelet::measure
