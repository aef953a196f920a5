// Every image a page paints, also inside forms, for exporting the page's content: forms are
// walked with their own resources and matrix, nothing is clipped and no area test is made.
#include <algorithm>
#include <limits>

#include "form_xobjects.hpp"
#include "object_store.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/content/content.hpp"
#include "quirelet/edit/page_images.hpp"
#include "quirelet/edit/text_analysis.hpp"
#include "quirelet/edit/text_lines.hpp"
#include "quirelet/pagetree/page_content.hpp"

namespace quirelet::edit {
namespace {

using content::Matrix;

// The matrix is the one part of the graphics state that decides where an image lands, so q and Q
// save and restore nothing else here. One instance runs through all content streams of a page,
// which lets a q in one stream be closed by a Q in a later one.
struct GraphicsState {
  Matrix ctm;
  std::vector<Matrix> saved;
};

// The ids are the forms being walked right now, outermost first, pushed and popped around the
// recursion. The count is not reset between streams, so it runs over the whole page.
struct FormTrail {
  std::vector<cos::ObjectId> ids;
  std::size_t entered = 0;
};

// A missing, zero or negative size gives 0, and one too large for 32 bits is clamped: 5000000000
// becomes 4294967295.
std::uint32_t pixel_count(const cos::CosDictionary& dict, std::string_view key) {
  const auto value = dict.get_integer(key);
  if (!value || *value <= 0) return 0;
  return *value >= std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                             : static_cast<std::uint32_t>(*value);
}

void collect_export_images(const cos::CosDocument& document, std::span<const std::uint8_t> bytes,
                           const cos::CosDictionary& resources, GraphicsState& state, std::size_t stream_index,
                           FormTrail& trail, std::vector<ImagePlacement>& out) {
  const cos::CosDictionary xobjects = detail::dictionary_copy(document, resources.get("XObject"));
  const std::vector<content::ContentOperation> operations = content::parse_content(bytes);
  for (std::size_t i = 0; i < operations.size(); ++i) {
    const content::ContentOperation& operation = operations[i];
    if (operation.op == "q") {
      state.saved.push_back(state.ctm);
    } else if (operation.op == "Q") {
      // A Q without a matching q leaves the matrix as it is.
      if (!state.saved.empty()) {
        state.ctm = state.saved.back();
        state.saved.pop_back();
      }
    } else if (operation.op == "cm") {
      // The operand matrix comes first in the product, so it acts inside the space set up so far.
      // Operands that do not form a matrix change nothing.
      if (const auto m = content::matrix_from_operands(operation.operands)) state.ctm = Matrix::concat(*m, state.ctm);
    } else if (operation.op == "Do" && !operation.operands.empty()) {
      const cos::CosName* name = operation.operands.front().as_name();
      if (name == nullptr) continue;
      if (auto form = detail::load_form_xobject(document, resources, xobjects, name->bytes, state.ctm, trail.ids,
                                                trail.entered)) {
        if (form->id) trail.ids.push_back(*form->id);
        // The walk starts from the form's matrix alone, so that matrix must already include the
        // ctm passed to the loader. The empty stack keeps a stray Q inside the form from popping
        // the caller's matrices.
        GraphicsState inner{form->matrix, {}};
        collect_export_images(document, form->content, form->resources, inner, stream_index, trail, out);
        if (form->id) trail.ids.pop_back();
        continue;
      }
      const cos::CosObject* entry = xobjects.get(name->bytes);
      const cos::ObjectId* id = entry == nullptr ? nullptr : entry->as_reference();
      // A placement carries the object id of its image, so an entry that is not a reference is
      // left out.
      if (id == nullptr) continue;
      const cos::ObjectRef object = document.get_object(id->number);
      const cos::CosStream* stream = object->as_stream();
      if (stream == nullptr || stream->dict.empty() || stream->dict.get_name("Subtype") != "Image") continue;
      ImagePlacement placement;
      placement.name =
          base::utf8_lossy({reinterpret_cast<const std::uint8_t*>(name->bytes.data()), name->bytes.size()});
      // An image fills the unit square of its space: a matrix of 200 0 0 100 50 60 gives bounds
      // from (50, 60) to (250, 160).
      placement.bounds = content::transform_rect_bounds(state.ctm, content::Rect{0, 0, 1, 1});
      placement.matrix = state.ctm;
      placement.ctm = state.ctm;
      placement.stream_index = stream_index;
      // Inside a form this index counts the form's own operations, while the stream index is still
      // that of the page stream that led to it.
      placement.operation_index = i;
      placement.object_id = *id;
      placement.width = pixel_count(stream->dict, "Width");
      placement.height = pixel_count(stream->dict, "Height");
      out.push_back(std::move(placement));
    }
  }
}

}  // namespace

std::expected<std::vector<ImagePlacement>, EditError> list_export_image_placements(const cos::CosDocument& document,
                                                                                   std::uint64_t page_index) {
  const auto page = page_entry_at(document, page_index);
  if (!page) return std::unexpected(page.error());
  const cos::CosDictionary resources = detail::dictionary_copy(document, page->dict.get("Resources"));
  GraphicsState state;
  FormTrail trail;
  std::vector<ImagePlacement> placements;
  const std::vector<ContentEntry> streams = read_page_content(document, page->dict, pagetree::kContentReadLimit);
  for (std::size_t s = 0; s < streams.size(); ++s) {
    collect_export_images(document, streams[s].bytes, resources, state, s, trail, placements);
  }
  return placements;
}

}  // namespace quirelet::edit
