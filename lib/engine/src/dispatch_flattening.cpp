// Flattening: comments, form fields, or the Fill & Sign marks of every page become page
// content through the edit library.
#include "dispatch_families.hpp"
#include "quirelet/annot/page_annots.hpp"
#include "quirelet/edit/flatten.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::engine::dispatch {

Result flattening(cos::CosDocument& document, const EditOperation& operation, EditContext&) {
  std::vector<std::uint64_t> every_page(pagetree::flatten_page_tree(document).size());
  for (std::size_t i = 0; i < every_page.size(); ++i) every_page[i] = i;
  edit::FlattenMode mode = edit::FlattenMode::FillAndSign{};
  if (const auto* flatten = std::get_if<EditOperation::Flatten>(&operation.kind))
    mode = edit::FlattenMode::Kinds{flatten->comments, flatten->form_fields};
  // A comment without an appearance of its own is shown with one made when the document is read;
  // it is made here too, so that flattening draws what the user sees instead of dropping it.
  const auto* kinds = std::get_if<edit::FlattenMode::Kinds>(&mode.value);
  if (kinds != nullptr && kinds->comments) {
    if (auto drawn = annot::comments_with_appearances(document)) document = std::move(*drawn);
  }
  const auto flattened = edit::flatten_page_annotations(document, every_page, mode);
  if (!flattened) return std::unexpected(EngineError::Edit{flattened.error()});
  return {};
}

}  // namespace quirelet::engine::dispatch
