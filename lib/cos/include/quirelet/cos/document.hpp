#pragma once
// A PDF file read into objects: the cross-reference index (followed from startxref, or rebuilt
// by scanning a damaged file), lazily loaded objects in caches that many threads share, and the
// change map that records every edit until the next save.
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quirelet/cos/error.hpp"
#include "quirelet/cos/locked_cache.hpp"
#include "quirelet/cos/object.hpp"
#include "quirelet/cos/xref_entry.hpp"
#include "quirelet/crypt/security_handler.hpp"

namespace quirelet::cos {

using crypt::StandardSecurityHandler;

// Largest decoded size of one stream that any document accepts.
inline constexpr std::uint64_t kMaxDocumentDecodeLimit = 1ULL << 30;

// The cross-reference index: object number to where the object lives.
using XrefIndex = std::map<std::uint32_t, XrefEntry>;

// The index with a table by object number beside it: every load looks its object up, and a
// tree of ninety thousand entries costs a cache miss per level. Numbers too sparse for a table
// (a hostile file's object 4,000,000,000) are searched in the tree.
class XrefTable {
 public:
  explicit XrefTable(XrefIndex entries);
  XrefTable(const XrefTable&) = delete;
  XrefTable& operator=(const XrefTable&) = delete;

  [[nodiscard]] const XrefIndex& entries() const noexcept { return entries_; }
  [[nodiscard]] const XrefEntry* find(std::uint32_t number) const noexcept;

 private:
  XrefIndex entries_;
  std::vector<const XrefEntry*> by_number_;  // points into entries_; empty when too sparse
};

// One cross-reference section that was read: its offset as `startxref` or /Prev named it (not
// corrected by a retry relative to the header) and whether it was a stream or a table.
// `skipped` counts the white space and comments between that offset and where the section
// really starts, so an update can point its /Prev at the section itself.
struct XrefSection {
  std::uint64_t offset = 0;
  bool is_stream = false;
  std::uint64_t skipped = 0;
  friend bool operator==(const XrefSection&, const XrefSection&) = default;
};

// What one cross-reference section holds besides its entries.
struct ParsedXrefSection {
  CosDictionary trailer;
  bool is_stream = false;
  // Where "xref" or the stream's object header starts, after any white space or comments.
  std::uint64_t start = 0;
};

// A token without content: copies of a document share it, a newly installed security handler
// replaces it, so holders can tell whether two documents still read the same encryption state.
struct DocumentIdentity {};

// One member of an object stream: its object number and where its value starts in the
// decoded data.
struct ObjectStreamMember {
  std::uint32_t number = 0;
  std::uint64_t offset = 0;
  friend bool operator==(const ObjectStreamMember&, const ObjectStreamMember&) = default;
};

// A decoded object stream, shared by every member read from it.
struct ObjectStream {
  std::vector<ObjectStreamMember> members;  // in header order
  SharedBytes data;                         // the decoded bytes
};
using ObjectStreamRef = std::shared_ptr<const ObjectStream>;

using ObjectCache = LockedCache<ObjectRef>;
using ObjectStreamCache = LockedCache<ObjectStreamRef>;

enum class ObjectChangeKind : std::uint16_t { Replaced, Deleted };

// One record of the change map. A Replaced record holds the new value (generation 0 for an
// added object, the old generation for a replaced one); a Deleted record holds the generation
// the number gets next (the old one + 1, staying at 65,535) and no object.
struct ObjectChange {
  ObjectChangeKind kind = ObjectChangeKind::Replaced;
  std::uint16_t generation = 0;
  ObjectRef object;

  [[nodiscard]] static ObjectChange replaced(std::uint16_t generation, ObjectRef object) {
    return {ObjectChangeKind::Replaced, generation, std::move(object)};
  }
  [[nodiscard]] static ObjectChange deleted(std::uint16_t next_generation) {
    return {ObjectChangeKind::Deleted, next_generation, nullptr};
  }
};

class DocumentSnapshot;
struct OriginalSnapshot;

// One loaded (or new) PDF file. Copying is cheap: the copy shares the file bytes, the index, the
// notes, the caches and the security handlers, and owns its trailer and change map (whose
// handles it shares). Reads (`load_object`, `get_object`, `resolve`) may run on many threads at
// once, also on copies; edits (the change map, `next_number`, the trailer) need exclusive access.
namespace detail {
struct DocumentInternals;
}

class CosDocument {
 public:
  // A record as after loading an empty file: empty trailer, index, sections, notes and caches,
  // no handlers, `next_number` 1. Not yet a valid document; `create` builds one.
  explicit CosDocument(SharedBytes source = {}, std::uint64_t decode_limit = kMaxDocumentDecodeLimit);

