// The measurement tools: adding distance, perimeter and area measurements, reading one without
// adding it, listing the saved ones and exporting them as CSV. Points are display points of the
// page; the annotations hold PDF user space.
#include <cmath>

#include "handlers.hpp"
#include "measure_arguments.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/automation/session/output_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/engine/measurements.hpp"
#include "quirelet/measure/csv.hpp"
#include "quirelet/measure/records.hpp"

namespace quirelet::automation {
namespace {

using Op = engine::EditOperation;

// Used when the author argument is absent.
constexpr std::string_view kDefaultAuthor = "Vellumor";

// The measurements the list could not read, one "unsupported" entry at a time: those of one page
// when a page is given, else every one. The problem list is borrowed.
class MeasureProblemIter {
 public:
  // Keeps a reference to the list, so the list must outlive the iterator; a temporary must not be
  // passed.
  MeasureProblemIter(const std::vector<measure::SkippedMeasurement>& problems, std::optional<std::uint64_t> page)
      : problems_(problems), page_(page) {}
  std::optional<Json> next() {
    while (position_ < problems_.size()) {
      // The position moves on before the page test, so an entry of another page is passed over
      // once and the loop can't stall on it.
      const measure::SkippedMeasurement& problem = problems_[position_++];
      if (page_ && problem.page != *page_) continue;
      // Page and index are zero-based inside and shown from 1.
      return Json{{"page", problem.page + 1}, {"index", problem.index + 1}, {"reason", problem.message}};
    }
    return std::nullopt;
  }

