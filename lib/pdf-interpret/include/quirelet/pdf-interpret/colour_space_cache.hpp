#pragma once
// The per-job map, safe to share between threads, from a 128-bit fingerprint to a value of any
// copyable type, remembering failures as well as results (filled through get_or_insert); and
// the ICCBased colour-space load
// that goes through it, so a profile used many times is decoded and parsed once per job.
#include <any>
#include <cstdint>
#include <functional>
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

  // The remembered answer for `key` when there is one: a copy of the value when it has type T,
  // nothing when it was a failure or holds another type. Otherwise `compute` runs with no lock
  // held (it may use the map again, and may take long), and its result, value or failure, is
  // stored under `key`, replacing whatever another user stored meanwhile, and returned.
  template <typename T, typename Compute>
  [[nodiscard]] std::optional<T> get_or_insert(const Fingerprint& key, Compute&& compute) {
    if (std::optional<std::optional<T>> found = lookup<T>(key)) return std::move(*found);
    std::optional<T> result = std::invoke(std::forward<Compute>(compute));
    insert<T>(key, result);
    return result;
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
