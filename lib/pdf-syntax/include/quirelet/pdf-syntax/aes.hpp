#pragma once
// AES as the renderer uses it: CBC decryption of whole blocks under a key whose size has been
// checked once, up front. The cipher itself is the one the object layer uses.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quirelet::pdf_syntax {

// A key of exactly N bytes (16 for AES-128, 32 for AES-256). Only the expand functions below
// make one, so holding one means the key size is right. The round keys are expanded inside
// the cipher library on each use; this step decides only whether the key can be used at all.
template <std::size_t N>
class AesKeySchedule {
  static_assert(N == 16 || N == 32);

 public:
  [[nodiscard]] std::span<const std::uint8_t, N> key() const noexcept { return key_; }

 private:
  explicit AesKeySchedule(std::span<const std::uint8_t, N> key) noexcept {
    for (std::size_t i = 0; i < N; ++i) key_[i] = key[i];
  }
  friend std::optional<AesKeySchedule<16>> aes128_expand_key(std::span<const std::uint8_t> key) noexcept;
  friend std::optional<AesKeySchedule<32>> aes256_expand_key(std::span<const std::uint8_t> key) noexcept;

  std::array<std::uint8_t, N> key_{};
};
using Aes128KeySchedule = AesKeySchedule<16>;
using Aes256KeySchedule = AesKeySchedule<32>;

// Nothing unless `key` is exactly 16 (AES-128) or 32 (AES-256) bytes.
[[nodiscard]] std::optional<Aes128KeySchedule> aes128_expand_key(std::span<const std::uint8_t> key) noexcept;
[[nodiscard]] std::optional<Aes256KeySchedule> aes256_expand_key(std::span<const std::uint8_t> key) noexcept;

// Whether CBC decryption drops a padding tail: when the last byte v is 1 to 16 and the last v
// bytes all equal v they go; any other tail is kept whole and is not an error.
enum class PaddingRemoval : std::uint8_t { Off, On };

// Decrypts the whole 16-byte blocks of `data` in CBC mode; a trailing partial block is left
// out, so fewer than 16 bytes give empty output. Never fails.
[[nodiscard]] std::vector<std::uint8_t> aes128_cbc_decrypt(const Aes128KeySchedule& schedule,
                                                           std::span<const std::uint8_t> data,
                                                           std::span<const std::uint8_t, 16> iv,
                                                           PaddingRemoval padding);
[[nodiscard]] std::vector<std::uint8_t> aes256_cbc_decrypt(const Aes256KeySchedule& schedule,
                                                           std::span<const std::uint8_t> data,
                                                           std::span<const std::uint8_t, 16> iv,
                                                           PaddingRemoval padding);

}  // namespace quirelet::pdf_syntax
