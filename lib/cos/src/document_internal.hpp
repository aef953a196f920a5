#pragma once
// Pieces shared by the source files that load and read documents; not part of the interface.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"

namespace quirelet::cos::detail {

// Write access to a document's state for the steps that build it (loading, rebuilding the index,
// installing security handlers, snapshots); every other change goes through the document's own
// operations.
struct DocumentInternals {
  static CosDictionary& trailer(CosDocument& d) { return d.trailer_; }
  static std::string& version(CosDocument& d) { return d.version_; }
  static std::optional<std::uint32_t>& encrypt_number(CosDocument& d) { return d.encrypt_number_; }
  static std::optional<std::uint32_t>& new_encrypt_number(CosDocument& d) { return d.new_encrypt_number_; }
  static std::shared_ptr<const DocumentIdentity>& identity(CosDocument& d) { return d.identity_; }
  static std::shared_ptr<const XrefTable>& xref(CosDocument& d) { return d.xref_; }
  static std::shared_ptr<const std::vector<XrefSection>>& sections(CosDocument& d) { return d.sections_; }
  static std::shared_ptr<const std::vector<std::string>>& repair_notes(CosDocument& d) { return d.repair_notes_; }
  static ObjectCache& object_cache(const CosDocument& d) { return *d.object_cache_; }
  static ObjectStreamCache& object_stream_cache(const CosDocument& d) { return *d.object_stream_cache_; }
  static std::map<std::uint32_t, ObjectChange>& changes(CosDocument& d) { return d.changes_; }
  static std::uint64_t& header_offset(CosDocument& d) { return d.header_offset_; }
  static std::shared_ptr<const StandardSecurityHandler>& security(CosDocument& d) { return d.security_; }
  static std::shared_ptr<const StandardSecurityHandler>& new_security(CosDocument& d) { return d.new_security_; }
  static std::uint32_t& next_number(CosDocument& d) { return d.next_number_; }
  static bool& encryption_changed(CosDocument& d) { return d.encryption_changed_; }
};

// First occurrence of `needle` lying wholly inside `hay` at or after `from`.
[[nodiscard]] std::optional<std::size_t> find_bytes(std::span<const std::uint8_t> hay, std::string_view needle,
                                                    std::size_t from = 0) noexcept;

// The run of decimal digits `token` spells, or nothing for an empty token, any other byte, or a
// value past 64 bits.
[[nodiscard]] std::optional<std::uint64_t> parse_digits(std::span<const std::uint8_t> token) noexcept;

// True for the bytes after which the search for an object header may start a number.
[[nodiscard]] constexpr bool precedes_object_header(std::uint8_t b) noexcept {
  return b == 0x00 || b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D || b == 0x20;
}

[[nodiscard]] constexpr std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) noexcept {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// The decoded object streams that loading keeps with an open document for its page tree. Its
// readers follow references across the file (link destinations, outline targets) and meet a
// stream of a few kilobytes again and again: sixteen megabytes hold every stream of a
// thousand-page manual. A snapshot keeps fewer (snapshot.cpp).
inline constexpr std::size_t kMaxHeldStreams = 1024;
inline constexpr std::uint64_t kMaxHeldStreamBytes = 16ULL << 20;
// What one cached stream holds, its member header included.
[[nodiscard]] std::uint64_t held_stream_bytes(const ObjectStream& stream) noexcept;
[[nodiscard]] std::uint64_t held_stream_bytes(const ObjectStreamCache::Map& streams) noexcept;

[[nodiscard]] ObjectRef null_object();

// Whether `object` is a dictionary that a trailer's /Root may name.
[[nodiscard]] bool is_catalog(const CosObject& object);

// Replaces the index and the section list of `document` (both are shared, so never changed in
// place).
void install_index(CosDocument& document, XrefIndex index, std::vector<XrefSection> sections);

// Numbers, ascending, that the catalog refers to or that its page tree reaches, but that the
// index does not list at all (free entries are listed: their objects were deleted on purpose).
// The object streams the walk decodes stay in the document's cache while within the bounds
// above: they hold the page tree, which whatever opened the document reads next.
[[nodiscard]] std::vector<std::uint32_t> catalog_gaps(const CosDocument& document);

// Rebuilds the index by scanning `document.source` for object headers and sets the rebuilt
// trailer. Appends its own note to `notes`.
[[nodiscard]] std::expected<void, CosError> rebuild_by_scanning(CosDocument& document, std::vector<std::string>& notes);

}  // namespace quirelet::cos::detail