  // A new document: object 1 is an empty /Pages, object 2 the /Catalog, the trailer holds only
  // /Root 2 0 R, version "1.7", `next_number` 3.
  [[nodiscard]] static CosDocument create();

  // Object number `number`: from the change map, the object cache, the file or an object stream.
  // A free or unknown number gives Null. Failures are never cached. Safe on many threads.
  [[nodiscard]] std::expected<ObjectRef, CosError> load_object(std::uint32_t number) const;
  // As `load_object`, for a reader that keeps what it needs itself: a loaded object does not go
  // into the object cache (objects it reads on the way, and its object stream, still do).
  [[nodiscard]] std::expected<ObjectRef, CosError> load_object_uncached(std::uint32_t number) const;
  // As `load_object`, but a failure reads as a new, uncached handle to Null.
  [[nodiscard]] ObjectRef get_object(std::uint32_t number) const;
  // A Reference gives `get_object` of its number (the generation is not looked at); any other
  // value a new handle to a copy of it.
  [[nodiscard]] ObjectRef resolve(const CosObject& object) const;
  // The trailer's /Root when it is a reference.
  [[nodiscard]] std::optional<ObjectId> root_id() const;
  // The decoded object stream with this object number, cached.
  [[nodiscard]] std::expected<ObjectStreamRef, CosError> object_stream(std::uint32_t number) const;

  // The object as this document should store it: a stream pointing into part of a buffer other
  // than `source` gets a buffer of just its own bytes, so it does not keep a foreign file alive.
  [[nodiscard]] CosObject adopt_object(CosObject object) const;
  // Stores `object` (adopted) under `next_number` (generation 0), advances `next_number`, returns
  // the number.
  std::uint32_t add_object(CosObject object);
  // Records `object` (adopted) as the value of `id` with its generation, and keeps `next_number`
  // past it so that no later object takes its number.
  void set_object(ObjectId id, CosObject object);
  // Records `change` under `number` and returns the record it replaced, if any.
  std::optional<ObjectChange> insert_object_change(std::uint32_t number, ObjectChange change);
  // Records `object` (adopted) as the new value of `number`, keeping its generation.
  std::optional<ObjectChange> replace_object(std::uint32_t number, CosObject object);
  // Records `number` as deleted with the next generation. Deleting a deleted number changes
  // nothing.
  std::optional<ObjectChange> delete_object(std::uint32_t number);

  // Ascending numbers of every live object: index entries in use and Replaced changes, less
  // Deleted changes.
  [[nodiscard]] std::vector<std::uint32_t> object_numbers() const;
  // Ascending numbers in the change map, Replaced and Deleted alike.
  [[nodiscard]] std::vector<std::uint32_t> changed_numbers() const;
  // The generation to use for `number`: its change record's, else its index entry's (0 for a
  // compressed entry), else 0.
  [[nodiscard]] std::uint16_t generation_of(std::uint32_t number) const;
  // Where each revision of the file ends (after "%%EOF" and up to two line-end bytes),
  // ascending; empty without sections.
  [[nodiscard]] std::vector<std::uint64_t> revision_ends() const;

  // A copy sharing the caches.
  [[nodiscard]] CosDocument clone() const { return *this; }
  // A copy with caches of its own, trimmed as it is read.
  [[nodiscard]] DocumentSnapshot snapshot() const;
  // As snapshot(), starting with the object streams this document has decoded (shared: they
  // never change) while they are within the snapshot's bounds.
  [[nodiscard]] DocumentSnapshot snapshot_with_streams() const;
  // A snapshot of the document as loaded (change map emptied), with `numbers` handed back for
  // the caller to walk in order.
  [[nodiscard]] OriginalSnapshot original_snapshot(std::vector<std::uint32_t> numbers) const;

