#include "quirelet/pdf-syntax/document.hpp"

#include <algorithm>
#include <limits>
#include <tuple>

#include "quirelet/pdf-syntax/object.hpp"
#include "quirelet/pdf-syntax/page_tree.hpp"
#include "quirelet/pdf-syntax/xref_load.hpp"

namespace quirelet::pdf_syntax {

namespace {

// Where an object's bytes lie in the file: its own offset, or its object stream's offset and
// its index there. An object stream without a file offset of its own sorts last.
struct FilePosition {
  std::uint64_t offset;
  std::uint64_t index;
  friend auto operator<=>(const FilePosition&, const FilePosition&) = default;
};

std::vector<SyntaxObjectId> ids_in_file_order(const SyntaxXrefMap& map) {
  const auto entries = map.entries();
  SyntaxXrefTable by_id(entries.begin(), entries.end());
  std::vector<std::pair<FilePosition, SyntaxObjectId>> positioned;
  positioned.reserve(entries.size());
  for (const auto& [id, entry] : entries) {
    FilePosition position{std::numeric_limits<std::uint64_t>::max(), 0};
    if (entry.is_in_file()) {
      position.offset = entry.offset();
    } else {
      position.index = entry.index();
      const auto container = by_id.find(SyntaxObjectId::from_unsigned(entry.stream(), 0));
      if (container != by_id.end() && container->second.is_in_file()) position.offset = container->second.offset();
    }
    positioned.emplace_back(position, id);
  }
  // Equal positions (objects whose stream has no offset) are ordered by id, so the page list
  // does not depend on the map's iteration order.
  std::ranges::sort(positioned);
  std::vector<SyntaxObjectId> ids;
  ids.reserve(positioned.size());
  for (const auto& item : positioned) ids.push_back(item.second);
  return ids;
}

// Whether a dictionary met in the scan of the whole file may be a page: one with content that
// says it is a page or does not say what it is. Annotations, signature values and the other
// objects with a /Contents entry of their own tell their kind by /Type or /Subtype.
bool is_scanned_page(const SyntaxDict& dict) {
  if (!dict.contains_key("Contents") || dict.contains_key("Subtype")) return false;
  const std::optional<SyntaxName> type = dict.get_name("Type");
  return !type || *type == std::string_view("Page");
}

}  // namespace

std::optional<std::vector<SyntaxPage>> build_page_list(const SyntaxXref& xref) {
  const SyntaxContext context = SyntaxContext::bound(xref);
  if (const auto root = context.resolve_dict(xref.pages_id)) {
    std::vector<SyntaxPage> pages;
    PageTreeVisited visited;
    visited.limit = page_tree_entry_limit(xref.file().size());
    if (walk_page_tree(*root, pages, PageAttributes{}, SyntaxResources(std::nullopt, std::nullopt, context), visited,
                       0) &&
        !visited.exhausted) {
      return pages;
    }
  }
  // The tree cannot be read, or lists more pages than any file holds: take every dictionary that may be a page as
  // one, in file order.
  std::vector<SyntaxPage> pages;
  for (const SyntaxObjectId id : ids_in_file_order(*xref.map)) {
    const auto object = context.resolve_object(id);
    const SyntaxDict* dict = object ? object->as_dict() : nullptr;
    if (dict == nullptr || !is_scanned_page(*dict)) continue;
    auto page = SyntaxPage::build(*dict, PageAttributes{}, SyntaxResources(std::nullopt, std::nullopt, context),
                                  ContentsRequirement::Required);
    if (page) pages.push_back(std::move(*page));
  }
  if (pages.empty()) return std::nullopt;
  return pages;
}

std::expected<SyntaxDocument, SyntaxOpenError> SyntaxDocument::open_xref(base::SharedBytes file,
                                                                         std::span<const std::uint8_t> password) {
  SyntaxDocument document;
  document.header_version_ = read_pdf_header_version(file.span()).value_or(SyntaxPdfVersion::V1_0);
  auto opened = find_startxref(file, password);
  if (!opened) {
    if (opened.error() != SyntaxOpenError::Invalid) return std::unexpected(opened.error());
    auto rebuilt = open_with_rebuilt_xref(file, password);
    if (!rebuilt) return std::unexpected(SyntaxOpenError::Invalid);
    opened = std::move(*rebuilt);
  }
  document.xref_ = std::move(*opened);
  document.file_ = std::move(file);
  return document;
}

std::expected<SyntaxDocument, SyntaxOpenError> SyntaxDocument::open(base::SharedBytes file,
                                                                    std::span<const std::uint8_t> password) {
  auto document = open_xref(std::move(file), password);
  if (!document) return document;
  auto pages = build_page_list(*document->xref_);
  if (!pages) return std::unexpected(SyntaxOpenError::Invalid);
  document->pages_ = std::move(*pages);
  return document;
}

std::expected<SyntaxDocument, SyntaxOpenError> SyntaxDocument::open_page(base::SharedBytes file,
                                                                         std::span<const std::uint8_t> password,
                                                                         std::uint64_t index) {
  auto document = open_xref(file, password);
  if (!document) return document;
  // A broken entry met on the way down repairs the map, after which the same ids may name other
  // objects: what the counted road read before and after the repair is no page open would list,
  // and a walk of the repaired map is not the walk open makes. Such a file is opened afresh.
  const bool repaired_before = document->xref_->map->repaired();
  const SyntaxContext context = SyntaxContext::bound(*document->xref_);
  if (const auto root = context.resolve_dict(document->xref_->pages_id)) {
    auto page = find_counted_page(*root, index, SyntaxResources(std::nullopt, std::nullopt, context));
    if (document->xref_->map->repaired() != repaired_before) return open(std::move(file), password);
    if (page) {
      document->pages_.push_back(std::move(*page));
      document->first_index_ = index;
      document->partial_ = true;
      return document;
    }
  }
  auto pages = build_page_list(*document->xref_);
  if (!pages) return std::unexpected(SyntaxOpenError::Invalid);
  document->pages_ = std::move(*pages);
  return document;
}

}  // namespace quirelet::pdf_syntax
