#pragma once
// The shared file state of one document opened by the renderer: where every object lives
// (the cross-reference map, repaired at most once by a scan of the file), the caches, the
// decryption state and what the open read from the trailer and catalog.
#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <span>
#include <utility>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-syntax/context.hpp"
#include "quirelet/pdf-syntax/document_info.hpp"
#include "quirelet/pdf-syntax/object_cache.hpp"
#include "quirelet/pdf-syntax/object_id.hpp"
#include "quirelet/pdf-syntax/object_stream_offsets.hpp"
#include "quirelet/pdf-syntax/security.hpp"
#include "quirelet/pdf-syntax/version.hpp"
#include "quirelet/pdf-syntax/xref_entry.hpp"
#include "quirelet/pdf-syntax/xref_table.hpp"

namespace quirelet::pdf_syntax {

// The cross-reference map of an opened document behind a reader/writer lock. Readers hold the
// read side for one lookup only; the one-time repair holds the write side for its whole scan,
// so every lookup waits until the rebuilt map is in place.
class SyntaxXrefMap {
 public:
  SyntaxXrefMap(SyntaxXrefTable table, bool repaired) : table_(std::move(table)), repaired_(repaired) {}

  struct Lookup {
    SyntaxXrefEntry entry;
    bool repaired;  // the flag as it was when the entry was read
  };
  // One lookup under the read lock; nothing when the id has no entry.
  [[nodiscard]] std::optional<Lookup> lookup(SyntaxObjectId id) const;
  [[nodiscard]] bool repaired() const;
  [[nodiscard]] std::size_t size() const;
  // A copy of every entry, taken under the read lock (the page fallback walks them).
  [[nodiscard]] std::vector<std::pair<SyntaxObjectId, SyntaxXrefEntry>> entries() const;

  // Under the write lock: when the map was never repaired, sets the flag first and replaces
  // the map with what `rebuild` gives; otherwise does nothing. Setting the flag first means a
  // rebuild that finds nothing still counts, so a document is scanned at most once.
  template <typename Rebuild>
  void repair_once(Rebuild&& rebuild) {
    const std::unique_lock lock(lock_);
    if (repaired_) return;
    repaired_ = true;
    table_ = rebuild();
  }

 private:
  mutable std::shared_mutex lock_;
  SyntaxXrefTable table_;
  bool repaired_;
};

// The shared state of one opened document. Built and filled by `open_pdf_trailer` alone; after
// that only the map (one repair) and the caches change, each under its own lock.
class SyntaxXref {
 public:
  std::vector<std::uint8_t> password;
  std::shared_ptr<DictCache> dict_cache;
  std::shared_ptr<ObjectCache> object_cache;
  std::shared_ptr<ObjectStreamOffsets> object_stream_offsets;  // null: read for every member
  std::shared_ptr<SyntaxXrefMap> map;
  std::shared_ptr<const SyntaxDocumentInfo> info;
  // Kind None when the document is not encrypted.
  std::shared_ptr<const SyntaxSecurityHandler> decryptor;
  SyntaxObjectId pages_id;
  SyntaxObjectId root_id;
  std::optional<SyntaxPdfVersion> catalog_version;
  bool has_optional_content = false;

  // The document's file bytes; offsets in map entries point into them.
  [[nodiscard]] const base::SharedBytes& file() const noexcept { return object_cache->file(); }

  // Rebuilds the map of `xref`'s document by scanning its file, at most once per document (a
  // document opened from a scan is never rescanned). Nothing for a null `xref`.
  static void repair_once(const SyntaxXref* xref);

  // The bytes of a string or of stream data of object `id`, decrypted as the document's
  // handler says; a copy when there is no handler. Nothing when decryption fails (AES data
  // shorter than a block, an unusable key).
  [[nodiscard]] static std::optional<std::vector<std::uint8_t>> decrypt(const SyntaxXref* xref, SyntaxObjectId id,
                                                                        std::span<const std::uint8_t> bytes,
                                                                        CryptTarget target);

  // Write access to the record behind `handle`: in place when `handle` is its only owner,
  // otherwise on a copy (the shared parts shared, not copied) that `handle` then points at.
  [[nodiscard]] static SyntaxXref& make_mut(std::shared_ptr<SyntaxXref>& handle);
};

}  // namespace quirelet::pdf_syntax
