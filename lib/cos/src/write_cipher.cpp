#include "write_cipher.hpp"

#include "quirelet/cos/security.hpp"

namespace quirelet::cos {

CosObject WriteCipher::apply(CosObject object, std::optional<std::uint32_t> loaded_number, std::uint32_t number,
                             std::uint16_t generation) const {
  if (handler_ == nullptr) return object;
  if (loaded_number && exempt_number_ && *loaded_number == *exempt_number_) return object;
  return crypt_object(object, *handler_, number, generation, CryptDirection::Encrypt);
}

}  // namespace quirelet::cos
