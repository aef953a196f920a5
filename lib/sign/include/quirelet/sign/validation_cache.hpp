#pragma once
// What validating one open document again and again can reuse: the digests of signed byte
// ranges, the signed revisions loaded from the file cut at their end, and where the document
// time-stamps were found. One cache per open document, kept by its session.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/sign/digest.hpp"

namespace quirelet::sign {

using Fingerprint = std::array<std::uint8_t, 32>;

// SHA-256 of 64 evenly spread 1 KiB samples of `bytes` and of their length: a cheap identity of a
// large slice. Bytes that no sample covers do not count.
[[nodiscard]] Fingerprint sampled_fingerprint(std::span<const std::uint8_t> bytes);

// A value behind its own mutex. An exception that leaves `with` while the lock is held breaks the
// part for good: the value may be half changed, so nobody uses it again.
template <class Value>
class LockedPart {
 public:
  // Runs `fn(value)` under the lock and returns true; returns false without running it once the
  // part is broken. An exception from `fn` breaks the part and goes on to the caller.
  template <class Fn>
  bool with(Fn&& fn) {
    std::lock_guard lock(mutex_);
    if (broken_) return false;
    try {
      std::forward<Fn>(fn)(value_);
    } catch (...) {
      broken_ = true;
      throw;
    }
    return true;
  }

  [[nodiscard]] bool broken() const {
    std::lock_guard lock(mutex_);
    return broken_;
  }

 private:
  mutable std::mutex mutex_;
  Value value_{};
  bool broken_ = false;
};

// What the last time-stamp search of a document stored: the numbers in its change map then
// (ascending), the time-stamp dictionaries found then (ascending by number), and the loaded file
// it looked at (the weak reference does not keep that file alive).
struct TimestampScanState {
  std::vector<std::uint32_t> changed;
  std::vector<cos::ObjectId> timestamps;
  std::weak_ptr<const cos::DocumentIdentity> identity;
};

// Both ranges' offsets, the algorithm and the fingerprint of file[0, end).
struct DigestKey {
  std::uint64_t l1 = 0;
  std::uint64_t o2 = 0;
  std::uint64_t end = 0;
  DigestAlgorithm algorithm = DigestAlgorithm::Sha256;
  Fingerprint fingerprint{};
  friend bool operator==(const DigestKey&, const DigestKey&) = default;
};

struct RevisionKey {
  std::uint64_t end = 0;
  Fingerprint fingerprint{};
  friend bool operator==(const RevisionKey&, const RevisionKey&) = default;
};

// Seeded once per process, so a crafted file cannot aim at a known layout.
struct ValidationKeyHash {
  [[nodiscard]] std::size_t operator()(const DigestKey& key) const noexcept;
  [[nodiscard]] std::size_t operator()(const RevisionKey& key) const noexcept;
};

using DigestMap = std::unordered_map<DigestKey, std::vector<std::uint8_t>, ValidationKeyHash>;
using RevisionMap = std::unordered_map<RevisionKey, cos::CosDocument, ValidationKeyHash>;

// Full maps are emptied rather than trimmed: a document has few signatures, so reaching these
// sizes means the file keeps changing under its signatures and old entries are worth nothing.
inline constexpr std::size_t kMaxCachedDigests = 65;
inline constexpr std::size_t kMaxCachedRevisions = 9;

// Made empty when a document is opened and used by every later validation of it.
struct ValidationCache {
  LockedPart<std::optional<TimestampScanState>> scan;
  LockedPart<DigestMap> digests;
  LockedPart<RevisionMap> revisions;
};

// The digest of file[0, l1) followed by file[o2, end), for l1 <= o2 <= end <= file size (offsets
// out of that order are pulled back inside the file, never read beyond it).
[[nodiscard]] std::vector<std::uint8_t> digest_byte_ranges(ValidationCache& cache, DigestAlgorithm algorithm,
                                                           std::span<const std::uint8_t> file, std::uint64_t l1,
                                                           std::uint64_t o2, std::uint64_t end);

// The document as it was when the bytes up to `end` were written; none when they do not load
// (also when `end` lies beyond the file). The result shares its file bytes with the cached copy.
[[nodiscard]] std::optional<cos::CosDocument> load_signed_revision(ValidationCache& cache,
                                                                   std::span<const std::uint8_t> file,
                                                                   std::uint64_t end);

}  // namespace quirelet::sign
