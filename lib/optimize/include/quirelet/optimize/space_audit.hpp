#pragma once
// Where a document's bytes go: every indirect object gets at most one category by walking from
// where each kind of content starts, each categorised object is measured by serialising it (one
// inside an object stream by its share of the stream's stored data, so no byte counts twice), and
// everything else (headers, cross-reference data, pages, the catalog...) is document overhead.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"

namespace quirelet::optimize {

enum class SpaceCategory : std::uint8_t {
  Images,
  ContentStreams,
  Fonts,
  XObjectForms,
  StructureInfo,
  Bookmarks,
  Thumbnails,
  Comments,
  Forms,
  NamedDestinations,
  ColorSpaces,
  Shadings,
  Patterns,
  ExtendedGraphicsStates,
  EmbeddedFiles,
  DocumentOverhead,
};
inline constexpr std::size_t kSpaceCategoryCount = 16;

// "Images", "Content Streams", ... "Document Overhead".
[[nodiscard]] std::string_view space_category_label(SpaceCategory category) noexcept;

struct SpaceAuditRow {
  std::uint64_t bytes = 0;
  double percent = 0;
  SpaceCategory category = SpaceCategory::DocumentOverhead;
};

// Exactly 16 rows in category order; their bytes sum to max(file size, measured bytes), or 1
// when both are 0. Never fails and never changes the document.
[[nodiscard]] std::vector<SpaceAuditRow> audit_space(const cos::CosDocument& document, std::uint64_t file_size);

}  // namespace quirelet::optimize
