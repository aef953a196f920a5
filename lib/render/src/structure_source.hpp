#pragma once
// The one interface through which inspection reads a document, whichever reader loaded it.
// Values are the tolerant reader's; everything handed out is borrowed from the source, which
// outlives the inspection run.
#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/pdf-reader/document.hpp"
#include "quirelet/pdf-reader/object.hpp"
#include "quirelet/pdf-reader/pages.hpp"

namespace quirelet::render {

using pdf_reader::ObjectId;
using pdf_reader::TolerantDictionary;
using pdf_reader::TolerantError;
using pdf_reader::TolerantObject;

// A followed value: the last id followed (none when the value was no reference) and the final
// object.
struct Resolved {
  std::optional<ObjectId> id;
  const TolerantObject* object = nullptr;
};

// An object read for one use: borrowed from the source when the source keeps it, else owned
// here and gone with this value.
struct OnceRead {
  const TolerantObject* object = nullptr;
  std::unique_ptr<const TolerantObject> owned;
};

// The entries a caller reads of a dictionary, by key.
using KeyFilter = std::span<const std::string_view>;

// References followed in a row by `resolve` before it gives up.
inline constexpr std::size_t kMaxResolveLookups = 128;

class StructureSource {
 public:
  virtual ~StructureSource() = default;

  [[nodiscard]] virtual const TolerantDictionary& trailer() const = 0;
  [[nodiscard]] virtual std::expected<const TolerantObject*, TolerantError> get_object(ObjectId id) const = 0;
  [[nodiscard]] virtual bool is_encrypted() const = 0;
  // Follows references until the value is none; ReferenceLimit on the 128th successful lookup.
  [[nodiscard]] std::expected<Resolved, TolerantError> resolve(const TolerantObject& value) const;
  [[nodiscard]] std::expected<const TolerantDictionary*, TolerantError> as_dictionary(ObjectId id) const;
  [[nodiscard]] virtual std::expected<const TolerantDictionary*, TolerantError> catalog() const = 0;
  [[nodiscard]] virtual pdf_reader::PageMap page_ids() const = 0;
  [[nodiscard]] virtual std::expected<pdf_reader::FontMap, TolerantError> font_ids(ObjectId page) const = 0;
  // The stored object of `id` (references not followed) for a caller that reads it once and
  // keeps no pointer into it: get_object's, unless the source converts objects on first use
  // and has not kept this one, in which case the caller gets a copy of its own. The thousands
  // of annotations a large manual lists then pass through memory one at a time.
  [[nodiscard]] virtual std::expected<OnceRead, TolerantError> read_once(ObjectId id) const;
  // As read_once, for a caller that reads no entry of a dictionary but those under `keys`: a
  // source that converts objects may leave the others out. What fails fails either way.
  [[nodiscard]] virtual std::expected<OnceRead, TolerantError> read_once(ObjectId id, KeyFilter keys) const;
};

// Over a document loaded by the tolerant reader.
class TolerantSource final : public StructureSource {
 public:
  explicit TolerantSource(const pdf_reader::TolerantDocument& document) : document_(document) {}

  [[nodiscard]] const TolerantDictionary& trailer() const override { return document_.trailer; }
  // The stored object with references followed by the reader's own dereference.
  [[nodiscard]] std::expected<const TolerantObject*, TolerantError> get_object(ObjectId id) const override;
  [[nodiscard]] bool is_encrypted() const override;
  [[nodiscard]] std::expected<const TolerantDictionary*, TolerantError> catalog() const override;
  [[nodiscard]] pdf_reader::PageMap page_ids() const override { return document_.get_pages(); }
  [[nodiscard]] std::expected<pdf_reader::FontMap, TolerantError> font_ids(ObjectId page) const override {
    return document_.get_page_fonts(page);
  }

