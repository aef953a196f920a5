#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "quirelet/pdf-syntax/object_id.hpp"

namespace quirelet::pdf_syntax {

// The shared file state of one opened document (cross-reference map, caches, decryption). It is
// defined with the document open; the readers only hold a pointer to it and reach it through the
// functions declared at the end of this header.
class SyntaxXref;
class DictCache;
class SyntaxDict;
class SyntaxArray;
class SyntaxName;
class SyntaxString;
class SyntaxObject;
class SyntaxNumber;
struct SyntaxStream;
struct SyntaxRect;

// The ids of the indirect objects being resolved on one chain, in order: eight inline, more on
// the heap. Typed access uses it as its cycle guard.
class ResolvingIds {
 public:
  static constexpr std::size_t kInlineCapacity = 8;

  void push_back(SyntaxObjectId id);
  void pop_back() noexcept;
  [[nodiscard]] bool contains(SyntaxObjectId id) const noexcept;
  [[nodiscard]] std::span<const SyntaxObjectId> ids() const noexcept;
  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
  // True once more than eight ids have been pushed.
  [[nodiscard]] bool spilled() const noexcept { return !heap_.empty(); }

 private:
  std::array<SyntaxObjectId, kInlineCapacity> inline_{};
  std::vector<SyntaxObjectId> heap_;  // holds every id once the inline room is exceeded
  std::size_t size_ = 0;
};

// The record behind a document-bound context. New fields go at the end.
struct SyntaxContextRecord {
  // Not owned: the document owns its cross-reference state and outlives every context on it.
  const SyntaxXref* xref = nullptr;
  ResolvingIds resolving_ids;
  // The object whose bytes are being read; selects the per-object key for strings.
  std::optional<SyntaxObjectId> current_id;
  bool in_content_stream = false;
  bool in_object_stream = false;
};

// The parse context every reader receives and every dictionary and array keeps. Detached (no
// document: holds only the content-stream flag; references never resolve, nothing is cached or
// decrypted) or document-bound (a counted handle to a record that is copied on write, so a
// context seen by another holder never changes under it). Copies are cheap.
class SyntaxContext {
 public:
  // A detached context with the content-stream flag clear.
  SyntaxContext() noexcept = default;
  [[nodiscard]] static SyntaxContext detached(bool in_content_stream) noexcept;
  // A new record bound to `xref`, every other field empty.
  [[nodiscard]] static SyntaxContext bound(const SyntaxXref& xref);

  [[nodiscard]] bool is_document_bound() const noexcept { return record_ != nullptr; }
  // Null for a detached context.
  [[nodiscard]] const SyntaxXref* xref() const noexcept { return record_ ? record_->xref : nullptr; }
  [[nodiscard]] const SyntaxContextRecord* record() const noexcept { return record_.get(); }
  [[nodiscard]] bool in_content_stream() const noexcept {
    return record_ ? record_->in_content_stream : detached_in_content_stream_;
  }
  [[nodiscard]] bool in_object_stream() const noexcept { return record_ && record_->in_object_stream; }
  [[nodiscard]] std::optional<SyntaxObjectId> current_id() const noexcept {
    return record_ ? record_->current_id : std::nullopt;
  }
  [[nodiscard]] std::span<const SyntaxObjectId> resolving_ids() const noexcept {
    return record_ ? record_->resolving_ids.ids() : std::span<const SyntaxObjectId>{};
  }
  // True when this handle is the only one on its record (always true when detached).
  [[nodiscard]] bool is_unique() const noexcept { return !record_ || record_.use_count() == 1; }

  // Copy-on-write access to a document-bound record: changed in place when this handle is the
  // only one, otherwise this handle is moved to a private copy first. Only valid when bound.
  [[nodiscard]] SyntaxContextRecord& make_mut();
  // Sets the content-stream flag on either form (through make_mut when bound).
  void set_in_content_stream(bool value);

  // Typed resolution of an indirect object through this context's document. Each gives none
  // when detached or when the object is missing, of another kind or closes a reference cycle
  // (see typed_access.hpp). Defined with typed access; the readers themselves call
  // resolve_u32, resolve_f32 and resolve_u8.
  [[nodiscard]] std::optional<SyntaxObject> resolve_object(SyntaxObjectId id) const;
  [[nodiscard]] std::optional<SyntaxDict> resolve_dict(SyntaxObjectId id) const;
  [[nodiscard]] std::optional<SyntaxName> resolve_name(SyntaxObjectId id) const;
  [[nodiscard]] std::optional<SyntaxRect> resolve_rect(SyntaxObjectId id) const;
  [[nodiscard]] std::optional<SyntaxArray> resolve_array(SyntaxObjectId id) const;
  [[nodiscard]] std::optional<SyntaxStream> resolve_stream(SyntaxObjectId id) const;
  [[nodiscard]] std::optional<SyntaxString> resolve_string(SyntaxObjectId id) const;
  [[nodiscard]] std::optional<std::array<std::uint8_t, 3>> resolve_u8_triple(SyntaxObjectId id) const;
  [[nodiscard]] std::optional<std::array<std::uint32_t, 2>> resolve_u32_pair(SyntaxObjectId id) const;
  [[nodiscard]] std::optional<bool> resolve_bool(SyntaxObjectId id) const;
  [[nodiscard]] std::optional<float> resolve_f32(SyntaxObjectId id) const;
  [[nodiscard]] std::optional<double> resolve_f64(SyntaxObjectId id) const;
  [[nodiscard]] std::optional<SyntaxNumber> resolve_number(SyntaxObjectId id) const;
  [[nodiscard]] std::optional<std::uint8_t> resolve_u8(SyntaxObjectId id) const;
  [[nodiscard]] std::optional<std::size_t> resolve_usize(SyntaxObjectId id) const;
  [[nodiscard]] std::optional<std::int32_t> resolve_i32(SyntaxObjectId id) const;
  [[nodiscard]] std::optional<std::uint32_t> resolve_u32(SyntaxObjectId id) const;
  [[nodiscard]] std::optional<std::uint16_t> resolve_u16(SyntaxObjectId id) const;
  [[nodiscard]] std::optional<std::int64_t> resolve_i64(SyntaxObjectId id) const;

 private:
  std::shared_ptr<SyntaxContextRecord> record_;
  bool detached_in_content_stream_ = false;
};

// Whether bytes handed to decryption are stream data or a string.
enum class CryptTarget : std::uint8_t { StreamData, String };

// The seam to the document state, defined with the document open:
// the document's dictionary cache (null when it has none);
[[nodiscard]] DictCache* dict_cache_of(const SyntaxXref& xref) noexcept;
// whether the document has a security handler whose kind is not none;
[[nodiscard]] bool xref_decrypts(const SyntaxXref& xref) noexcept;
// the bytes decrypted with the key of object `id` (SyntaxXref::decrypt); none when that fails.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> decrypt_bytes(const SyntaxXref* xref, SyntaxObjectId id,
                                                                     std::span<const std::uint8_t> bytes,
                                                                     CryptTarget target);

}  // namespace quirelet::pdf_syntax
