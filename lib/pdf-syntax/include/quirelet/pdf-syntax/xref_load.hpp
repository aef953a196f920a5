#pragma once
// The two roads from file bytes to an opened document's shared state: following startxref
// through the cross-reference sections, or rebuilding the map by scanning the whole file.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <unordered_set>
#include <variant>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-syntax/context.hpp"
#include "quirelet/pdf-syntax/open_error.hpp"
#include "quirelet/pdf-syntax/reader.hpp"
#include "quirelet/pdf-syntax/xref.hpp"

namespace quirelet::pdf_syntax {

// A chain of more sections than this (through /Prev and /XRefStm) fails the load.
inline constexpr std::size_t kMaxXrefSections = 256;

// The bytes of a trailer dictionary, "<<" to ">>", inside the file.
struct TrailerDictionary {
  std::span<const std::uint8_t> bytes;
};
// What the open reads in place of a trailer: a trailer dictionary, or, when a scan found no
// usable trailer, the id of a catalog (then there is no /Encrypt, /Info or /ID).
using TrailerSource = std::variant<TrailerDictionary, SyntaxObjectId>;

struct RebuiltXref {
  SyntaxXrefTable table;
  std::optional<TrailerSource> trailer;  // none when neither a trailer nor a catalog was found
};

// Whether a scan may open a temporary document to rescan an encrypted file with decryption.
enum class ScanLevel : std::uint8_t { TopLevel, Rescan };

// The normal road: the last "startxref", the sections it leads to, then `open_pdf_trailer`
// with the newest trailer. Invalid when startxref or any section of the chain cannot be read;
// otherwise whatever the open gives, decryption errors included.
[[nodiscard]] std::expected<std::shared_ptr<SyntaxXref>, SyntaxOpenError> find_startxref(
    const base::SharedBytes& file, std::span<const std::uint8_t> password);

// Reads the section at `offset` (a table or a cross-reference stream) and, first, the sections
// it chains to, inserting into `table` so that newer entries replace older ones and a number a
// newer section marks free loses what older ones listed for it. Gives the
// section's trailer dictionary bytes (for a stream: its own dictionary), or nothing when this
// section or any it chains to fails, an offset repeats, or more than 256 are visited.
[[nodiscard]] std::optional<std::span<const std::uint8_t>> read_xref_stream(std::span<const std::uint8_t> file,
                                                                            std::uint64_t offset,
                                                                            SyntaxXrefTable& table,
                                                                            std::set<std::uint64_t>& visited_offsets);

// Reads `count` entries of a cross-reference stream from `reader` (field widths w0, w1, w2 of
// 0 to 4 or 8 bytes), numbering them from `first`; the numbers of free entries go to `freed`
// when given. False on a bad width, a bad type, a field past the end of the data or an 8-byte
// field above 32 bits.
[[nodiscard]] bool read_xref_stream_subsection(SyntaxReader& reader, std::uint32_t first, std::uint32_t count,
                                               std::uint8_t w0, std::uint8_t w1, std::uint8_t w2,
                                               SyntaxXrefTable& table,
                                               std::unordered_set<std::uint32_t>* freed = nullptr);

// The repair road: scans the whole file for object headers, object streams and trailer
// dictionaries and chooses a trailer. Never fails as a whole. `context` is detached for the
// first scan; a top-level scan of an encrypted file rescans with a context bound to a
// temporary document so that object streams are decrypted before their index is read.
[[nodiscard]] RebuiltXref rebuild_xref_by_scan(const base::SharedBytes& file, const SyntaxContext& context,
                                               ScanLevel level, std::span<const std::uint8_t> password);

// Opens from a rebuilt map, marked repaired; nothing when the scan found no trailer source or
// the open failed for any reason.
[[nodiscard]] std::optional<std::shared_ptr<SyntaxXref>> open_with_rebuilt_xref(const base::SharedBytes& file,
                                                                                std::span<const std::uint8_t> password);

// Builds the shared state from a map and a trailer: caches, decryption, catalog, page-tree
// root, information. `repaired` is true when the map came from a scan (it is then never
// rebuilt). Invalid when the trailer is no dictionary or has no usable /Root or /Pages; the
// encryption codes when the security setup refuses.
[[nodiscard]] std::expected<std::shared_ptr<SyntaxXref>, SyntaxOpenError> open_pdf_trailer(
    const base::SharedBytes& file, SyntaxXrefTable table, const TrailerSource& trailer, bool repaired,
    std::span<const std::uint8_t> password);

}  // namespace quirelet::pdf_syntax
