// Whole files through the page-tree repair every save makes, then both saves: the pages read
// are the pages written. The rewrite and the update read back, to the object layer, with the
// pages the repair found and a sound tree; where the renderer showed those pages in the input
// (what opening a document checks before it is edited), it shows them in the rewrite too.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/pagetree/page_tree_repair.hpp"
#include "quirelet/pdf-syntax/document.hpp"

namespace {

using namespace quirelet;

std::optional<std::size_t> rendered_pages(const std::vector<std::uint8_t>& bytes) {
  auto opened = pdf_syntax::SyntaxDocument::open(base::SharedBytes(bytes), std::span<const std::uint8_t>());
  if (!opened) return std::nullopt;
  return opened->pages().size();
}

// The pages the object layer reads in `bytes`, or none when they do not load.
std::optional<std::size_t> pages_read_back(const std::vector<std::uint8_t>& bytes) {
  auto reloaded = cos::load_document(base::SharedBytes(bytes), std::nullopt, cos::kMaxDocumentDecodeLimit);
  if (!reloaded) return std::nullopt;
  if (!pagetree::page_tree_is_sound(*reloaded)) __builtin_trap();
  return pagetree::flatten_page_tree(*reloaded).size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> input(data, data + size);
  auto document = cos::load_document(base::SharedBytes(input), std::nullopt, cos::kMaxDocumentDecodeLimit);
  if (!document) return 0;
  const std::optional<std::size_t> shown = rendered_pages(input);
  const std::size_t pages = pagetree::make_page_tree_sound(*document);
  if (!pagetree::page_tree_is_sound(*document) && document->root_id()) {
    const auto catalog = document->get_object(document->root_id()->number);
    if (catalog->as_dictionary() != nullptr) __builtin_trap();  // a catalog to hang a tree on got none
  }
  if (pagetree::flatten_page_tree(*document).size() != pages) __builtin_trap();

  cos::SaveOptions options;
  options.object_streams = size > 0 && (data[size - 1] & 1) != 0;
  auto rewritten = cos::save_document(*document, options);
  if (!rewritten) return 0;
  // A root that is no catalog is found again only by a scan of the rewrite, which may well read
  // another document; its page count says nothing.
  const auto root = document->root_id();
  const auto* catalog = root ? document->get_object(root->number)->as_dictionary() : nullptr;
  if (catalog == nullptr || catalog->get_name("Type") != std::optional<std::string_view>("Catalog")) return 0;
  if (const auto back = pages_read_back(*rewritten); back && *back != pages) __builtin_trap();
  if (shown == pages && rendered_pages(*rewritten) != pages) __builtin_trap();

  auto updated = cos::save(*document, options);
  if (!updated) return 0;
  if (const auto back = pages_read_back(*updated); back && *back != pages) __builtin_trap();
  return 0;
}
