/*
 * Makes the object layer agree with the renderer on a file's page count: the tree is put in order
 * first, and only then is its count compared with the renderer's.
 */
#include "shown_pages.hpp"

#include <memory>

#include "quirelet/engine/engine.hpp"
#include "quirelet/pagetree/page_tree_repair.hpp"
#include "quirelet/render/render_document.hpp"

namespace quirelet::engine {

std::uint64_t rendered_pages(const base::SharedBytes& bytes, const std::optional<std::string>& password) {
  render::RenderOpenOptions options;
  if (password) options.password = std::make_shared<const std::string>(*password);
  return render::RenderDocument::open(bytes, std::move(options)).page_count();
}

std::string pages_text(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " page" : " pages");
}

std::expected<void, std::string> take_shown_pages(cos::CosDocument& document, std::uint64_t shown,
                                                  SignedTree signed_tree) {
  // Numbering or rebuilding would change pages after signing.
  if (signed_tree == SignedTree::Kept && document_is_signed(document)) return {};
  // This works on `document` itself, so a mismatch reported below does not bring the earlier tree
  // back. With 3 shown and 1 found, the text ends "shows 3 pages but its objects hold 1 page".
  const std::uint64_t found = pagetree::make_page_tree_sound(document);
  if (found == shown) return {};
  return std::unexpected("the file shows " + pages_text(shown) + " but its objects hold " + pages_text(found));
}

}  // namespace quirelet::engine
