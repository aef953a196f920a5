#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quirelet/pdf-syntax/context.hpp"
#include "quirelet/pdf-syntax/dict_key_table.hpp"
#include "quirelet/pdf-syntax/name.hpp"
#include "quirelet/pdf-syntax/object_id.hpp"
#include "quirelet/pdf-syntax/reader.hpp"

namespace quirelet::pdf_syntax {

// Key (decoded name bytes) to the offset of the key's value within a dictionary's source bytes.
// Filled exactly once: at construction when the dictionary reader could record every key while
// reading, otherwise by the first lookup. After the fill it never changes and is read without
// locking; the mutex is only taken by a lookup that finds the map unfilled.
class DictKeyMap {
 public:
  using Map = DictKeyTable;

  // Unfilled: the first lookup fills it.
  DictKeyMap() = default;
  // Already filled: no one-time initialiser is involved.
  explicit DictKeyMap(Map filled) noexcept : filled_(true), map_(std::move(filled)) {}

  DictKeyMap(const DictKeyMap&) = delete;
  DictKeyMap& operator=(const DictKeyMap&) = delete;

  [[nodiscard]] bool is_filled() const noexcept { return filled_.load(std::memory_order_acquire); }
  // Runs `fill(map)` unless the map is already filled; concurrent callers wait for the one fill.
  template <typename Fill>
  void fill_once(Fill&& fill) {
    if (is_filled()) return;
    const std::lock_guard lock(fill_mutex_);
    if (filled_.load(std::memory_order_relaxed)) return;
    fill(map_);
    filled_.store(true, std::memory_order_release);
  }
  // Only meaningful once filled.
  [[nodiscard]] std::optional<std::size_t> find(std::span<const std::uint8_t> key) const noexcept;
  [[nodiscard]] std::size_t size() const noexcept { return is_filled() ? map_.size() : 0; }
  [[nodiscard]] const Map& entries() const noexcept { return map_; }

 private:
  std::mutex fill_mutex_;
  std::atomic<bool> filled_{false};
  Map map_;
};

// One cached dictionary: a private copy of its source bytes (the cache only trusts an address
// whose bytes still equal the copy) and its shared key map.
struct DictCacheEntry {
  std::vector<std::uint8_t> source_copy;
  std::shared_ptr<DictKeyMap> key_map;
};

// The per-document cache that lets large dictionaries read again at the same place share their
// key map. Bounded: at most 256 entries and 8 MiB of copied source bytes over the document's
// life (the byte total only grows, so a full cache stays full). Safe to use from any thread; the
// mutex is held only for a lookup or an insertion.
class DictCache {
 public:
  static constexpr std::size_t kMinSourceBytes = 1024;
  static constexpr std::size_t kMaxEntries = 256;
  static constexpr std::size_t kMaxTotalBytes = std::size_t{8} * 1024 * 1024;

  // The entry stored under the address of `remaining.data()` whose copy equals the first bytes
  // of `remaining`; none otherwise.
  [[nodiscard]] std::shared_ptr<const DictCacheEntry> find(std::span<const std::uint8_t> remaining) const;
  // Stores the key map of the dictionary whose source is `source` (keyed by its address) when it
  // is at least 1 KiB and the bounds allow; an entry at the same address is replaced. Returns
  // whether it was stored.
  bool offer(std::span<const std::uint8_t> source, const std::shared_ptr<DictKeyMap>& key_map);

