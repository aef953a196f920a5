// The two cached operations of validation: byte-range digests and signed revisions, each looked
// up and stored under its own lock but computed outside it, so a slow digest or load never
// blocks another validation of the same document.
#include "quirelet/sign/validation_cache.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "quirelet/cos/locked_cache.hpp"

namespace quirelet::sign {
namespace {

constexpr std::uint64_t kDecodeLimit = 0x40000000;

// Folds one 64-bit word into the running hash through the process-seeded number hash.
std::size_t absorb(std::size_t hash, std::uint64_t word) {
  const cos::SeededNumberHash seeded;
  hash = seeded(static_cast<std::uint32_t>(word) ^ static_cast<std::uint32_t>(hash)) ^ (hash >> 32);
  return seeded(static_cast<std::uint32_t>(word >> 32) ^ static_cast<std::uint32_t>(hash)) ^ (hash << 7);
}

std::size_t absorb(std::size_t hash, const Fingerprint& fingerprint) {
  for (std::size_t at = 0; at < fingerprint.size(); at += 8) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < 8; ++i) word = word << 8 | fingerprint[at + i];
    hash = absorb(hash, word);
  }
  return hash;
}

}  // namespace

std::size_t ValidationKeyHash::operator()(const DigestKey& key) const noexcept {
  std::size_t hash = absorb(absorb(absorb(0, key.l1), key.o2), key.end);
  hash = absorb(hash, static_cast<std::uint64_t>(key.algorithm));
  return absorb(hash, key.fingerprint);
}

std::size_t ValidationKeyHash::operator()(const RevisionKey& key) const noexcept {
  return absorb(absorb(1, key.end), key.fingerprint);
}

std::vector<std::uint8_t> digest_byte_ranges(ValidationCache& cache, DigestAlgorithm algorithm,
                                             std::span<const std::uint8_t> file, std::uint64_t l1, std::uint64_t o2,
                                             std::uint64_t end) {
  // Callers check the range against the file first; out-of-order offsets are only pulled back
  // inside it so that no read can leave the file.
  end = std::min<std::uint64_t>(end, file.size());
  o2 = std::min(o2, end);
  l1 = std::min(l1, o2);
  const DigestKey key{l1, o2, end, algorithm, sampled_fingerprint(file.first(end))};
  std::optional<std::vector<std::uint8_t>> cached;
  cache.digests.with([&](DigestMap& map) {
    if (const auto it = map.find(key); it != map.end()) cached = it->second;
  });
  if (cached) return std::move(*cached);

  const std::array<std::span<const std::uint8_t>, 2> pieces{file.first(l1), file.subspan(o2, end - o2)};
  std::vector<std::uint8_t> digest = compute_digest(algorithm, pieces);
  DigestMap released;
  cache.digests.with([&](DigestMap& map) {
    if (map.size() >= kMaxCachedDigests) released.swap(map);
    map.insert_or_assign(key, digest);
  });
  return digest;
}

std::optional<cos::CosDocument> load_signed_revision(ValidationCache& cache, std::span<const std::uint8_t> file,
                                                     std::uint64_t end) {
  if (end > file.size()) return std::nullopt;
  const RevisionKey key{end, sampled_fingerprint(file.first(end))};
  std::optional<cos::CosDocument> cached;
  cache.revisions.with([&](RevisionMap& map) {
    if (const auto it = map.find(key); it != map.end()) cached = it->second.clone();
  });
  if (cached) return cached;

  base::SharedBytes bytes(std::vector<std::uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(end)));
  auto loaded = cos::load_document(std::move(bytes), std::nullopt, kDecodeLimit);
  if (!loaded) return std::nullopt;
  // Released after the lock is given back, so dropping old revisions never blocks a lookup.
  RevisionMap released;
  cache.revisions.with([&](RevisionMap& map) {
    if (map.size() >= kMaxCachedRevisions) released.swap(map);
    map.try_emplace(key, loaded->clone());
  });
  return std::move(*loaded);
}

}  // namespace quirelet::sign
