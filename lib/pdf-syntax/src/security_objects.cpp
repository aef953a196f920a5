#include "quirelet/crypt/primitives.hpp"
#include "quirelet/crypt/security_handler.hpp"
#include "quirelet/pdf-syntax/aes.hpp"
#include "quirelet/pdf-syntax/security.hpp"

namespace quirelet::pdf_syntax {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

constexpr std::size_t kAesBlock = 16;

// The salted MD5 of file key, object number and generation is the same in both layers; only
// its low two generation bytes enter it, so the narrowing loses nothing.
Bytes object_key(ByteView file_key, crypt::CryptMethod method, std::uint32_t number, std::uint32_t generation) {
  return crypt::object_key(file_key, method, number, static_cast<std::uint16_t>(generation));
}

// AES data carry their initialisation vector in the first block; data without it cannot be
// decrypted at all, while an empty body after it is simply empty text.
std::optional<Bytes> decrypt_aesv3(ByteView file_key, ByteView data) {
  const auto schedule = aes256_expand_key(file_key);
  if (!schedule || data.size() < kAesBlock) return std::nullopt;
  return aes256_cbc_decrypt(*schedule, data.subspan(kAesBlock), data.first<kAesBlock>(), PaddingRemoval::On);
}

}  // namespace

Bytes decrypt_rc4_object(ByteView file_key, ByteView data, std::uint32_t number, std::uint32_t generation) {
  return crypt::rc4(object_key(file_key, crypt::CryptMethod::Rc4, number, generation), data);
}

std::optional<Bytes> decrypt_aesv2_object(ByteView file_key, ByteView data, std::uint32_t number,
                                          std::uint32_t generation) {
  const auto schedule = aes128_expand_key(object_key(file_key, crypt::CryptMethod::AesV2, number, generation));
  if (!schedule || data.size() < kAesBlock) return std::nullopt;
  return aes128_cbc_decrypt(*schedule, data.subspan(kAesBlock), data.first<kAesBlock>(), PaddingRemoval::On);
}

std::optional<Bytes> SyntaxSecurityHandler::decrypt(std::uint32_t number, std::uint32_t generation, ByteView data,
                                                    CryptTarget target) const {
  switch (kind) {
    case HandlerKind::None: return Bytes(data.begin(), data.end());
    case HandlerKind::Rc4: return decrypt_rc4_object(file_key, data, number, generation);
    case HandlerKind::CryptFilters:
    case HandlerKind::CryptFiltersAes256: break;
  }
  switch (target == CryptTarget::StreamData ? stream_method : string_method) {
    case CryptMethod::None: return Bytes(data.begin(), data.end());
    case CryptMethod::V2: return decrypt_rc4_object(file_key, data, number, generation);
    case CryptMethod::AESV2: return decrypt_aesv2_object(file_key, data, number, generation);
    case CryptMethod::AESV3: return decrypt_aesv3(file_key, data);
  }
  return std::nullopt;  // a kind or method outside the enumerations decrypts nothing
}

}  // namespace quirelet::pdf_syntax
