#pragma once
// The 128-bit fingerprints that key the renderer's caches: SipHash-1-3 with both key words zero
// and the 128-bit finalisation, so a fingerprint is the same in every run and on every thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "quirelet/pdf-syntax/dict.hpp"
#include "quirelet/pdf-syntax/stream.hpp"

namespace quirelet::pdf_interpret {

struct SoftMask;

// The two output words, the first word first.
struct Fingerprint {
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  friend constexpr bool operator==(const Fingerprint&, const Fingerprint&) = default;
};

struct FingerprintHash {
  [[nodiscard]] std::size_t operator()(const Fingerprint& f) const noexcept {
    return static_cast<std::size_t>(f.first ^ (f.second * 0x9E3779B97F4A7C15ULL));
  }
};

// Incremental SipHash-1-3-128: feeding bytes in one piece or in several gives the same
// fingerprint. Fingerprints use the zero key; hash maps may key it with a seed of their own.
class Fingerprinter {
 public:
  explicit Fingerprinter(std::uint64_t k0 = 0, std::uint64_t k1 = 0) noexcept;
  void update(std::span<const std::uint8_t> bytes) noexcept;
  // 8 bytes little-endian.
  void update_u64(std::uint64_t value) noexcept;
  void update_u32(std::uint32_t value) noexcept;
  [[nodiscard]] Fingerprint finish() const noexcept;

 private:
  std::array<std::uint64_t, 4> v_{};
  std::uint64_t tail_ = 0;  // pending bytes, little-endian
  std::size_t tail_len_ = 0;
  std::uint64_t total_ = 0;
};

[[nodiscard]] Fingerprint fingerprint_of(std::span<const std::uint8_t> bytes) noexcept;
// The length of the dictionary's source text (8 bytes little-endian), then that text; the
// stream data take no part. A stream without a dictionary hashes as empty text.
[[nodiscard]] Fingerprint stream_dict_fingerprint(const pdf_syntax::SyntaxStream& stream) noexcept;
// The same over a dictionary's source text (none counts as empty): the font cache's key.
[[nodiscard]] Fingerprint dict_source_fingerprint(const pdf_syntax::SyntaxDict* dict) noexcept;
// One byte, with no length before it.
[[nodiscard]] Fingerprint byte_fingerprint(std::uint8_t byte) noexcept;
// A soft mask's rendered image: the group's object number and generation (4 bytes each, little
// endian), then the 16 bytes of the fingerprint of the count 6 and the six CTM numbers' bit
// patterns. Other fields of the mask take no part.
[[nodiscard]] Fingerprint render_cache_key(const SoftMask& mask) noexcept;
// The font cache's key of a font dictionary: dict_source_fingerprint of it (none: empty text).
using FontCacheKey = Fingerprint;
[[nodiscard]] inline FontCacheKey font_cache_key(const pdf_syntax::SyntaxDict* font_dict) noexcept {
  return dict_source_fingerprint(font_dict);
}

}  // namespace quirelet::pdf_interpret
