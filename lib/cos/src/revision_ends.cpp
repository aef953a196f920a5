// Where each revision of a file ends, for signature checks and incremental updates.
#include <algorithm>

#include "document_internal.hpp"
#include "quirelet/cos/document.hpp"

namespace quirelet::cos {

std::vector<std::uint64_t> CosDocument::revision_ends() const {
  const std::span<const std::uint8_t> file = source_.span();
  std::vector<std::uint64_t> ends;
  for (const XrefSection& section : *sections_) {
    const std::uint64_t start =
        std::min<std::uint64_t>(detail::saturating_add(header_offset_, section.offset), file.size());
    const auto marker = detail::find_bytes(file, "%%EOF", static_cast<std::size_t>(start));
    if (!marker) continue;
    std::size_t end = *marker + 5;
    // Up to two line-end bytes belong to the revision they close.
    for (int i = 0; i < 2 && end < file.size() && (file[end] == '\n' || file[end] == '\r'); ++i) ++end;
    if (ends.empty() || end > ends.back()) ends.push_back(end);
  }
  return ends;
}

}  // namespace quirelet::cos
