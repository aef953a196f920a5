#pragma once
// A PDF file opened by the renderer: its pages and the shared state every page, dictionary and
// parse context of it reads through. One document serves all render workers of the file.
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-syntax/open_error.hpp"
#include "quirelet/pdf-syntax/page.hpp"
#include "quirelet/pdf-syntax/version.hpp"
#include "quirelet/pdf-syntax/xref.hpp"

namespace quirelet::pdf_syntax {

class SyntaxDocument {
 public:
  // Opens `file` with `password` (empty when none was given): the header version, then the
  // cross-reference data by startxref, falling back to a scan of the whole file when that road
  // is Invalid (an encryption error ends the open at once), then the page list. Invalid when
  // neither road opens the file or no page can be found.
  [[nodiscard]] static std::expected<SyntaxDocument, SyntaxOpenError> open(base::SharedBytes file,
                                                                           std::span<const std::uint8_t> password);

  // Opens `file` like open, to draw the page at `index` (from 0): when the page tree's counts
  // lead straight to that page, it is the only page listed and no other page is read (see
  // find_counted_page); otherwise, and when the map had to be repaired on that road, the result
  // is open's.
  [[nodiscard]] static std::expected<SyntaxDocument, SyntaxOpenError> open_page(base::SharedBytes file,
                                                                                std::span<const std::uint8_t> password,
                                                                                std::uint64_t index);

  // Every page; of a document opened at one page, that page alone (see is_partial).
  [[nodiscard]] const std::vector<SyntaxPage>& pages() const noexcept { return pages_; }
  // Whether only the page open_page was asked for is listed.
  [[nodiscard]] bool is_partial() const noexcept { return partial_; }
  // The page at `index` (from 0); null past the end of the list, and for any other page than
  // the listed one of a partial document.
  [[nodiscard]] const SyntaxPage* page_at(std::uint64_t index) const noexcept {
    if (index < first_index_ || index - first_index_ >= pages_.size()) return nullptr;
    return &pages_[static_cast<std::size_t>(index - first_index_)];
  }
  // Never null for an opened document. Everything read from the document points at this state
  // without owning it: the document must outlive its pages, dictionaries and contexts.
  [[nodiscard]] const SyntaxXref* xref() const noexcept { return xref_.get(); }
  [[nodiscard]] const base::SharedBytes& file() const noexcept { return file_; }
  // 1.0 when the file has no recognisable "%PDF-" header.
  [[nodiscard]] SyntaxPdfVersion header_version() const noexcept { return header_version_; }
  // A new parse context bound to this document, for reading objects by id.
  [[nodiscard]] SyntaxContext context() const { return SyntaxContext::bound(*xref_); }

 private:
  SyntaxDocument() = default;
  // The header version and the cross-reference data, without pages.
  [[nodiscard]] static std::expected<SyntaxDocument, SyntaxOpenError> open_xref(base::SharedBytes file,
                                                                                std::span<const std::uint8_t> password);

  // Declared before the pages so that the pages, which point into it, go first.
  std::shared_ptr<const SyntaxXref> xref_;
  base::SharedBytes file_;
  SyntaxPdfVersion header_version_ = SyntaxPdfVersion::V1_0;
  std::vector<SyntaxPage> pages_;
  std::uint64_t first_index_ = 0;
  bool partial_ = false;
};

// The pages of an opened document: the page tree walked from the catalog's /Pages; when that
// root does not resolve or the walk fails, every dictionary of the map with /Contents that is
// typed /Page or not typed at all (no /Type, no /Subtype), in file order. Nothing when that
// search finds no page either.
[[nodiscard]] std::optional<std::vector<SyntaxPage>> build_page_list(const SyntaxXref& xref);

}  // namespace quirelet::pdf_syntax
