// Editing one picture in place. Only the Do changes: it is wrapped in a new transform, pointed
// at another image or removed; the stream holding it is written anew and every other stream,
// object and resource entry of the page stays as it was.
#include <array>
#include <cmath>

#include "object_store.hpp"
#include "quirelet/content/content.hpp"
#include "quirelet/edit/page_images.hpp"
#include "quirelet/edit/replace_text.hpp"
#include "quirelet/edit/text_analysis.hpp"
#include "quirelet/edit/text_lines.hpp"

namespace quirelet::edit {
namespace {

using content::ContentOperation;
using content::Matrix;

bool finite(const Matrix& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) && std::isfinite(m.e) &&
         std::isfinite(m.f);
}

// The page-space transform M of the picture, written at its Do as T = ctm · M · ctm⁻¹, so that
// the CTM there becomes ctm · M.
std::expected<std::vector<ContentOperation>, EditError> wrapped_do(const ImagePlacement& placement,
                                                                   const ContentOperation& operation, const Matrix& m) {
  if (!finite(m)) return std::unexpected(EditError::message("the image transform must be finite"));
  const auto inverse = content::invert(placement.ctm);
  if (!inverse) return std::unexpected(EditError::message("the image has no area"));
  const Matrix t = Matrix::concat(Matrix::concat(placement.ctm, m), *inverse);
  if (!finite(t)) return std::unexpected(EditError::message("the image transform is too large"));
  return std::vector<ContentOperation>{
      ContentOperation::make("q", {}),
      ContentOperation::make("cm", number_operands(std::array{t.a, t.b, t.c, t.d, t.e, t.f})), operation,
      ContentOperation::make("Q", {})};
}

}  // namespace

std::expected<void, EditError> apply_image_operation(cos::CosDocument& document, std::uint64_t page_index,
                                                     std::uint64_t image_index, const ImageEdit& edit) {
  const auto placements = list_page_images(document, page_index);
  if (!placements) return std::unexpected(placements.error());
  if (image_index >= placements->size()) {
    return std::unexpected(EditError::message("page " + std::to_string(page_index + 1) + " has no image " +
                                              std::to_string(image_index + 1)));
  }
  const ImagePlacement placement = (*placements)[image_index];
  const auto page = page_entry_at(document, page_index);
  if (!page) return std::unexpected(page.error());
  const std::vector<ContentEntry> streams = read_page_content(document, page->dict);
  if (placement.stream_index >= streams.size())
    return std::unexpected(EditError::message("the image stream is missing"));
  std::vector<ContentOperation> operations = content::parse_content(streams[placement.stream_index].bytes);
  if (placement.operation_index >= operations.size()) {
    return std::unexpected(EditError::message("the image operation is missing"));
  }

  std::vector<ContentOperation> replacement;
  std::optional<cos::CosDictionary> new_resources;
  if (const auto* transform = std::get_if<ImageEdit::Transform>(&edit.kind)) {
    auto wrapped = wrapped_do(placement, operations[placement.operation_index], transform->matrix);
    if (!wrapped) return std::unexpected(wrapped.error());
    replacement = std::move(*wrapped);
  } else if (const auto* replace = std::get_if<ImageEdit::Replace>(&edit.kind)) {
    if (placement.kind == PlacementKind::Form) {
      return std::unexpected(EditError::message(std::string(kFormReplacementRefusal)));
    }
    const std::string name = "QZImg" + std::to_string(replace->image.number);
    cos::CosDictionary resources = detail::dictionary_copy(document, page->dict.get("Resources"));
    cos::CosDictionary xobjects = detail::dictionary_copy(document, resources.get("XObject"));
    xobjects.set(name, cos::CosObject(replace->image));
    resources.set("XObject", cos::CosObject(std::move(xobjects)));
    new_resources = std::move(resources);
    replacement.push_back(ContentOperation::make("Do", {cos::CosObject::new_name(name)}));
  }

  const auto at = operations.begin() + static_cast<std::ptrdiff_t>(placement.operation_index);
  const auto after = operations.erase(at);
  operations.insert(after, replacement.begin(), replacement.end());

  std::vector<std::vector<std::uint8_t>> buffers;
  buffers.reserve(streams.size());
  for (std::size_t s = 0; s < streams.size(); ++s) {
    buffers.push_back(s == placement.stream_index ? content::write_content(operations) : streams[s].bytes);
  }
  return detail::set_page_contents(document, page->id, store_page_content_stream_list(document, streams, buffers),
                                   std::move(new_resources));
}

}  // namespace quirelet::edit