 private:
  const pdf_reader::TolerantDocument& document_;
};

// Converts an object-layer value into a tolerant value; a value nested more than 100 levels
// below `depth` 0 fails with RecursionLimit.
[[nodiscard]] std::expected<TolerantObject, TolerantError> convert_object(const cos::CosObject& value,
                                                                          std::uint32_t depth);
[[nodiscard]] std::expected<TolerantDictionary, TolerantError> convert_cos_dictionary(const cos::CosDictionary& value,
                                                                                      std::uint32_t depth);
// As convert_object, with a dictionary given only its entries under `keys`; the entries left out
// are still checked, so the conversion fails exactly when the whole one would.
[[nodiscard]] std::expected<TolerantObject, TolerantError> convert_entries(const cos::CosObject& value, KeyFilter keys);
// One entry of a dictionary being converted at `depth`: the converted entry, or nothing with
// the failure stored in `error_slot` (replacing what was there).
[[nodiscard]] std::optional<TolerantDictionary::Entry> convert_dictionary_entry(
    const cos::CosDictEntry& entry, std::uint32_t depth, std::optional<TolerantError>& error_slot);

// Over a document loaded by the object layer; objects are converted on first use, each once.
class CosSource final : public StructureSource {
 public:
  // Fails when the trailer cannot be converted.
  [[nodiscard]] static std::expected<std::unique_ptr<CosSource>, TolerantError> create(cos::CosDocument document);

  [[nodiscard]] const TolerantDictionary& trailer() const override { return trailer_; }
  // The stored value, references not followed; ObjectNotFound for unknown numbers, a wrong
  // generation or an object that could not be loaded or converted.
  [[nodiscard]] std::expected<const TolerantObject*, TolerantError> get_object(ObjectId id) const override;
  [[nodiscard]] bool is_encrypted() const override;
  [[nodiscard]] std::expected<const TolerantDictionary*, TolerantError> catalog() const override;
  [[nodiscard]] pdf_reader::PageMap page_ids() const override;
  [[nodiscard]] std::expected<pdf_reader::FontMap, TolerantError> font_ids(ObjectId page) const override;
  [[nodiscard]] std::expected<OnceRead, TolerantError> read_once(ObjectId id) const override;
  [[nodiscard]] std::expected<OnceRead, TolerantError> read_once(ObjectId id, KeyFilter keys) const override;

  // The converted object of `number`, loading and converting it on the first request only.
  [[nodiscard]] const TolerantObject* converted_object(std::uint32_t number) const;
  // Some object could not be loaded or converted; the structure read from here has holes.
  [[nodiscard]] bool had_unreadable_object() const noexcept { return failed_.load(); }
  [[nodiscard]] bool failed() const noexcept { return had_unreadable_object(); }

 private:
  struct Slot {
    std::uint32_t number = 0;
    // Asked of the index once: every lookup checks it.
    std::uint16_t generation = 0;
    std::once_flag once;
    std::unique_ptr<const TolerantObject> object;
    // The object once it is kept; read without taking `once`.
    std::atomic<const TolerantObject*> kept{nullptr};
  };
  CosSource(cos::CosDocument document, TolerantDictionary trailer);
  [[nodiscard]] Slot* find_slot(std::uint32_t number) const;
  // Loads and converts object `number` without keeping it; none (and the source marked as
  // having holes) when either fails.
  [[nodiscard]] std::optional<TolerantObject> load_converted(std::uint32_t number,
                                                             std::optional<KeyFilter> keys = std::nullopt) const;
  [[nodiscard]] std::expected<OnceRead, TolerantError> read_once_as(ObjectId id, std::optional<KeyFilter> keys) const;

  [[nodiscard]] const cos::CosDocument& document() const noexcept { return snapshot_.document; }

  // Every object read is kept converted, so the object layer's own copy is only a cost: objects
  // are read past its object cache, and its caches (of its own, not shared with the document
  // handed in, though they start with the object streams loading decoded) stay trimmed to the
  // object stream being read. One load at a time, since trimming them is not safe on many threads.
  mutable std::mutex loader_mutex_;
  mutable cos::DocumentSnapshot snapshot_;
  TolerantDictionary trailer_;
  std::unique_ptr<Slot[]> slots_;
  std::size_t slot_count_ = 0;
  mutable std::atomic<bool> failed_{false};
};

}  // namespace quirelet::render
