// Walks page content and the forms it draws with a CTM stack, lowering each image's
// resolution at every "Do" that draws it.
#include "quirelet/optimize/placements.hpp"

#include <cmath>
#include <limits>

#include "quirelet/content/content.hpp"
#include "quirelet/pagetree/page_content.hpp"

namespace quirelet::optimize {
namespace {

// Page content is depth 0, so forms nested up to 12 deep are read and deeper ones are ignored.
constexpr unsigned kMaxFormDepth = 12;
// Below this depth a shared form is walked at every use, so each size it is drawn at counts.
constexpr unsigned kRevisitDepth = 5;
// Bounds the climb through Parent, which would not end if the page tree looped.
constexpr unsigned kMaxResourceAncestors = 64;

// A stream that fails to decode counts as empty, so the walk carries on with the remaining
// content.
std::vector<std::uint8_t> decoded_or_empty(const cos::CosStream& stream) {
  auto decoded = stream.decode(pagetree::kContentReadLimit);
  return decoded ? std::move(*decoded) : std::vector<std::uint8_t>{};
}

// Resources are inherited from the nearest ancestor that has the entry, without merging levels.
// The first entry found ends the search, even if it turns out not to be a dictionary.
cos::CosDictionary page_resources(const cos::CosDocument& document, cos::ObjectRef object) {
  for (unsigned seen = 0; seen < kMaxResourceAncestors; ++seen) {
    const cos::CosDictionary* dict = object->dictionary_of();
    if (dict == nullptr) return {};
    if (const cos::CosObject* resources = dict->get("Resources"))
      return dictionary_from_object(document.resolve(*resources)).value_or(cos::CosDictionary{});
    const auto parent = dict->get_reference("Parent");
    if (!parent) return {};
    object = document.get_object(parent->number);
  }
  return {};
}

// An image fills the unit square, so the lengths of the matrix's two axis vectors are its drawn
// size in points, also when rotated. With 72 points to the inch, 600 pixels drawn 144 points wide
// give 600 / (144 / 72) = 300 pixels per inch.
void place_image(const cos::CosDictionary& image, cos::ObjectId id, const content::Matrix& ctm,
                 ImagePlacementMap& map) {
  const double width = static_cast<double>(image.get_integer("Width").value_or(0));
  const double height = static_cast<double>(image.get_integer("Height").value_or(0));
  const double sx = std::hypot(ctm.a, ctm.b);
  const double sy = std::hypot(ctm.c, ctm.d);
  // Phrased as a negated test so that NaN is turned away along with zero and negative sizes.
  if (!(width > 0 && height > 0 && sx > 0.000001 && sy > 0.000001)) return;
  const double across = width / (sx / 72);
  const double down = height / (sy / 72);
  double resolution = std::fmin(across, down);  // fmin takes the other value when one is NaN
  // Infinity lets the first measured value replace it. Later draws can only lower the entry: 300
  // followed by 120 leaves 120, the resolution at the largest use.
  auto [entry, inserted] = map.try_emplace(id, std::numeric_limits<double>::infinity());
  if (!std::isnan(resolution) && resolution < entry->second) entry->second = resolution;
}

}  // namespace

std::optional<content::Matrix> matrix_from_object(cos::ObjectRef object) {
  const cos::CosArray* array = object->as_array();
  if (array == nullptr || array->size() != 6) return std::nullopt;
  return content::matrix_from_six_operands(*array);
}

std::optional<cos::CosDictionary> dictionary_from_object(cos::ObjectRef object) {
  const cos::CosDictionary* dict = object->dictionary_of();
  if (dict == nullptr) return std::nullopt;
  return dict->clone();
}

// Calls itself for each form drawn, with `forms` and `map` shared by the whole walk. `matrix` is
// the state in force where the content starts, and `resources` also serves forms that bring none
// of their own.
void measure_content_placements(const cos::CosDocument& document, std::span<const std::uint8_t> content_bytes,
                                const cos::CosDictionary& resources, const content::Matrix& matrix, unsigned depth,
                                FormVisitSet& forms, ImagePlacementMap& map) {
  if (depth > kMaxFormDepth) return;
  cos::CosDictionary xobjects;
  if (const cos::CosObject* entry = resources.get("XObject"))
    xobjects = dictionary_from_object(document.resolve(*entry)).value_or(cos::CosDictionary{});
  // The bottom entry is never popped, so back() stays valid even when the content has more Q than
  // q.
  std::vector<content::Matrix> stack{matrix};
  for (const content::ContentOperation& operation : content::parse_content(content_bytes)) {
    if (operation.op == "q") {
      stack.push_back(stack.back());
    } else if (operation.op == "Q") {
      if (stack.size() >= 2) stack.pop_back();
    } else if (operation.op == "cm") {
      // The new matrix goes first in concat because it applies before the current one. A cm
      // without six usable numbers changes nothing.
      if (const auto m = content::matrix_from_six_operands(operation.operands))
        stack.back() = content::Matrix::concat(*m, stack.back());
    } else if (operation.op == "Do") {
      if (operation.operands.empty()) continue;
      const auto name = operation.operands.front().name();
      if (!name) continue;
      const cos::CosObject* entry = xobjects.get(*name);
      // Streams are indirect objects, so an entry that is not a reference cannot be drawn. The id
      // is also the key in `map` and `forms`.
      const cos::ObjectId* ref = entry != nullptr ? entry->as_reference() : nullptr;
      if (ref == nullptr) continue;
      const cos::ObjectRef object = document.get_object(ref->number);
      const cos::CosStream* stream = object->as_stream();
      if (stream == nullptr) continue;
      const auto subtype = stream->dict.get_name("Subtype");
      if (subtype == "Image") {
        place_image(stream->dict, *ref, stack.back(), map);
      } else if (subtype == "Form") {
        // The insert runs at every depth, so a form met near the page is not entered again from
        // depth 5 on. A form that draws itself is thus entered at depths 0 to 4 and refused at 5,
        // where its id is already known.
        const bool first_visit = forms.insert(*ref).second;
        if (!(depth < kRevisitDepth || first_visit)) continue;
        content::Matrix form_matrix;
        if (const cos::CosObject* m = stream->dict.get("Matrix"))
          form_matrix = matrix_from_object(document.resolve(*m)).value_or(content::Matrix{});
        std::optional<cos::CosDictionary> form_resources;
        if (const cos::CosObject* r = stream->dict.get("Resources"))
          form_resources = dictionary_from_object(document.resolve(*r));
        const auto bytes = decoded_or_empty(*stream);
        // The form's own Matrix applies before the state at the Do. The call builds its own stack,
        // so q and cm inside the form cannot affect the content that draws it.
        measure_content_placements(document, bytes, form_resources ? *form_resources : resources,
                                   content::Matrix::concat(form_matrix, stack.back()), depth + 1, forms, map);
      }
    }
  }
}

// `forms` spans all pages, so a deeply nested form already met on an earlier page is not walked
// again. Images that this walk never sees drawn get no entry in the map.
ImagePlacementMap measure_image_placements(const cos::CosDocument& document, const std::vector<cos::ObjectId>& pages) {
  ImagePlacementMap map;
  FormVisitSet forms;
  for (const cos::ObjectId page : pages) {
    const cos::ObjectRef object = document.get_object(page.number);
    const cos::CosDictionary* dict = object->dictionary_of();
    if (dict == nullptr) continue;
    if (!dict->contains("Contents")) continue;
    const cos::CosDictionary resources = page_resources(document, object);
    const auto bytes = pagetree::page_content_bytes(document, *dict, pagetree::kContentReadLimit);
    measure_content_placements(document, bytes, resources, content::Matrix{}, 0, forms, map);
  }
  return map;
}

}  // namespace quirelet::optimize
