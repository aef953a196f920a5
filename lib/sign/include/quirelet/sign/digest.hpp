#pragma once
// The hash functions the signing code knows, found by their object identifiers.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quirelet::sign {

// A class around the enumeration, so that the table's columns are the type's own members
// (`DigestAlgorithm::oid`, `DigestAlgorithm::from_oid`, ...); the members still read
// `DigestAlgorithm::Sha256` and switch like an enumeration.
class DigestAlgorithm {
 public:
  enum Member : std::uint8_t {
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

  constexpr DigestAlgorithm() noexcept = default;
  constexpr DigestAlgorithm(Member member) noexcept : member_(member) {}  // NOLINT(google-explicit-constructor)
  constexpr operator Member() const noexcept { return member_; }          // NOLINT(google-explicit-constructor)

  [[nodiscard]] std::string_view name() const noexcept;
  [[nodiscard]] std::string_view oid() const noexcept;
  [[nodiscard]] std::size_t output_len() const noexcept;
  // Exact text match only.
  [[nodiscard]] static std::optional<DigestAlgorithm> from_oid(std::string_view oid) noexcept;

 private:
  Member member_ = Sha1;
};

// The digest of the pieces taken in order as one message.
[[nodiscard]] std::vector<std::uint8_t> compute_digest(DigestAlgorithm algorithm,
                                                       std::span<const std::span<const std::uint8_t>> pieces);
[[nodiscard]] std::vector<std::uint8_t> compute_digest(DigestAlgorithm algorithm, std::span<const std::uint8_t> data);

}  // namespace quirelet::sign
