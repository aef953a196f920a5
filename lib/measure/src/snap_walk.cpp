// Walking a page's content for its drawing: paths are followed through the current matrix and
// into Form XObjects; text, images, shadings, clipping and colours play no part.
#include <limits>
#include <unordered_set>

#include "quirelet/content/content.hpp"
#include "quirelet/content/geometry.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/measure/records.hpp"
#include "quirelet/measure/snap_geometry.hpp"
#include "snap_collector.hpp"

namespace quirelet::measure {
namespace {

using content::Matrix;

// The counters stick at the maximum instead of wrapping to a small value, which would let a
// used-up limit pass again.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// The matrix 2 0 0 2 10 20 takes (1, 1) to (12, 22).
Point apply(const Matrix& m, double x, double y) {
  return {m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
}

// The last `count` operands as numbers, or none when there are fewer or one is no number.
std::optional<std::array<double, 6>> last_numbers(const content::ContentOperation& op, std::size_t count) {
  // Surplus operands in front are ignored: 9 1 2 with a count of 2 gives 1 and 2. Slots past count
  // stay 0, and count must not exceed the array's 6.
  if (op.operands.size() < count) return std::nullopt;
  std::array<double, 6> numbers{};
  const std::size_t first = op.operands.size() - count;
  for (std::size_t i = 0; i < count; ++i) {
    const std::optional<double> number = op.operands[first + i].as_number();
    if (!number) return std::nullopt;
    numbers[i] = *number;
  }
  return numbers;
}

// Walks one page. Content leads to operations, an operation may draw a form, and the form's stream
// comes back in as content one level deeper. The geometry and the counters are shared by all
// levels, so the limits hold for the page as a whole. The document is held by reference and must
// outlive the walk.
class SnapWalk {
 public:
  explicit SnapWalk(const cos::CosDocument& document) : document_(document) {}

  void walk_content_object(const cos::CosObject& contents, const cos::CosDictionary& resources, const Matrix& matrix,
                           unsigned depth);

  SnapGeometry geometry;

 private:
  // One path under construction, and where the pen is.
  struct PathState {
    detail::PathCollector pending;
    // Both points are stored after the matrix has been applied, so a later "cm" does not move
    // them. They are empty until "m" or "re" starts a subpath, and lines and curves are ignored
    // until then.
    std::optional<Point> current;
    std::optional<Point> subpath_start;
  };

  void walk_content_paths(std::span<const std::uint8_t> bytes, const cos::CosDictionary& resources,
                          const Matrix& matrix, unsigned depth);
  // False when the rest of the content is to be ignored.
  bool interpret(const content::ContentOperation& op, PathState& path, Matrix& ctm, std::vector<Matrix>& saved,
                 const Matrix& start, const cos::CosDictionary& resources, unsigned depth);
  void curve(PathState& path, Point c1, Point c2, Point p3);
  void draw_form(const content::ContentOperation& op, const cos::CosDictionary& resources, const Matrix& ctm,
                 unsigned depth);
  [[nodiscard]] std::uint64_t budget_left() const {
    return decoded_ >= kSnapMaxContentBytes ? 0 : kSnapMaxContentBytes - decoded_;
  }

  const cos::CosDocument& document_;
  // Holds only the forms being walked right now, from the page down to the current one. It stops a
  // form from drawing itself, yet the same form may be drawn many times side by side.
  std::unordered_set<cos::ObjectId, cos::ObjectIdHash> forms_in_walk_;
  // Content bytes walked so far, forms included; a form drawn twice counts twice.
  std::uint64_t decoded_ = 0;
  std::uint64_t walks_ = 0;
};

void SnapWalk::walk_content_object(const cos::CosObject& contents, const cos::CosDictionary& resources,
                                   const Matrix& matrix, unsigned depth) {
  // Once anything has been cut, no further content is entered, so a truncated page stops
  // descending into forms.
  if (depth > kSnapMaxDepth || walks_ >= kSnapMaxWalks || geometry.truncated) {
    geometry.truncated = true;
    return;
  }
  const cos::ObjectRef resolved = document_.resolve(contents);
  if (const cos::CosStream* stream = resolved->as_stream()) {
    if (budget_left() == 0) {
      geometry.truncated = true;
      return;
    }
    const auto bytes = stream->decode(budget_left());
    if (!bytes) {
      // A stream that cannot be decoded is counted apart from truncation, and the walk goes on
      // without it.
      geometry.undecodable_streams = saturating_add(geometry.undecodable_streams, 1);
      return;
    }
    walk_content_paths(*bytes, resources, matrix, depth);
    return;
  }
  const cos::CosArray* array = resolved->as_array();
  if (array == nullptr) return;
  // The pieces of one page's content are one content: an operation may span two streams.
  std::vector<std::uint8_t> joined;
  for (const cos::CosObject& item : *array) {
    const cos::ObjectRef piece = document_.resolve(item);
    const cos::CosStream* stream = piece->as_stream();
    if (stream == nullptr) continue;
    // The joined bytes are added to decoded_ only when they are walked, so they have to be taken
    // off the budget here.
    const std::uint64_t left = budget_left() > joined.size() ? budget_left() - joined.size() : 0;
    if (left == 0) {
      geometry.truncated = true;
      // The pieces joined so far are still walked below.
      break;
    }
    const auto bytes = stream->decode(left);
    if (!bytes) {
      geometry.undecodable_streams = saturating_add(geometry.undecodable_streams, 1);
      continue;
    }
    joined.insert(joined.end(), bytes->begin(), bytes->end());
    // Keeps the last token of one stream apart from the first of the next: "10" followed by "20 l"
    // would otherwise read as "1020 l".
    joined.push_back('\n');
  }
  walk_content_paths(joined, resources, matrix, depth);
}

// Matrix, saved states and path are local to each call, so nothing a form does to them reaches the
// content that drew it.
void SnapWalk::walk_content_paths(std::span<const std::uint8_t> bytes, const cos::CosDictionary& resources,
                                  const Matrix& matrix, unsigned depth) {
  decoded_ = saturating_add(decoded_, bytes.size());
  walks_ = saturating_add(walks_, 1);
  Matrix ctm = matrix;
  std::vector<Matrix> saved;
  PathState path;
  for (const content::ContentOperation& op : content::parse_content(bytes)) {
    // Counts the pending path along with what is already painted, since both draw on the same
    // limits.
    if (geometry.segments.size() + path.pending.segments.size() >= kSnapMaxSegments ||
        geometry.endpoints.size() + geometry.midpoints.size() + path.pending.point_count() >= kSnapMaxPoints) {
      geometry.truncated = true;
      return;
    }
    // Painting adds the path to what is collected, so the path may only use what is left.
    path.pending.segment_room = kSnapMaxSegments - geometry.segments.size();
    // Set anew for each operation, because a form drawn by the one before may have added to the
    // geometry. The check above guarantees that neither subtraction can wrap.
    path.pending.point_room = kSnapMaxPoints - geometry.endpoints.size() - geometry.midpoints.size();
    if (!interpret(op, path, ctm, saved, matrix, resources, depth)) return;
  }
}

void SnapWalk::curve(PathState& path, Point c1, Point c2, Point p3) {
  if (!path.current) return;
  const Point p0 = *path.current;
  for (const Point& p : {p0, c1, c2, p3}) {
    // One point out of range drops the whole curve and leaves the pen where it was. Non-finite
    // points are caught here too, before they reach the flattening.
    if (!within_geometry_limits(p)) return;
  }
  path.pending.add_curve(p0, c1, c2, p3);
  path.current = p3;
}

// Follows one operation. Operators not listed here, and ones with missing or wrong operands,
// change nothing. Only a "q" beyond the limit returns false.
bool SnapWalk::interpret(const content::ContentOperation& op, PathState& path, Matrix& ctm, std::vector<Matrix>& saved,
                         const Matrix& start, const cos::CosDictionary& resources, unsigned depth) {
  const std::string& name = op.op;
  const auto close = [&] {
    if (path.current && path.subpath_start) {
      path.pending.add_segment(*path.current, *path.subpath_start);
      // The pen returns to the start, so a following "l" continues from there. Closing again then
      // gives a piece of no length, which add_segment drops.
      path.current = path.subpath_start;
    }
  };
  const auto paint = [&] {
    path.pending.paint_into(geometry);
    path.current.reset();
    path.subpath_start.reset();
  };
  if (name == "cm") {
    // Points pass through the new matrix first and then through the old one, so the order of the
    // arguments matters.
    if (const auto m = content::matrix_from_six_operands(op.operands)) ctm = Matrix::concat(*m, ctm);
  } else if (name == "q") {
    // Skipping just this "q" would make its "Q" restore the wrong matrix, so the rest of the
    // content is given up instead.
    if (saved.size() >= kSnapMaxSavedStates) {
      geometry.truncated = true;
      return false;
    }
    saved.push_back(ctm);
  } else if (name == "Q") {
    if (saved.empty()) {
      // A "Q" without its "q" goes back to the matrix this content began with, which for a form
      // already includes the form's own.
      ctm = start;
    } else {
      ctm = saved.back();
      saved.pop_back();
    }
  } else if (name == "m") {
    if (const auto n = last_numbers(op, 2)) {
      // Earlier subpaths stay pending; "m" only moves the pen, and painting later takes them all
      // together.
      path.current = apply(ctm, (*n)[0], (*n)[1]);
      path.subpath_start = path.current;
    }
  } else if (name == "l") {
    if (const auto n = last_numbers(op, 2); n && path.current) {
      const Point to = apply(ctm, (*n)[0], (*n)[1]);
      path.pending.add_segment(*path.current, to);
      path.current = to;
    }
  } else if (name == "re") {
    if (const auto n = last_numbers(op, 4)) {
      // The binding must name all six slots, though "re" fills only four.
      const auto [x, y, w, h, unused1, unused2] = *n;
      // For 1 2 3 4 the corners are (1, 2), (4, 2), (4, 6) and (1, 6) before the matrix. Each is
      // transformed by itself, so a rotated or skewed rectangle keeps its true shape.
      const std::array<Point, 4> corners{apply(ctm, x, y), apply(ctm, x + w, y), apply(ctm, x + w, y + h),
                                         apply(ctm, x, y + h)};
      for (std::size_t i = 0; i < 4; ++i) path.pending.add_segment(corners[i], corners[(i + 1) % 4]);
      // A rectangle is a closed subpath, so the pen ends at its first corner.
      path.current = corners[0];
      path.subpath_start = corners[0];
    }
  } else if (name == "c") {
    if (const auto n = last_numbers(op, 6)) {
      curve(path, apply(ctm, (*n)[0], (*n)[1]), apply(ctm, (*n)[2], (*n)[3]), apply(ctm, (*n)[4], (*n)[5]));
    }
  } else if (name == "v") {
    if (const auto n = last_numbers(op, 4); n && path.current) {
      // "v" has no first control point of its own and uses the current point.
      curve(path, *path.current, apply(ctm, (*n)[0], (*n)[1]), apply(ctm, (*n)[2], (*n)[3]));
    }
  } else if (name == "y") {
    if (const auto n = last_numbers(op, 4)) {
      const Point end = apply(ctm, (*n)[2], (*n)[3]);
      // "y" uses its end point as the second control point as well.
      curve(path, apply(ctm, (*n)[0], (*n)[1]), end, end);
    }
  } else if (name == "h") {
    close();
  } else if (name == "b" || name == "s" || name == "b*") {
    close();
    paint();
  } else if (name == "B" || name == "B*" || name == "F" || name == "f" || name == "f*" || name == "S") {
    // These do not close the path first, so an open subpath gets no closing segment, even when it
    // is filled.
    paint();
  } else if (name == "n") {
    // Clearing also forgets that this path was cut, so a path that is never painted does not mark
    // the page truncated.
    path.pending.clear();
    path.current.reset();
    path.subpath_start.reset();
  } else if (name == "Do") {
    draw_form(op, resources, ctm, depth);
  }
  return true;
}

void SnapWalk::draw_form(const content::ContentOperation& op, const cos::CosDictionary& resources, const Matrix& ctm,
                         unsigned depth) {
  if (op.operands.empty()) return;
  const std::optional<std::string_view> name = op.operands.front().name();
  if (!name) return;
  const cos::CosObject* xobjects_entry = resources.get("XObject");
  if (xobjects_entry == nullptr) return;
  const cos::ObjectRef xobjects = document_.resolve(*xobjects_entry);
  const cos::CosDictionary* xobject_dict = xobjects->as_dictionary();
  const cos::CosObject* entry = xobject_dict != nullptr ? xobject_dict->get(*name) : nullptr;
  if (entry == nullptr) return;
  const cos::ObjectId* id = entry->as_reference();
  // The form is already being walked further up, so entering it again would recurse. An entry
  // without an id cannot be recognised this way and is held back by the depth limit.
  if (id != nullptr && forms_in_walk_.contains(*id)) return;
  const cos::ObjectRef form = document_.resolve(*entry);
  const cos::CosStream* stream = form->as_stream();
  // Images are XObjects too and are left out here.
  if (stream == nullptr || stream->dict.get_name("Subtype") != std::optional<std::string_view>("Form")) return;

  Matrix form_matrix;
  if (const cos::CosObject* matrix_entry = stream->dict.get("Matrix")) {
    const cos::ObjectRef matrix_object = document_.resolve(*matrix_entry);
    if (const cos::CosArray* items = matrix_object->as_array()) {
      // A matrix that cannot be read counts as the default one, the same as a missing entry.
      form_matrix = content::matrix_from_six_operands(*items).value_or(Matrix{});
    }
  }
  cos::ObjectRef form_resources;
  if (const cos::CosObject* own = stream->dict.get("Resources")) {
    form_resources = document_.resolve(*own);
    // Resources that are no dictionary are dropped, so the form falls back on those of the content
    // that draws it.
    if (form_resources->dictionary_of() == nullptr) form_resources.reset();
  }
  // The id goes in before the walk and comes out right after it. Without the erase, a second
  // drawing of the same form at another place would be lost.
  if (id != nullptr) forms_in_walk_.insert(*id);
  walk_content_object(*form, form_resources ? *form_resources->dictionary_of() : resources,
                      Matrix::concat(form_matrix, ctm), depth + 1);
  if (id != nullptr) forms_in_walk_.erase(*id);
}

}  // namespace

// Only a page that does not exist is an error. A page without contents gives empty geometry, and
// limits or unreadable streams show up in its truncated and undecodable_streams fields.
std::expected<SnapGeometry, MeasureError> collect_snap_geometry(const cos::CosDocument& document, std::uint64_t page) {
  const auto entry = page_dictionary_at(document, page);
  if (!entry) return std::unexpected(entry.error());
  cos::ObjectRef resources;
  if (const cos::CosObject* value = entry->dict.get("Resources")) resources = document.resolve(*value);
  // Stands in for missing resources and is declared here so that it outlives the walk that refers
  // to it.
  const cos::CosDictionary empty;
  const cos::CosDictionary* page_resources = resources ? resources->dictionary_of() : nullptr;
  SnapWalk walk(document);
  if (const cos::CosObject* contents = entry->dict.get("Contents")) {
    walk.walk_content_object(*contents, page_resources != nullptr ? *page_resources : empty, Matrix{}, 0);
  }
  // The geometry is a member of a local object, so it would be copied without the explicit move.
  return std::move(walk.geometry);
}

}  // namespace quirelet::measure
