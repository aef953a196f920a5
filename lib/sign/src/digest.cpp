// Digests through OpenSSL's EVP interface; RIPEMD-160 lives in its default provider from 3.0.7
// on and in the legacy provider before that, so a private library context loads both.
#include "quirelet/sign/digest.hpp"

#include <openssl/evp.h>

#include <array>
#include <cstdlib>

#include "openssl_context.hpp"

namespace quirelet::sign {
namespace {

// The position of a row is its identity: row() indexes the table with the algorithm's enumerator
// value, and from_oid casts a found position back to a Member. The length is in bytes.
struct DigestRow {
  std::string_view name;
  std::string_view oid;
  std::size_t length;
  const char* openssl_name;
};

// Rows must stand in the order of the DigestAlgorithm members. Swapping two rows would give one
// algorithm the OID, length and OpenSSL name of another without a compile error.
constexpr std::array<DigestRow, 12> kDigests{{
    {"SHA-1", "1.3.14.3.2.26", 20, "SHA1"},
    {"SHA-224", "2.16.840.1.101.3.4.2.4", 28, "SHA224"},
    {"SHA-256", "2.16.840.1.101.3.4.2.1", 32, "SHA256"},
    {"SHA-384", "2.16.840.1.101.3.4.2.2", 48, "SHA384"},
    {"SHA-512", "2.16.840.1.101.3.4.2.3", 64, "SHA512"},
    {"SHA-512/224", "2.16.840.1.101.3.4.2.5", 28, "SHA512-224"},
    {"SHA-512/256", "2.16.840.1.101.3.4.2.6", 32, "SHA512-256"},
    {"SHA3-224", "2.16.840.1.101.3.4.2.7", 28, "SHA3-224"},
    {"SHA3-256", "2.16.840.1.101.3.4.2.8", 32, "SHA3-256"},
    {"SHA3-384", "2.16.840.1.101.3.4.2.9", 48, "SHA3-384"},
    {"SHA3-512", "2.16.840.1.101.3.4.2.10", 64, "SHA3-512"},
    {"RIPEMD-160", "1.3.36.3.2.1", 20, "RIPEMD160"},
}};

const DigestRow& row(DigestAlgorithm algorithm) {
  return kDigests[static_cast<std::size_t>(algorithm)];
}

}  // namespace

std::string_view DigestAlgorithm::name() const noexcept {
  return row(*this).name;
}
std::string_view DigestAlgorithm::oid() const noexcept {
  return row(*this).oid;
}
std::size_t DigestAlgorithm::output_len() const noexcept {
  return row(*this).length;
}

// Compares the dotted text exactly. "1.3.14.3.2.26" is found at position 0 and becomes the member
// with value 0; an OID outside the table gives nullopt, which callers treat as an unsupported
// hash.
std::optional<DigestAlgorithm> DigestAlgorithm::from_oid(std::string_view oid) noexcept {
  for (std::size_t i = 0; i < kDigests.size(); ++i) {
    if (kDigests[i].oid == oid) return DigestAlgorithm(static_cast<Member>(i));
  }
  return std::nullopt;
}

const EVP_MD* evp_digest(DigestAlgorithm algorithm) {
  return detail::fetch_digest(row(algorithm).openssl_name);
}

// The pieces are hashed in order as one run of bytes, so {"ab", "c"} gives the same digest as
// {"abc"}. No pieces at all gives the digest of empty input.
std::vector<std::uint8_t> compute_digest(DigestAlgorithm algorithm,
                                         std::span<const std::span<const std::uint8_t>> pieces) {
  const EVP_MD* md = evp_digest(algorithm);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  std::vector<std::uint8_t> out(row(algorithm).length);
  unsigned int written = 0;
  // A digest that cannot be computed here would be a broken OpenSSL installation.
  if (md == nullptr || ctx == nullptr || EVP_DigestInit_ex(ctx, md, nullptr) != 1) std::abort();
  for (auto piece : pieces) {
    // An empty span may carry a null data pointer, so it is skipped; it would add nothing to the
    // digest.
    if (!piece.empty() && EVP_DigestUpdate(ctx, piece.data(), piece.size()) != 1) std::abort();
  }
  // The count OpenSSL reports must equal the table's length, for instance 32 for SHA-256, or the
  // process aborts.
  if (EVP_DigestFinal_ex(ctx, out.data(), &written) != 1 || written != out.size()) std::abort();
  EVP_MD_CTX_free(ctx);
  return out;
}

std::vector<std::uint8_t> compute_digest(DigestAlgorithm algorithm, std::span<const std::uint8_t> data) {
  const std::span<const std::uint8_t> pieces[] = {data};
  return compute_digest(algorithm, pieces);
}

}  // namespace quirelet::sign