  [[nodiscard]] std::size_t entry_count() const;
  [[nodiscard]] std::size_t total_bytes() const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<const std::uint8_t*, std::shared_ptr<const DictCacheEntry>> entries_;
  std::size_t total_bytes_ = 0;
};

// The shared representation behind a non-empty dictionary handle.
struct SyntaxDictRepr {
  SyntaxContext context;
  // From the first byte of "<<" (or where an inline-image dictionary began) through the last
  // byte of the closing delimiter; borrowed from the buffer it was read from.
  std::span<const std::uint8_t> bytes;
  std::shared_ptr<DictKeyMap> key_map;
  bool inline_image = false;
};

// A dictionary: empty (no keys; every lookup gives nothing) or a counted handle to a shared
// representation. Values are parsed from the source bytes only when asked for. Copies share the
// representation; the source bytes must outlive every copy.
class SyntaxDict {
 public:
  SyntaxDict() noexcept = default;
  explicit SyntaxDict(std::shared_ptr<const SyntaxDictRepr> repr) noexcept : repr_(std::move(repr)) {}

  [[nodiscard]] bool is_empty() const noexcept { return repr_ == nullptr; }
  [[nodiscard]] std::span<const std::uint8_t> bytes() const noexcept;
  // A detached context for the empty dictionary.
  [[nodiscard]] const SyntaxContext& context() const noexcept;
  [[nodiscard]] bool is_inline_image() const noexcept { return repr_ && repr_->inline_image; }
  [[nodiscard]] const std::shared_ptr<const SyntaxDictRepr>& repr() const noexcept { return repr_; }
  // True when both handles share one representation.
  [[nodiscard]] bool same_repr(const SyntaxDict& other) const noexcept { return repr_ == other.repr_; }

  // The offset of `key`'s value within bytes(); the first lookup fills the key map.
  [[nodiscard]] std::optional<std::size_t> lookup_offset(std::span<const std::uint8_t> key) const;
  [[nodiscard]] std::optional<std::size_t> lookup_offset(std::string_view key) const;
  // A reader over bytes() from the value of `key` to the end, to be read with context().
  [[nodiscard]] std::optional<SyntaxReader> value_reader(std::string_view key) const;
  [[nodiscard]] std::optional<SyntaxReader> value_reader(std::span<const std::uint8_t> key) const;
  // The filled key map (filling it first); null for the empty dictionary.
  [[nodiscard]] const DictKeyMap* key_map() const;

  // Typed access, defined with it.
  [[nodiscard]] bool contains_key(std::string_view key) const;
  [[nodiscard]] std::optional<SyntaxObjectId> get_ref(std::string_view key) const;
  [[nodiscard]] std::optional<SyntaxObject> get_object(const SyntaxName& key) const;
  [[nodiscard]] std::optional<SyntaxDict> get_dict(std::string_view key) const;
  [[nodiscard]] std::optional<SyntaxName> get_name(std::string_view key) const;
  [[nodiscard]] std::optional<SyntaxRect> get_rect(std::string_view key) const;
  [[nodiscard]] std::optional<SyntaxArray> get_array(std::string_view key) const;
  [[nodiscard]] std::optional<SyntaxStream> get_stream(std::string_view key) const;
  [[nodiscard]] std::optional<SyntaxString> get_string(std::string_view key) const;
  [[nodiscard]] std::optional<bool> get_bool(std::string_view key) const;
  [[nodiscard]] std::optional<std::uint8_t> get_u8(std::string_view key) const;
  [[nodiscard]] std::optional<std::size_t> get_usize(std::string_view key) const;
  [[nodiscard]] std::optional<std::int32_t> get_i32(std::string_view key) const;
  [[nodiscard]] std::optional<std::uint32_t> get_u32(std::string_view key) const;
  [[nodiscard]] std::optional<std::uint16_t> get_u16(std::string_view key) const;
  [[nodiscard]] std::optional<std::int64_t> get_i64(std::string_view key) const;
  [[nodiscard]] std::optional<float> get_f32(std::string_view key) const;

 private:
  std::shared_ptr<const SyntaxDictRepr> repr_;
};

// Fills `map` from a dictionary's source bytes by reading them again: every key is recorded, a
// repeated key keeps its last offset, and reading stops at the first thing it cannot read.
void build_key_map(const SyntaxDictRepr& repr, DictKeyMap::Map& map);

}  // namespace quirelet::pdf_syntax
