#pragma once
// Decrypting the strings and streams of one indirect object with the crypt filters of an
// encrypted document.
#include <cstdint>
#include <expected>

#include "quirelet/pdf-reader/crypt_context.hpp"
#include "quirelet/pdf-reader/document.hpp"

namespace quirelet::pdf_reader {

// The named filters of the encryption dictionary's CF entry; never fails, unusable entries
// are left out.
[[nodiscard]] CryptFilterTable build_crypt_filter_table(const TolerantDocument& document);

// Decrypts `object` in place with the numbers of the indirect object it is or belongs to.
// Cross-reference streams, Metadata kept in clear and values inside stream dictionaries are
// left alone. On failure what was already decrypted stays decrypted.
[[nodiscard]] std::expected<void, TolerantDecryptionError> decrypt_object(const TolerantCryptContext& context,
                                                                          std::uint32_t number,
                                                                          std::uint16_t generation,
                                                                          TolerantObject& object);

}  // namespace quirelet::pdf_reader
