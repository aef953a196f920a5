/*
 * Exports images in two ways: one image picked by its position in a page's image list, taken from
 * the session's document, or the images of a set of pages, taken from a document loaded afresh
 * from bytes. Failures come back as plain texts rather than engine errors.
 */
#include "quirelet/engine/image_files.hpp"

#include "quirelet/base/byte_views.hpp"
#include "quirelet/edit/page_images.hpp"
#include "quirelet/engine/engine.hpp"

namespace quirelet::engine {
namespace {

constexpr std::uint64_t kDecodeLimit = std::uint64_t{1} << 30;

}  // namespace

create::ImageExportResult export_page_image(const DocumentSession& session, std::uint64_t page_index,
                                            std::uint64_t image_index) {
  if (!session.document) return std::unexpected("the document can't be read");
  const auto placements = edit::list_page_images(*session.document, page_index);
  // A page whose images can't be listed and an index past the end give the same message. With
  // three images, indexes 0 to 2 pass.
  if (!placements || image_index >= placements->size()) {
    return std::unexpected(missing_page_image_error(page_index, image_index).describe());
  }
  const edit::ImagePlacement& placement = (*placements)[image_index];
  // Tested before the object id, so that grouped artwork gets its own explanation and never
  // reaches the image extraction.
  if (placement.kind == edit::PlacementKind::Form) {
    return std::unexpected("grouped Form artwork is not a bitmap; Save Image As is only available for raster images");
  }
  if (!placement.object_id) return std::unexpected("the image has no object");
  return create::extract_image_object(*session.document, *placement.object_id);
}

// Needs no session: the document is loaded here from the bytes and password and dropped on return.
std::expected<create::PageImages, std::string> export_page_images(const base::SharedBytes& bytes,
                                                                  const std::optional<std::string>& password,
                                                                  std::span<const std::uint64_t> pages,
                                                                  std::uint32_t min_side) {
  const auto loaded = cos::load_document(bytes, base::optional_byte_view(password), kDecodeLimit);
  if (!loaded) return std::unexpected(loaded.error().describe());
  return create::export_page_images(*loaded, pages, min_side);
}

// Reads the session's render source and not its document, so unlike export_page_image it doesn't
// need the document to be present.
std::expected<create::PageImages, std::string> export_document_images(const DocumentSession& session,
                                                                      std::span<const std::uint64_t> pages,
                                                                      std::uint32_t min_side) {
  return export_page_images(session.render_source, session.reload_password, pages, min_side);
}

}  // namespace quirelet::engine