  // Installs two new, empty caches (used when a security handler changes how objects read).
  void reset_caches();
  // Appends one sentence to the repair notes (the list is replaced, never changed in place).
  void add_repair_note(std::string note);
  // Makes the next save unencrypted: deletes the /Encrypt object, drops /Encrypt from the
  // trailer and the pending handler. `security` stays, to decrypt what is still read from the
  // file. Defined with the other encryption operations.
  void remove_encryption();

  // The trailer of the newest cross-reference section without its section keys (/Prev,
  // /XRefStm, /Type, /W, /Index, /Filter, /DecodeParms, /Length), or the rebuilt trailer.
  [[nodiscard]] const CosDictionary& trailer() const { return trailer_; }
  // Sets or removes one trailer entry; the keys a save writes itself (/Size, /Prev, /XRefStm)
  // are the writer's to set and are overwritten on save.
  void set_trailer_entry(std::string key, CosObject value);
  std::optional<CosObject> remove_trailer_entry(std::string_view key);
  // From the header, "1.4" when there was none, "1.7" for a new document.
  [[nodiscard]] const std::string& version() const { return version_; }
  // The version the next save writes in its header.
  void set_version(std::string version) { version_ = std::move(version); }
  // The encryption dictionary of the loaded file when /Encrypt is a reference; never decrypted.
  [[nodiscard]] std::optional<std::uint32_t> encrypt_number() const { return encrypt_number_; }
  // The object holding a newly configured encryption dictionary; none after loading.
  [[nodiscard]] std::optional<std::uint32_t> new_encrypt_number() const { return new_encrypt_number_; }
  // The complete file, never copied; empty for a new document.
  [[nodiscard]] const SharedBytes& source() const { return source_; }
  // Replaced when a new security handler is installed; copies share it until then.
  [[nodiscard]] const std::shared_ptr<const DocumentIdentity>& identity() const { return identity_; }
  [[nodiscard]] const XrefIndex& xref() const { return xref_->entries(); }
  // The index entry of `number`, or null when the index does not list it.
  [[nodiscard]] const XrefEntry* xref_entry(std::uint32_t number) const noexcept { return xref_->find(number); }
  // Sections read, oldest first; empty after a rebuild and for a new document.
  [[nodiscard]] const std::vector<XrefSection>& sections() const { return *sections_; }
  // One sentence per repair made while loading, in order.
  [[nodiscard]] const std::vector<std::string>& repair_notes() const { return *repair_notes_; }
  // Largest decoded size of one stream, at most 1 GiB.
  [[nodiscard]] std::uint64_t decode_limit() const { return decode_limit_; }
  // Every edit since loading (or the last save that kept this record), by object number.
  [[nodiscard]] const std::map<std::uint32_t, ObjectChange>& changes() const { return changes_; }
  // Where "%PDF-" starts; 0 when the header is missing.
  [[nodiscard]] std::uint64_t header_offset() const { return header_offset_; }
  // Decrypts what is read.
  [[nodiscard]] const std::shared_ptr<const StandardSecurityHandler>& security() const { return security_; }
  // Encrypts what is written once new encryption is configured; none after loading.
  [[nodiscard]] const std::shared_ptr<const StandardSecurityHandler>& new_security() const { return new_security_; }
  // The number `add_object` gives next.
  [[nodiscard]] std::uint32_t next_number() const { return next_number_; }
  // The next save rewrites the whole file with `new_security` and `new_encrypt_number`.
  [[nodiscard]] bool encryption_changed() const { return encryption_changed_; }
  // The next save rewrites the whole file (set by redaction and hidden-information removal).
  [[nodiscard]] bool content_sanitized() const { return content_sanitized_; }
  // Content was removed on purpose: an incremental update would leave it readable in the
  // earlier revision, so the next save rewrites the whole file.
  void mark_content_sanitized() { content_sanitized_ = true; }
  // Pages or content were taken out since loading (set by the edits that remove something). An
  // update saved in place may keep them in the earlier revision; a copy saved elsewhere should not.
  [[nodiscard]] bool content_removed() const { return content_removed_; }
  void mark_content_removed() { content_removed_ = true; }

