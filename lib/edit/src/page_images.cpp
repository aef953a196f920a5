// Listing the pictures of a page: q, Q, cm and Do are all that matter; the CTM and its stack run
// on from one content stream into the next, as a viewer draws them.
#include "quirelet/edit/page_images.hpp"

#include <cmath>
#include <limits>

#include "object_store.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/content/content.hpp"
#include "quirelet/edit/text_analysis.hpp"
#include "quirelet/edit/text_lines.hpp"

namespace quirelet::edit {
namespace {

using content::Matrix;
using content::Rect;

bool finite(const Matrix& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) && std::isfinite(m.e) &&
         std::isfinite(m.f);
}

bool finite(const Rect& r) {
  return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

// A missing, zero or negative entry gives 0, and a value too large for 32 bits is held at
// 4294967295 instead of wrapping round.
std::uint32_t pixel_count(const cos::CosDictionary& dict, std::string_view key) {
  const auto value = dict.get_integer(key);
  if (!value || *value <= 0) return 0;
  return *value >= std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                             : static_cast<std::uint32_t>(*value);
}

// Four numbers written directly in an array; a reference among them makes the box unusable.
std::optional<Rect> direct_box(const cos::CosObject& value) {
  const cos::CosArray* array = value.as_array();
  if (array == nullptr || array->size() != 4) return std::nullopt;
  double n[4];
  for (std::size_t i = 0; i < 4; ++i) {
    const auto number = (*array)[i].as_number();
    if (!number) return std::nullopt;
    n[i] = *number;
  }
  return Rect{n[0], n[1], n[2], n[3]};
}

// The corners transformed, folded so that a NaN coordinate never wins.
Rect corner_bounds(const Matrix& m, const Rect& box) {
  // Starts inside out, so the first usable corner replaces all four limits. For the unit square
  // under 0 50 -100 0 200 10 the corners run from (200, 10) to (100, 60), giving the bounds 100 10
  // 200 60. All four corners are needed because a turn or skew can make any of them the extreme
  // one.
  Rect bounds{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
              std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
  const double xs[2] = {box.x0, box.x1};
  const double ys[2] = {box.y0, box.y1};
  for (const double x : xs) {
    for (const double y : ys) {
      const double px = m.a * x + m.c * y + m.e;
      const double py = m.b * x + m.d * y + m.f;
      bounds.x0 = std::fmin(bounds.x0, px);
      bounds.x1 = std::fmax(bounds.x1, px);
      bounds.y0 = std::fmin(bounds.y0, py);
      bounds.y1 = std::fmax(bounds.y1, py);
    }
  }
  return bounds;
}

// The placement one Do of `name` makes under `ctm`, when it draws a listable image or form.
std::optional<ImagePlacement> placement_of(const cos::CosDocument& document, const cos::CosDictionary& xobjects,
                                           const cos::CosName& name, const Matrix& ctm) {
  const cos::CosObject* entry = xobjects.get(name.bytes);
  if (entry == nullptr) return std::nullopt;
  const cos::ObjectRef resolved = document.resolve(*entry);
  const cos::CosStream* stream = resolved->as_stream();
  if (stream == nullptr || stream->dict.empty()) return std::nullopt;
  const cos::CosObject* subtype = stream->dict.get("Subtype");
  const cos::CosName* subtype_name = subtype == nullptr ? nullptr : subtype->as_name();
  if (subtype_name == nullptr) return std::nullopt;

  ImagePlacement placement;
  // An image always fills the unit square of its own space, so this box serves for images; a form
  // replaces it with its BBox.
  Rect box{0, 0, 1, 1};
  if (subtype_name->bytes == "Form") {
    const cos::CosObject* bbox = stream->dict.get("BBox");
    if (bbox == nullptr) return std::nullopt;
    // The BBox array itself may be a reference, since it is resolved here; only its elements must
    // be direct.
    const auto local = direct_box(*document.resolve(*bbox));
    if (!local) return std::nullopt;
    box = *local;
    Matrix form_matrix;
    if (const cos::CosObject* written = stream->dict.get("Matrix")) {
      const cos::ObjectRef matrix_value = document.resolve(*written);
      const cos::CosArray* array = matrix_value->as_array();
      const auto parsed = array == nullptr ? std::nullopt : content::matrix_from_six_operands(*array);
      // A Matrix that is present but unusable drops the form from the list, while an absent one
      // leaves the default matrix. load_form_xobject differs here: it goes on as if there were
      // none.
      if (!parsed) return std::nullopt;
      form_matrix = *parsed;
    }
    placement.matrix = Matrix::concat(form_matrix, ctm);
    placement.kind = PlacementKind::Form;
  } else if (subtype_name->bytes == "Image") {
    placement.matrix = ctm;
    placement.width = pixel_count(stream->dict, "Width");
    placement.height = pixel_count(stream->dict, "Height");
  } else {
    return std::nullopt;
  }
  placement.bounds = corner_bounds(placement.matrix, box);
  // Finite inputs can still overflow when multiplied, so the results are tested as well as the
  // box.
  if (!finite(placement.matrix) || !finite(box) || !finite(placement.bounds)) return std::nullopt;
  // The comparisons are strict, so a box of no width or height, or one whose corners are written
  // in reverse order, is not listed. The same test on the bounds drops pictures flattened to a
  // line by their matrix.
  if (!(box.x0 < box.x1) || !(box.y0 < box.y1)) return std::nullopt;
  if (!(placement.bounds.x0 < placement.bounds.x1) || !(placement.bounds.y0 < placement.bounds.y1)) return std::nullopt;
  // The lookup above used the raw bytes; this converted name can differ from them, so it is not a
  // dependable key into the resources.
  placement.name = base::utf8_lossy(base::byte_view(name.bytes));
  // Kept apart from `matrix`, which for a form also holds the form's own matrix. An edit wraps the
  // Do with a cm, and that acts on the CTM alone.
  placement.ctm = ctm;
  if (const cos::ObjectId* id = entry->as_reference()) placement.object_id = *id;
  return placement;
}

}  // namespace

// Lists placements in drawing order, and the position in this list is the image index that
// apply_image_operation takes. An XObject drawn twice appears twice, a Do that yields no placement
// uses up no index, and a form counts as one entry without its content being looked into.
std::expected<std::vector<ImagePlacement>, EditError> list_page_images(const cos::CosDocument& document,
                                                                       std::uint64_t page_index) {
  const auto page = page_entry_at(document, page_index);
  if (!page) return std::unexpected(page.error());
  const cos::CosDictionary resources = detail::dictionary_copy(document, page->dict.get("Resources"));
  const cos::CosDictionary xobjects = detail::dictionary_copy(document, resources.get("XObject"));
  std::vector<ImagePlacement> placements;
  if (xobjects.empty()) return placements;

  Matrix ctm;
  std::vector<Matrix> saved;
  const std::vector<ContentEntry> streams = read_page_content(document, page->dict);
  for (std::size_t s = 0; s < streams.size(); ++s) {
    const std::vector<content::ContentOperation> operations = content::parse_content(streams[s].bytes);
    for (std::size_t i = 0; i < operations.size(); ++i) {
      const content::ContentOperation& operation = operations[i];
      if (operation.op == "q") {
        saved.push_back(ctm);
      } else if (operation.op == "Q") {
        // A Q without a matching q is ignored and leaves the CTM as it is.
        if (!saved.empty()) {
          ctm = saved.back();
          saved.pop_back();
        }
      } else if (operation.op == "cm") {
        // The new matrix goes first in the product, so it acts before those already in force:
        // after 2 0 0 2 0 0, a cm of 100 0 0 50 10 20 takes (1, 1) to (110, 70) and then to (220,
        // 140). Operands that give no matrix change nothing.
        if (const auto m = content::matrix_from_operands(operation.operands)) ctm = Matrix::concat(*m, ctm);
      } else if (operation.op == "Do" && !operation.operands.empty()) {
        const cos::CosName* name = operation.operands.front().as_name();
        if (name == nullptr) continue;
        if (auto placement = placement_of(document, xobjects, *name, ctm)) {
          // Both indexes must match what a fresh read and parse of the page gives, because
          // apply_image_operation parses the stream again and uses them to find this Do.
          placement->stream_index = s;
          placement->operation_index = i;
          placements.push_back(std::move(*placement));
        }
      }
    }
  }
  return placements;
}

// Turns clockwise by quarter turns (with y pointing up), then mirrors, all about the centre of
// `rect`. For the rect 0 0 100 50 and one turn the matrix is 0 -1 1 0 25 75: (0, 0) goes to (25,
// 75) and (100, 50) to (75, -25), so the box becomes 50 wide and 100 high around the same centre
// (50, 25).
content::Matrix rotate_flip_about_center(const content::Rect& rect, std::int64_t quarter_turns, bool flip_h,
                                         bool flip_v) {
  // Exact table values keep the matrix free of the tiny remainders that std::cos and std::sin
  // leave at right angles.
  static constexpr double kCos[4] = {1, 0, -1, 0};
  static constexpr double kSin[4] = {0, 1, 0, -1};
  // In C++ the remainder of a negative number is not positive, so 4 is added before the second
  // one: -1 becomes 3, and 5 becomes 1.
  const std::size_t k = static_cast<std::size_t>(((quarter_turns % 4) + 4) % 4);
  const double sx = flip_h ? -1 : 1;
  const double sy = flip_v ? -1 : 1;
  Matrix m{sx * kCos[k], -sy * kSin[k], sx * kSin[k], sy * kCos[k], 0, 0};
  const double cx = (rect.x0 + rect.x1) * 0.5;
  const double cy = (rect.y0 + rect.y1) * 0.5;
  // The translation is solved so that (cx, cy) maps to itself; it depends on the four finished
  // coefficients and so comes last.
  m.e = cx - cx * m.a - cy * m.c;
  m.f = cy - cx * m.b - cy * m.d;
  return m;
}

}  // namespace quirelet::edit