 private:
  const std::vector<measure::SkippedMeasurement>& problems_;
  std::optional<std::uint64_t> page_;
  std::size_t position_ = 0;
};

// Picks the scale of the viewport under the first vertex and uses it for the whole measurement,
// even if later vertices lie in another viewport. The vertex must already be in user space.
ArgResult<measure::MeasureScale> scale_at_first_vertex(const engine::DocumentSession& document,
                                                       const MeasurementPoints& points) {
  // Guards the front() call below, which is undefined on an empty vector; read_measurement_points
  // lets an empty list through.
  if (points.vertices.empty()) return std::unexpected(ToolError::failure("measurement needs points"));
  auto scale = engine::Engine::viewport_scale_at(document, points.page, points.vertices.front());
  if (!scale) return std::unexpected(ToolError::from_string(std::move(scale.error())));
  return std::move(*scale);
}

// Separates an absent argument, which gives the fallback, from one that get_str_arg rejects, which
// gives its error. The result is a string of its own, so it can be moved into a measurement.
ArgResult<std::string> text_arg(const Json& args, std::string_view key, std::string_view fallback) {
  const auto value = get_str_arg(args, key);
  if (!value) return std::unexpected(value.error());
  return std::string(value->value_or(fallback));
}

// The common path of the distance, perimeter and area tools, which differ only in the kind they
// pass. Every argument is read and checked before the edit is applied, so a refused argument
// leaves the document unchanged.
ToolResult add_measurement(ToolSession& session, const Json& args, measure::MeasureKind kind) {
  auto points = read_measurement_points(session, args);
  if (!points) return std::unexpected(points.error());
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  // Has to come before the vertices are moved into the measurement below, because it looks at the
  // first of them.
  auto scale = scale_at_first_vertex(**document, *points);
  if (!scale) return std::unexpected(scale.error());
  auto label = text_arg(args, "label", "");
  if (!label) return std::unexpected(label.error());
  auto author = text_arg(args, "author", kDefaultAuthor);
  if (!author) return std::unexpected(author.error());
  measure::NewMeasurement measurement;
  measurement.kind = kind;
  measurement.page = points->page;
  measurement.points = std::move(points->vertices);
  measurement.scale = std::move(*scale);
  measurement.label = std::move(*label);
  measurement.author = std::move(*author);
  return json_output(apply_document_edit(session, args, Op::AddMeasurement{std::move(measurement)}));
}

ToolResult handle_measure_distance(ToolSession& session, const Json& args) {
  return add_measurement(session, args, measure::MeasureKind::Distance);
}
ToolResult handle_measure_perimeter(ToolSession& session, const Json& args) {
  return add_measurement(session, args, measure::MeasureKind::Perimeter);
}
ToolResult handle_measure_area(ToolSession& session, const Json& args) {
  return add_measurement(session, args, measure::MeasureKind::Area);
}

// Computes a reading from the same vertices and scale lookup as add_measurement, but returns it
// without applying an edit. The kind defaults to distance when type is absent.
ToolResult handle_measure_info(ToolSession& session, const Json& args) {
  const auto points = read_measurement_points(session, args);
  if (!points) return std::unexpected(points.error());
  measure::MeasureKind kind = measure::MeasureKind::Distance;
  if (const Json* type = find_arg(args, "type")) {
    if (!type->is_string()) return std::unexpected(ToolError::invalid_argument("type must be a string"));
    // An unknown word gives an empty result, which is refused and not replaced by the default.
    const auto known = measure::measure_kind_from_word(type->get<std::string>());
    if (!known) return std::unexpected(ToolError::failure("type must be distance, perimeter or area"));
    kind = *known;
  }
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const auto scale = scale_at_first_vertex(**document, *points);
  if (!scale) return std::unexpected(scale.error());
  const auto reading = measure::compute_measurement(kind, points->vertices, *scale);
  if (!reading) return std::unexpected(ToolError::from_string(reading.error().describe()));
  return ToolOutputs{
      Json{{"reading", serialize_measurement_reading(*reading)}, {"scale", serialize_measure_scale(*scale)}}};
}

// Used by the list and export tools, which dereference the parsed document without testing it
// again; the null check here is what allows that. The pointer returned is borrowed from the
// session and must not be kept beyond the call.
ArgResult<const engine::DocumentSession*> readable_document(ToolSession& session, const Json& args) {
  // The const view of the sessions makes the lookup yield a pointer to a const document, matching
  // the return type for tools that just read.
  auto document = resolve_document(std::as_const(session.engine.sessions), args);
  if (!document) return std::unexpected(document.error());
  if (!(*document)->document) return std::unexpected(ToolError::failure("the document can't be read"));
  return *document;
}

// The listed measurements as tool records, one at a time: those of one page when a page is
// given, else every one; a vertex that cannot be mapped back to the page's measuring coordinates
// ends the listing with the mapping's text. The entries and the document are borrowed.
class MeasurementDescriptionIter {
 public:
  MeasurementDescriptionIter(const std::vector<measure::MeasurementRecord>& entries, std::optional<std::uint64_t> page,
                             const engine::DocumentSession& document)
      : entries_(entries), page_(page), document_(document) {}
  // Three outcomes have to be told apart: no value means the end of the list, an error means a
  // vertex could not be mapped, and a value is the next record.
  std::optional<ArgResult<Json>> next() {
    while (position_ < entries_.size()) {
      const measure::MeasurementRecord& record = entries_[position_++];
      if (page_ && record.page != *page_) continue;
      return describe(record);
    }
    return std::nullopt;
  }

 private:
  // Turns the stored user-space vertices back into display points, using the record's own page for
  // the mapping. The first vertex that fails abandons the whole record, so no partial point list
  // is returned.
  ArgResult<Json> describe(const measure::MeasurementRecord& record) const {
    Json points = Json::array();
    for (const measure::Point& vertex : record.points) {
      const auto shown = user_to_display(document_, record.page, vertex);
      if (!shown) return std::unexpected(shown.error());
      points.push_back(Json::array({json_number(shown->x), json_number(shown->y)}));
    }
    return Json{{"author", record.author},
                {"id", record.id},
                {"label", record.label},
                {"page", record.page + 1},
                {"index", record.index + 1},
                {"points", std::move(points)},
                {"reading", serialize_measurement_reading(record.reading)},
                {"scale", serialize_measure_scale(record.scale)}};
  }

