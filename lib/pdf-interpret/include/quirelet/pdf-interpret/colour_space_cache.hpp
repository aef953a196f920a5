#pragma once
// The per-job map, safe to share between threads, from a 128-bit fingerprint to a value of any
// copyable type, remembering failures as well as results (filled through
// InterpreterCache::get_or_load); and the ICCBased colour-space load
// that goes through it, so a profile used many times is decoded and parsed once per job.
#include <any>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "quirelet/pdf-interpret/cache_fingerprint.hpp"
#include "quirelet/pdf-interpret/colour_space.hpp"
#include "quirelet/pdf-syntax/stream.hpp"

namespace quirelet::pdf_interpret {

class SharedValueCache {
 public:
  // Empty, with a hash seed of its own.
  SharedValueCache();
  SharedValueCache(const SharedValueCache&) = delete;
  SharedValueCache& operator=(const SharedValueCache&) = delete;

  // The entry under `key`: none when there is no entry; otherwise a copy of its value when that
  // has type T, and nothing when it is a failure or holds another type.
  template <typename T>
  [[nodiscard]] std::optional<std::optional<T>> lookup(const Fingerprint& key) const {
    std::lock_guard lock(mutex_);
    const auto found = map_.find(key);
    if (found == map_.end()) return std::nullopt;
    if (!found->second.has_value()) return std::optional<T>();
    const T* value = std::any_cast<T>(&*found->second);
    if (value == nullptr) return std::optional<T>();
    return std::optional<T>(*value);
  }
  // Stores `value` (nothing meaning a failure) under `key`, replacing whatever was there.
  template <typename T>
  void insert(const Fingerprint& key, const std::optional<T>& value) {
    std::lock_guard lock(mutex_);
    map_.insert_or_assign(key, value ? std::optional<std::any>(std::in_place, *value) : std::nullopt);
  }

  [[nodiscard]] std::size_t size() const;

 private:
  struct SeededHash {
    std::uint64_t seed = 0;
    [[nodiscard]] std::size_t operator()(const Fingerprint& f) const noexcept;
  };

  mutable std::mutex mutex_;
  std::unordered_map<Fingerprint, std::optional<std::any>, SeededHash> map_;
};

// The colour space of an ICC profile stream whose "N" the caller read, remembered under `key`
// (the stream's stream_dict_fingerprint): ICCBased with the parsed profile; DeviceRGB when the
// profile calls itself sRGB; when the profile is unusable, the "Alternate" space, else the
// device space N names (1, 3, 4). A stream whose filters fail is a failure, whatever it holds.
[[nodiscard]] std::optional<ColorSpace> load_icc_color_space(const std::shared_ptr<SharedValueCache>& cache,
                                                             const Fingerprint& key,
                                                             const pdf_syntax::SyntaxStream& stream, std::size_t n);

}  // namespace quirelet::pdf_interpret
