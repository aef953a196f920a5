#include "quirelet/pdf-syntax/aes.hpp"

#include "quirelet/crypt/primitives.hpp"

namespace quirelet::pdf_syntax {
namespace {

crypt::Padding to_crypt(PaddingRemoval padding) noexcept {
  return padding == PaddingRemoval::On ? crypt::Padding::Pkcs7 : crypt::Padding::None;
}

}  // namespace

std::optional<Aes128KeySchedule> aes128_expand_key(std::span<const std::uint8_t> key) noexcept {
  if (key.size() != 16) return std::nullopt;
  return Aes128KeySchedule(key.first<16>());
}

std::optional<Aes256KeySchedule> aes256_expand_key(std::span<const std::uint8_t> key) noexcept {
  if (key.size() != 32) return std::nullopt;
  return Aes256KeySchedule(key.first<32>());
}

// The object layer's cipher selects AES-128 or AES-256 by the key size and decrypts whole
// blocks with the same tolerant padding rule, so both sizes go straight to it.
std::vector<std::uint8_t> aes128_cbc_decrypt(const Aes128KeySchedule& schedule, std::span<const std::uint8_t> data,
                                             std::span<const std::uint8_t, 16> iv, PaddingRemoval padding) {
  return crypt::aes_cbc_decrypt(schedule.key(), iv, data, to_crypt(padding));
}

std::vector<std::uint8_t> aes256_cbc_decrypt(const Aes256KeySchedule& schedule, std::span<const std::uint8_t> data,
                                             std::span<const std::uint8_t, 16> iv, PaddingRemoval padding) {
  return crypt::aes_cbc_decrypt(schedule.key(), iv, data, to_crypt(padding));
}

}  // namespace quirelet::pdf_syntax
