/*
 * Encrypts objects on their way into a saved file, and refuses beforehand the saves that locked
 * embedded files rule out.
 */
#include "write_cipher.hpp"

#include <algorithm>

#include "quirelet/cos/security.hpp"

namespace quirelet::cos {

CosObject WriteCipher::apply(CosObject object, std::optional<std::uint32_t> loaded_number, std::uint32_t number,
                             std::uint16_t generation) const {
  if (handler_ == nullptr) return object;
  // Compared by the loaded number, since the number being written may differ from it; the key
  // below is made for the written one.
  if (loaded_number && exempt_number_ && *loaded_number == *exempt_number_) return object;
  return crypt_object(object, *handler_, number, generation, CryptDirection::Encrypt);
}

std::expected<void, CosError> check_locked_embedded_files(const CosDocument& document, bool full_rewrite) {
  const SecurityHandlerRef& loaded = document.security();
  if (loaded == nullptr || !loaded->embedded_files_locked) return {};
  // Only AES-256 encrypts with the file key alone; the other ciphers key each object by its number.
  const bool keyed_by_number = std::ranges::any_of(loaded->dict.crypt_filters, [](const CryptFilterEntry& filter) {
    return filter.method != CryptMethod::None && filter.method != CryptMethod::AesV3;
  });
  // A save that keeps the encryption and is no full rewrite passes even with ciphers keyed by
  // number.
  if (document.encryption_changed() || (full_rewrite && keyed_by_number))
    return std::unexpected(CosError::password_required());
  return {};
}

}  // namespace quirelet::cos
