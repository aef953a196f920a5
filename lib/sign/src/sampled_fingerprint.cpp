// A cheap identity of a large byte slice: 64 samples of 1 KiB spread from its first to its last
// byte, and its length, hashed together. At most 64 KiB + 8 bytes are read whatever the size.
#include <algorithm>
#include <array>

#include "quirelet/sign/validation_cache.hpp"

namespace quirelet::sign {
namespace {

constexpr std::uint64_t kSampleSize = 1024;
constexpr std::uint64_t kSamples = 64;

}  // namespace

Fingerprint sampled_fingerprint(std::span<const std::uint8_t> bytes) {
  const std::uint64_t length = bytes.size();
  const std::uint64_t step = length < kSampleSize ? 0 : length - kSampleSize;
  std::array<std::span<const std::uint8_t>, kSamples + 1> pieces;
  for (std::uint64_t i = 0; i < kSamples; ++i) {
    const std::uint64_t offset = i * step / (kSamples - 1);
    pieces[i] = bytes.subspan(offset, std::min(offset + kSampleSize, length) - offset);
  }
  std::array<std::uint8_t, 8> length_piece{};
  for (std::size_t i = 0; i < length_piece.size(); ++i) {
    length_piece[i] = static_cast<std::uint8_t>(length >> (8 * (length_piece.size() - 1 - i)));
  }
  pieces[kSamples] = length_piece;
  const std::vector<std::uint8_t> digest = compute_digest(DigestAlgorithm::Sha256, pieces);
  Fingerprint fingerprint{};
  if (digest.size() == fingerprint.size()) std::ranges::copy(digest, fingerprint.begin());
  return fingerprint;
}

}  // namespace quirelet::sign
