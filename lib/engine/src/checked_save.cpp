/*
 * Saves a copy of a document and proves the result before handing it over. The page count taken
 * from the copy before writing is the yardstick: the bytes are loaded again and must give the same
 * count to the object layer and, unless the page tree was kept as signed, to the renderer. The
 * caller's document is never changed, since repairs are made on the clone.
 */
#include "checked_save.hpp"

#include "quirelet/base/byte_views.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/pagetree/page_tree_repair.hpp"
#include "shown_pages.hpp"

namespace quirelet::engine {
namespace {

// The decode limit handed to the loader when the written bytes are read back: 2^30, or
// 1,073,741,824.
constexpr std::uint64_t kDecodeLimit = 1ULL << 30;

EngineError not_written(const std::string& why) {
  return EngineError::WriteFailed{why + "; nothing was written"};
}

}  // namespace

// A document built in memory has no source bytes, so it never counts as unchanged even when its
// change list is empty.
bool unchanged_since_loading(const cos::CosDocument& document) {
  return document.changes().empty() && !document.encryption_changed() && !document.content_sanitized() &&
         !document.source().empty();
}

std::expected<base::SharedBytes, EngineError> checked_save(const cos::CosDocument& document,
                                                           const cos::SaveOptions& options, SaveWay way,
                                                           const std::optional<std::string>& password) {
  cos::CosDocument work = document.clone();
  // Decided before the page tree is touched, because a repair alters the copy this question is
  // asked about. A full save is never an update, so there even a signed document gets its tree
  // repaired.
  const bool update = way == SaveWay::AsTheObjectLayerChooses && cos::saves_incrementally(work);
  // Pages changed in an update to a signed file count as changes to what was signed.
  const bool keep_tree = update && document_is_signed(work);
  const std::size_t pages = keep_tree ? pagetree::flatten_page_tree(work).size() : pagetree::make_page_tree_sound(work);
  // No pages is fine for a document without source bytes. With a source, the renderer is asked
  // too, so that pages it can show are not lost by writing a file without them.
  if (pages == 0 && !work.source().empty()) {
    if (const std::uint64_t shown = rendered_pages(work.source(), password); shown > 0) {
      return std::unexpected(
          not_written("the file shows " + pages_text(shown) + " but none of them can be found among its objects"));
    }
  }
  auto saved = way == SaveWay::Full ? cos::save_document(work, options) : cos::save(work, options);
  if (!saved) return std::unexpected(EngineError::WriteFailed{saved.error().describe()});
  base::SharedBytes bytes(std::move(*saved));

  // Loaded with the same password the caller gave, so bytes that this password does not open are
  // refused as well.
  auto reopened = cos::load_document(bytes, base::optional_byte_view(password), kDecodeLimit);
  if (!reopened) {
    return std::unexpected(not_written("the written file does not load again (" + reopened.error().describe() + ")"));
  }
  const std::size_t read_back = pagetree::flatten_page_tree(*reopened).size();
  if (read_back != pages) {
    return std::unexpected(
        not_written("the written file reads back with " + pages_text(read_back) + " instead of " + pages_text(pages)));
  }
  // A tree kept for its signature was not repaired, so it is not held to this test.
  if (!keep_tree && !pagetree::page_tree_is_sound(*reopened)) {
    return std::unexpected(not_written("the written file's page tree is not sound"));
  }
  // What the written file will show is what was saved: the renderer reads it by the rules the
  // object layer walked it with, so only a fault on either side can tell them apart.
  if (const std::uint64_t shown = keep_tree ? pages : rendered_pages(bytes, password); shown != pages) {
    return std::unexpected(
        not_written("the written file shows " + pages_text(shown) + " instead of " + pages_text(pages)));
  }
  return bytes;
}

}  // namespace quirelet::engine
