// Reading measurement annotations. The value of a measurement is always computed again from its
// vertices and scale; the value text stored beside them is never trusted.
#include <array>
#include <limits>

#include "quirelet/measure/records.hpp"

namespace quirelet::measure {
namespace {

// Counts single numbers, not points, so at most 2048 vertices are accepted.
constexpr std::size_t kMaxVertexNumbers = 4096;
// Covers the whole document, not one page, and counts annotation entries of every type.
constexpr std::uint64_t kMaxAnnotationEntries = 100000;

struct KindName {
  std::string_view intent;
  MeasureKind kind;
};
constexpr std::array<KindName, 3> kIntents{{
    {"LineDimension", MeasureKind::Distance},
    {"PolyLineDimension", MeasureKind::Perimeter},
    {"PolygonDimension", MeasureKind::Area},
}};

MeasureError fail(const char* text) {
  return MeasureError::message(text);
}

// Reads a flat array of alternating x and y into points, so [0 0 3 4] gives (0, 0) and (3, 4). One
// element that is not a number fails the whole array. An empty array passes and gives no points;
// how many points a kind needs is left to validate_measurement_geometry.
std::expected<std::vector<Point>, MeasureError> read_vertices(const cos::CosDocument& document,
                                                              const cos::CosObject& value) {
  const cos::ObjectRef resolved = document.resolve(value);
  const cos::CosArray* array = resolved->as_array();
  if (array == nullptr) return std::unexpected(fail("invalid measurement vertices"));
  // The size is tested before anything is reserved or resolved, so an oversized array costs no
  // work. An odd count would leave an x without its y.
  if (array->size() > kMaxVertexNumbers || array->size() % 2 != 0) {
    return std::unexpected(fail("invalid measurement vertex count"));
  }
  std::vector<double> numbers;
  numbers.reserve(array->size());
  for (const cos::CosObject& item : *array) {
    const cos::ObjectRef element = document.resolve(item);
    const std::optional<double> number = element->as_number();
    if (!number) return std::unexpected(fail("invalid vertex"));
    numbers.push_back(*number);
  }
  std::vector<Point> points;
  points.reserve(numbers.size() / 2);
  // Comparing i + 1 with the size, rather than i with size() - 1, keeps an empty list from
  // wrapping around to a huge bound.
  for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) points.push_back({numbers[i], numbers[i + 1]});
  return points;
}

}  // namespace

std::expected<pagetree::PageEntry, MeasureError> page_dictionary_at(const cos::CosDocument& document,
                                                                    std::uint64_t page) {
  std::vector<pagetree::PageEntry> pages = pagetree::flatten_page_tree(document);
  // Pages are numbered from 0 in flattened order, the same numbering list_measurements puts into
  // its records. The test must come before the narrowing cast and the indexing below.
  if (page >= pages.size()) return std::unexpected(fail("measurement page does not exist"));
  return std::move(pages[static_cast<std::size_t>(page)]);
}

// A missing entry and one that is not a string both give empty text, so callers cannot tell them
// from an empty string.
std::string annotation_text(const cos::CosDictionary& entries, std::string_view key) {
  const cos::CosObject* value = entries.get(key);
  const cos::CosString* string = value != nullptr ? value->as_string() : nullptr;
  return string != nullptr ? cos::decode_text_string(*string) : std::string{};
}

// An annotation without an intent, or with one not in kIntents, is no measurement.
// list_measurements passes over it silently instead of reporting it as skipped.
std::optional<MeasureKind> measurement_kind_of(const cos::CosDictionary& entries) {
  const std::optional<std::string_view> intent = entries.get_name("IT");
  if (!intent) return std::nullopt;
  for (const KindName& known : kIntents) {
    if (known.intent == *intent) return known.kind;
  }
  return std::nullopt;
}

// The steps run from scale to vertices to geometry check to computed reading, and the first
// failure is returned. No partly filled record ever leaves this function.
std::expected<MeasurementRecord, MeasureError> read_measurement_annotation(const cos::CosDocument& document,
                                                                           const cos::CosDictionary& entries,
                                                                           MeasureKind kind, std::uint64_t page,
                                                                           std::uint64_t index) {
  const cos::CosObject* measure = entries.get("Measure");
  if (measure == nullptr) return std::unexpected(fail("measurement has no scale"));
  auto scale = read_measure_dictionary(document, *measure);
  if (!scale) return std::unexpected(scale.error());
  // A distance is a line annotation, which keeps its two ends under "L"; the other two kinds keep
  // their points under "Vertices".
  const cos::CosObject* vertices = entries.get(kind == MeasureKind::Distance ? "L" : "Vertices");
  if (vertices == nullptr) return std::unexpected(fail("measurement has no vertices"));
  auto points = read_vertices(document, *vertices);
  if (!points) return std::unexpected(points.error());
  if (auto valid = validate_measurement_geometry(kind, *points); !valid) return std::unexpected(valid.error());
  auto reading = compute_measurement(kind, *points, *scale);
  if (!reading) return std::unexpected(reading.error());
  MeasurementRecord record;
  record.page = page;
  record.index = index;
  record.id = annotation_text(entries, "NM");
  record.author = annotation_text(entries, "T");
  record.label = annotation_text(entries, "QZMeasureLabel");
  // The points and scale are moved only now, because compute_measurement above still reads both.
  record.points = std::move(*points);
  record.scale = std::move(*scale);
  record.reading = std::move(*reading);
  return record;
}

// Never fails as a whole: a measurement that cannot be read goes into skipped with its reason, and
// the walk carries on with the next entry.
MeasurementList list_measurements(const cos::CosDocument& document) {
  MeasurementList list;
  std::uint64_t examined = 0;
  const std::vector<pagetree::PageEntry> pages = pagetree::flatten_page_tree(document);
  for (std::uint64_t page = 0; page < pages.size(); ++page) {
    const cos::CosObject* annots = pages[page].dict.get("Annots");
    if (annots == nullptr) continue;
    const cos::ObjectRef array_object = document.resolve(*annots);
    const cos::CosArray* array = array_object->as_array();
    if (array == nullptr) continue;
    for (std::uint64_t index = 0; index < array->size(); ++index) {
      if (examined < std::numeric_limits<std::uint64_t>::max()) ++examined;
      // Entry 100000 is still read; meeting entry 100001 marks the list truncated and returns what
      // was found so far. Counting comes before the kind is known, so links or notes use up the
      // allowance too.
      if (examined > kMaxAnnotationEntries) {
        list.truncated = true;
        return list;
      }
      const cos::ObjectRef element = document.resolve((*array)[index]);
      const cos::CosDictionary* entries = element->dictionary_of();
      if (entries == nullptr) continue;
      const std::optional<MeasureKind> kind = measurement_kind_of(*entries);
      if (!kind) continue;
      auto record = read_measurement_annotation(document, *entries, *kind, page, index);
      if (record) {
        list.measurements.push_back(std::move(*record));
      } else {
        // The index is the position in the page's whole Annots array, counting entries of other
        // types, so it can be used to find the annotation again.
        list.skipped.push_back({record.error().describe(), page, index});
      }
    }
  }
  return list;
}

}  // namespace quirelet::measure
