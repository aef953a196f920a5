#pragma once
// The hash functions the signing code knows, found by their object identifiers.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quirelet::sign {

enum class DigestAlgorithm : std::uint8_t {
  Sha1,
  Sha224,
  Sha256,
  Sha384,
  Sha512,
  Sha512_224,
  Sha512_256,
  Sha3_224,
  Sha3_256,
  Sha3_384,
  Sha3_512,
  Ripemd160,
};

[[nodiscard]] std::string_view digest_name(DigestAlgorithm algorithm) noexcept;
[[nodiscard]] std::string_view digest_oid(DigestAlgorithm algorithm) noexcept;
[[nodiscard]] std::size_t digest_output_len(DigestAlgorithm algorithm) noexcept;
// Exact text match only.
[[nodiscard]] std::optional<DigestAlgorithm> digest_from_oid(std::string_view oid) noexcept;

// The digest of the pieces taken in order as one message.
[[nodiscard]] std::vector<std::uint8_t> compute_digest(DigestAlgorithm algorithm,
                                                       std::span<const std::span<const std::uint8_t>> pieces);
[[nodiscard]] std::vector<std::uint8_t> compute_digest(DigestAlgorithm algorithm, std::span<const std::uint8_t> data);

}  // namespace quirelet::sign
