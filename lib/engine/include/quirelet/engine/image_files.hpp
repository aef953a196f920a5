#pragma once
// Image objects of an open document saved as files: one placed image of a page ("Save Image
// As"), or every image the chosen pages use. JPEG images come out as stored, the others as PNG.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/create/image_export.hpp"

namespace quirelet::engine {

struct DocumentSession;

// The image at `image_index` of the page's placed images (the image editor's numbering); a
// grouped form, an image written inside the resources and an image the exporter refuses fail
// with a sentence saying why.
[[nodiscard]] create::ImageExportResult export_page_image(const DocumentSession& session, std::uint64_t page_index,
                                                          std::uint64_t image_index);

// Every image of `pages` of the file `bytes`, loaded afresh with `password` (none: without one),
// once each; indices past the last page are skipped. A load failure, a wrong or missing password
// among them, is the object layer's message.
[[nodiscard]] std::expected<create::PageImages, std::string> export_page_images(
    const base::SharedBytes& bytes, const std::optional<std::string>& password, std::span<const std::uint64_t> pages,
    std::uint32_t min_side);

// Loads the document afresh from what its pages currently draw (unsaved edits included) and
// exports every image of `pages` once; a load failure is its message.
[[nodiscard]] std::expected<create::PageImages, std::string> export_document_images(
    const DocumentSession& session, std::span<const std::uint64_t> pages, std::uint32_t min_side);

}  // namespace quirelet::engine