 private:
  // Loading, rebuilding, encrypting and saving set what the operations above keep guarded.
  friend struct detail::DocumentInternals;

  CosDictionary trailer_;
  std::string version_;
  std::optional<std::uint32_t> encrypt_number_;
  std::optional<std::uint32_t> new_encrypt_number_;
  SharedBytes source_;
  std::shared_ptr<const DocumentIdentity> identity_;
  // Replaced as a whole, never changed in place, so copies can share them.
  std::shared_ptr<const XrefTable> xref_;
  std::shared_ptr<const std::vector<XrefSection>> sections_;
  std::shared_ptr<const std::vector<std::string>> repair_notes_;
  std::shared_ptr<ObjectCache> object_cache_;
  std::shared_ptr<ObjectStreamCache> object_stream_cache_;
  std::uint64_t decode_limit_ = kMaxDocumentDecodeLimit;
  std::map<std::uint32_t, ObjectChange> changes_;
  std::uint64_t header_offset_ = 0;
  std::shared_ptr<const StandardSecurityHandler> security_;
  std::shared_ptr<const StandardSecurityHandler> new_security_;
  std::uint32_t next_number_ = 1;
  bool encryption_changed_ = false;
  bool content_sanitized_ = false;
  bool content_removed_ = false;
};

// A copy of a document whose caches stay bounded (about 128 objects or 8 MiB of them, 128 object
// streams or 8 MiB of them) while a whole document is read, for saving and signature checks.
class DocumentSnapshot {
 public:
  explicit DocumentSnapshot(CosDocument document) : document(std::move(document)) {}

  // As `CosDocument::load_object`, then trims the snapshot's caches.
  [[nodiscard]] std::expected<ObjectRef, CosError> get_object(std::uint32_t number);
  // As `CosDocument::load_object_uncached`, then trims the snapshot's caches: for a reader that
  // keeps its own copies, the object stream it reads next from is usually still decoded.
  [[nodiscard]] std::expected<ObjectRef, CosError> read_object(std::uint32_t number);
  // Drops every cached object, and the object streams too when they are over the bounds: for a
  // walk made straight through `document`.
  void release_objects();

  CosDocument document;
  // Cached object streams, and their bytes, at the last trimming check.
  std::uint64_t trimmed_stream_count = 0;
  std::uint64_t trimmed_stream_bytes = 0;
};

struct OriginalSnapshot {
  DocumentSnapshot snapshot;
  std::vector<std::uint32_t> numbers;
};

// Reads `source` into a document. `password` goes unchanged to the security handler. The stored
// decode limit is min(`decode_limit`, 1 GiB). Damage that can be worked around becomes a repair
// note; fails only with NotPdf, "no objects found", "no document catalog found", LockPoisoned or
// the security handler's refusal.
[[nodiscard]] std::expected<CosDocument, CosError> load_document(SharedBytes source,
                                                                 std::optional<std::span<const std::uint8_t>> password,
                                                                 std::uint64_t decode_limit);

// Reads the one cross-reference section (table or stream) at `offset` and adds its entries to
// `entries`, where a number already present keeps its entry.
[[nodiscard]] std::expected<ParsedXrefSection, CosError> parse_xref_section(const SharedBytes& file,
                                                                            std::uint64_t decode_limit,
                                                                            std::uint64_t offset, XrefIndex& entries);

// One width per element of a /W array: an Integer or finite integral Real clamped to 0..8,
// anything else 0.
[[nodiscard]] std::vector<unsigned> xref_stream_widths(const CosArray& w);
// The numeric elements of an /Index array (Integers and finite integral Reals, saturating);
// other elements are skipped.
[[nodiscard]] std::vector<std::int64_t> xref_stream_ranges(const CosArray& index);

// The value of the indirect stream length `number`, remembered for the rest of this thread's
// outermost load; nothing when it does not load as an integral number.
[[nodiscard]] std::optional<std::int64_t> resolve_stream_length(const CosDocument& document, std::uint32_t number,
                                                                std::uint16_t generation);

// Bytes an object holds beyond what `source` already holds, counted to depth 5.
[[nodiscard]] std::uint64_t memory_estimate(const CosObject& object, const SharedBytes& source, unsigned depth = 0);

}  // namespace quirelet::cos
