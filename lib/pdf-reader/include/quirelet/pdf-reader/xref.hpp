#pragma once
// The tolerant reader's cross-reference table. Free objects are never stored as entries; the
// numbers a section marks free are kept apart, so that older sections cannot bring them back.
#include <cstdint>
#include <map>
#include <set>
#include <variant>

namespace quirelet::pdf_reader {

struct XrefNormal {
  std::uint32_t offset = 0;
  std::uint16_t generation = 0;
  friend bool operator==(const XrefNormal&, const XrefNormal&) = default;
};
struct XrefCompressed {
  std::uint32_t container = 0;
  std::uint16_t index = 0;
  friend bool operator==(const XrefCompressed&, const XrefCompressed&) = default;
};
using TolerantXrefEntry = std::variant<XrefNormal, XrefCompressed>;
using TolerantXrefNormal = XrefNormal;
using TolerantXrefCompressed = XrefCompressed;

enum class TolerantXrefKind : std::uint8_t { Table, Stream };

struct TolerantXref {
  std::map<std::uint32_t, TolerantXrefEntry> entries;
  // Numbers this section, or a newer one merged with it, marks free and lists no entry for.
  std::set<std::uint32_t> freed;
  std::uint32_t size = 0;
  TolerantXrefKind kind = TolerantXrefKind::Table;

  // Stores the entry, replacing one under the same number, and raises size to number + 1
  // (saturating) when that is larger.
  void insert(std::uint32_t number, TolerantXrefEntry entry);
  // Records that this section marks the number free.
  void free(std::uint32_t number);
  // Adds the entries of an older section whose numbers are neither present nor freed here, and
  // takes over its freed numbers; size stays.
  void merge_older(const TolerantXref& older);
  void merge_older(const std::map<std::uint32_t, TolerantXrefEntry>& older_entries);
  // Adds the entries of a hybrid file's cross-reference stream where this table has none, also
  // where it marks them free for readers that know no streams; size stays.
  void merge_hybrid(const TolerantXref& stream);
};

}  // namespace quirelet::pdf_reader