  // Held by reference together with the document below; both must outlive the iterator.
  // handle_measure_list keeps its list in a local variable for that reason.
  const std::vector<measure::MeasurementRecord>& entries_;
  std::optional<std::uint64_t> page_;
  const engine::DocumentSession& document_;
  std::size_t position_ = 0;
};

// Does no mapping itself: records are converted one at a time as next() is called, so errors
// surface there.
MeasurementDescriptionIter describe_measurement(const std::vector<measure::MeasurementRecord>& entries,
                                                std::optional<std::uint64_t> page,
                                                const engine::DocumentSession& document) {
  return MeasurementDescriptionIter(entries, page, document);
}

// Reports the readable measurements and, separately, the ones that could not be read, with the
// same page filter applied to both.
ToolResult handle_measure_list(ToolSession& session, const Json& args) {
  const auto document = readable_document(session, args);
  if (!document) return std::unexpected(document.error());
  const measure::MeasurementList list = measure::list_measurements(*(*document)->document);
  std::optional<std::uint64_t> filter;
  if (const Json* page = find_arg(args, "page")) {
    const std::optional<std::int64_t> number = json_int(*page);
    if (!number) return std::unexpected(ToolError::invalid_argument("page must be an integer"));
    // Page 3 becomes index 2, while 1, 0 and negative numbers select the first page, which keeps
    // the subtraction from wrapping in the unsigned type. There is no upper check: a page past the
    // end matches nothing and gives empty lists.
    filter = *number <= 1 ? 0 : static_cast<std::uint64_t>(*number - 1);
  }
  Json measurements = Json::array();
  MeasurementDescriptionIter items = describe_measurement(list.measurements, filter, **document);
  while (auto item = items.next()) {
    // One vertex that can't be mapped fails the whole listing; the records gathered so far are
    // dropped.
    if (!*item) return std::unexpected(item->error());
    measurements.push_back(std::move(**item));
  }
  Json unsupported = Json::array();
  MeasureProblemIter problems(list.skipped, filter);
  while (auto problem = problems.next()) unsupported.push_back(std::move(*problem));
  // Read before the array is moved into the output below.
  const std::size_t count = measurements.size();
  return ToolOutputs{Json{{"count", count},
                          {"measurements", std::move(measurements)},
                          {"truncated", list.truncated},
                          {"unsupported", std::move(unsupported)}}};
}

// Exports the measurements of the whole document, without the page filter that the list tool has.
// The CSV is built in memory first, so the file is touched only after the document, the out
// argument and the path have been accepted.
ToolResult handle_measure_export(ToolSession& session, const Json& args) {
  const auto document = readable_document(session, args);
  if (!document) return std::unexpected(document.error());
  const measure::MeasurementList list = measure::list_measurements(*(*document)->document);
  const std::string csv = measure::export_measurements_csv(list.measurements);
  const auto out = require_str_arg(args, "out");
  if (!out) return std::unexpected(out.error());
  const auto path = resolve_tool_path(session, *out, true);
  if (!path) return std::unexpected(path.error());
  // A view into csv, which therefore has to stay alive and unchanged until the write is done.
  const std::span<const std::uint8_t> bytes = base::byte_view(csv);
  if (auto written = atomic_write(*path, bytes); !written) return std::unexpected(written.error());
  // Here unsupported is a number, where measure_list returns an array with the reason for each
  // entry. It tells the caller how many measurements are missing from the file.
  return ToolOutputs{Json{{"count", list.measurements.size()},
                          {"path", path->string()},
                          {"truncated", list.truncated},
                          {"unsupported", list.skipped.size()}}};
}

}  // namespace

std::span<const HandlerRow> measure_handler_rows() {
  // The last two handlers are declared in measure_arguments.hpp and defined next to the scale and
  // snapping code. The table is static because the returned span points into it.
  static constexpr HandlerRow kRows[] = {
      {"measure_distance", handle_measure_distance}, {"measure_perimeter", handle_measure_perimeter},
      {"measure_area", handle_measure_area},         {"measure_info", handle_measure_info},
      {"measure_list", handle_measure_list},         {"measure_export", handle_measure_export},
      {"measure_scale", handle_measure_scale},       {"measure_snap", handle_measure_snap},
  };
  return kRows;
}

}  // namespace quirelet::automation
