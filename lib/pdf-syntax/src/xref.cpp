/*
 * Guards the cross-reference map with a shared lock for readers, starts its repair, and routes
 * decryption through the document's handler.
 */
#include "quirelet/pdf-syntax/xref.hpp"

#include <mutex>

#include "quirelet/pdf-syntax/xref_load.hpp"

namespace quirelet::pdf_syntax {

std::optional<SyntaxXrefMap::Lookup> SyntaxXrefMap::lookup(SyntaxObjectId id) const {
  const std::shared_lock lock(lock_);
  const auto found = table_.find(id);
  if (found == table_.end()) return std::nullopt;
  // Entry and flag are copied under one lock, so a resolve knows whether this very entry came from
  // a repaired map and does not ask for another repair.
  return Lookup{found->second, repaired_};
}

bool SyntaxXrefMap::repaired() const {
  const std::shared_lock lock(lock_);
  return repaired_;
}

std::size_t SyntaxXrefMap::size() const {
  const std::shared_lock lock(lock_);
  return table_.size();
}

std::vector<std::pair<SyntaxObjectId, SyntaxXrefEntry>> SyntaxXrefMap::entries() const {
  const std::shared_lock lock(lock_);
  // Returns a copy, which stays valid after the lock is released.
  return {table_.begin(), table_.end()};
}

void SyntaxXref::repair_once(const SyntaxXref* xref) {
  if (xref == nullptr || !xref->map) return;
  xref->map->repair_once([xref] {
    return rebuild_xref_by_scan(xref->file(), SyntaxContext::detached(false), ScanLevel::TopLevel, xref->password)
        .table;
  });
}

std::optional<std::vector<std::uint8_t>> SyntaxXref::decrypt(const SyntaxXref* xref, SyntaxObjectId id,
                                                             std::span<const std::uint8_t> bytes, CryptTarget target) {
  // Without a document or decryptor the bytes are returned as an unchanged copy, not as a failure.
  if (xref == nullptr || !xref->decryptor) return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  return xref->decryptor->decrypt(id.unsigned_num(), id.unsigned_gen(), bytes, target);
}

SyntaxXref& SyntaxXref::make_mut(std::shared_ptr<SyntaxXref>& handle) {
  // Copy on write: with two owners, this handle moves to a new copy and the other keeps the old
  // object.
  if (handle.use_count() != 1) handle = std::make_shared<SyntaxXref>(*handle);
  return *handle;
}

DictCache* dict_cache_of(const SyntaxXref& xref) noexcept {
  return xref.dict_cache.get();
}

bool xref_decrypts(const SyntaxXref& xref) noexcept {
  return xref.decryptor && xref.decryptor->kind != HandlerKind::None;
}

std::optional<std::vector<std::uint8_t>> decrypt_bytes(const SyntaxXref* xref, SyntaxObjectId id,
                                                       std::span<const std::uint8_t> bytes, CryptTarget target) {
  return SyntaxXref::decrypt(xref, id, bytes, target);
}

}  // namespace quirelet::pdf_syntax
