#pragma once
// SASLprep (RFC 4013): the string preparation of passwords for AES-256 encryption.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace quirelet::crypt {

// Why a string was refused: a prohibited character, an unassigned code point, a breach of the
// bidirectional rule, or input that is not UTF-8 at all.
enum class SaslprepError : std::uint8_t { Rejected, NotUtf8 };

// Maps, NFKC-normalises and checks UTF-8 text as a stored string (unassigned code points are
// refused). The result is UTF-8.
[[nodiscard]] std::expected<std::string, SaslprepError> saslprep(std::string_view text);

}  // namespace quirelet::crypt
