/*
 * Opens other files so that their contents can be carried into a document. A page source is
 * loaded, checked against its security settings, and then has its page tree compared with what the
 * renderer shows; the first failing step decides the error. Stamp pictures take a separate route
 * that looks at the bytes, not the file name, to choose between importing a PDF page and embedding
 * an image.
 */
#include "source_documents.hpp"

#include <algorithm>
#include <span>
#include <string_view>

#include "permission_bits.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/create/image_pages.hpp"
#include "quirelet/organize/page_form.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "shown_pages.hpp"

namespace quirelet::engine {
namespace {

using namespace permission_bits;

// 2^30, the same value as the 0x40000000 passed for stamp files in place_stamp_source.
constexpr std::uint64_t kDecodeLimit = 1ULL << 30;

// Whether "%PDF-" starts within the first 1024 bytes, as the object layer's header search reads.
bool looks_like_pdf(std::span<const std::uint8_t> bytes) {
  constexpr std::string_view kHeader = "%PDF-";
  // Keeps the subtraction below from wrapping around on inputs shorter than the header. With 12
  // bytes the last start tried is 12 - 5 = 7.
  if (bytes.size() < kHeader.size()) return false;
  const std::size_t last = std::min<std::size_t>(bytes.size(), 1024) - kHeader.size();
  for (std::size_t at = 0; at <= last; ++at) {
    if (std::equal(kHeader.begin(), kHeader.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at))) return true;
  }
  return false;
}

}  // namespace

bool attachments_locked(const cos::CosDocument& document) {
  const auto& security = document.security();
  return security && security->embedded_files_locked;
}

// A document without security settings, or one not opened as user, passes at once. Otherwise
// either permission bit is enough; the signed permission value is made unsigned before it is
// masked.
bool allows_page_copying(const cos::CosDocument& document) {
  const auto& security = document.security();
  return !security || !security->opened_as_user ||
         (static_cast<std::uint32_t>(security->dict.p) & (kModify | kAssemble)) != 0;
}

std::expected<cos::CosDocument, SourceOpenError> load_source_document(const base::SharedBytes& bytes,
                                                                      const std::optional<std::string>& password) {
  auto loaded = cos::load_document(bytes, base::optional_byte_view(password), kDecodeLimit);
  if (!loaded) {
    // The two password failures keep their own kinds so that a caller can tell them from a damaged
    // file; everything else is reduced to its description.
    switch (loaded.error().kind) {
      case cos::CosErrorKind::PasswordRequired: return std::unexpected(SourceOpenError::PasswordProtected{});
      case cos::CosErrorKind::WrongPassword: return std::unexpected(SourceOpenError::WrongPassword{});
      default: return std::unexpected(SourceOpenError::Other{loaded.error().describe()});
    }
  }
  // This comes before the permission check, so a document that fails both is reported as
  // PasswordProtected. Both run before the renderer is asked for its pages, which spares that work
  // for a refused file.
  if (attachments_locked(*loaded)) return std::unexpected(SourceOpenError::PasswordProtected{});
  if (!allows_page_copying(*loaded)) return std::unexpected(SourceOpenError::CopyingNotAllowed{});
  // Pages are taken through the tree; a file whose tree the object layer reads otherwise than
  // the renderer would give other pages than the file shows, or none at all.
  const std::uint64_t shown = rendered_pages(bytes, password);
  if (auto taken = take_shown_pages(*loaded, shown, SignedTree::Repaired); !taken)
    return std::unexpected(SourceOpenError::Other{taken.error()});
  // Without this a document with no reachable pages would be returned as a usable source.
  if (pagetree::flatten_page_tree(*loaded).empty()) {
    return std::unexpected(SourceOpenError::Other{"none of its pages can be found"});
  }
  // The dereferenced result is an lvalue, so the explicit move is what avoids copying the
  // document.
  return std::move(*loaded);
}

std::expected<cos::CosDocument, EngineError> open_source_document(const std::string& file_name,
                                                                  const base::SharedBytes& bytes,
                                                                  const std::optional<std::string>& password) {
  auto loaded = load_source_document(bytes, password);
  if (!loaded) return std::unexpected(EngineError::could_not_use(file_name, loaded.error()));
  return std::move(*loaded);
}

// The chosen picture stored in the document: a page of a PDF file becomes a form XObject, an
// image file an image XObject.
std::expected<PlacedPicture, EngineError> place_stamp_source(cos::CosDocument& document, const StampSource& source) {
  if (!looks_like_pdf(source.bytes.span())) {
    auto image = create::add_image_file_xobject(document, source.file_name, source.bytes.span());
    if (!image) return std::unexpected(EngineError::CouldNotUse{image.error().describe()});
    return PlacedPicture{image->id, image->width, image->height, true};
  }
  // No password is passed on, so a stamp file that cannot be loaded without one ends as
  // CouldNotUse with the file name in front.
  auto loaded = cos::load_document(source.bytes, std::nullopt, 0x40000000);
  if (!loaded) return std::unexpected(EngineError::CouldNotUse{source.file_name + ": " + loaded.error().describe()});
  auto form = organize::import_page_as_form(document, *loaded, source.page);
  if (!form) return std::unexpected(EngineError::Organize{form.error()});
  return PlacedPicture{form->id, form->width, form->height, false};
}

}  // namespace quirelet::engine
