// Password checks and file keys of the standard security handler, revisions 2 to 6.
#include <algorithm>
#include <array>

#include "quirelet/crypt/key_derivation.hpp"
#include "quirelet/crypt/primitives.hpp"
#include "quirelet/pdf-reader/security.hpp"

namespace quirelet::pdf_reader {
namespace {

using Kind = TolerantDecryptionError::Kind;

constexpr std::size_t kMaxLegacyKey = 16;
constexpr std::size_t kLegacyDigestRounds = 50;

bool is_legacy_revision(std::int64_t r) noexcept {
  return r >= 2 && r <= 4;
}
bool is_revision6_family(std::int64_t r) noexcept {
  return r == 5 || r == 6;
}

void append(Bytes& out, ByteView bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// The first element of the trailer's ID, read as stored.
std::expected<ByteView, TolerantDecryptionError> first_file_id(const TolerantDocument& document) {
  const auto id = document.trailer.get("ID");
  if (!id) return std::unexpected(Kind::MissingFileID);
  const auto array = (*id)->as_array();
  if (!array || (*array)->empty()) return std::unexpected(Kind::InvalidType);
  const auto first = (*array)->front().as_string_bytes();
  if (!first) return std::unexpected(Kind::InvalidType);
  return *first;
}

// Bytes of the key for revisions 2 to 4; the owner check always uses 5 for revision 2.
std::size_t legacy_key_size(const TolerantEncryptParams& params) noexcept {
  if (params.key_length && params.r >= 3) return *params.key_length / 8;
  return 5;
}

// The 20 RC4 passes of revisions 3 and 4 with the key XORed by each mask in turn.
Bytes rc4_passes(ByteView key, ByteView data, bool descending) {
  Bytes out(data.begin(), data.end());
  for (int step = 0; step < 20; ++step) {
    const int mask = descending ? 19 - step : step;
    out = crypt::rc4_with_mask(key, static_cast<std::uint8_t>(mask), out);
  }
  return out;
}

bool starts_with(ByteView value, ByteView expected) noexcept {
  return value.size() >= expected.size() && std::equal(expected.begin(), expected.end(), value.begin());
}

// Slices of O and U from revision 5: hash, validation salt, key salt.
ByteView hash_part(ByteView value) noexcept {
  return value.first(32);
}
ByteView validation_salt(ByteView value) noexcept {
  return value.subspan(32, 8);
}
ByteView key_salt(ByteView value) noexcept {
  return value.subspan(40, 8);
}

bool owner_test(const TolerantEncryptParams& params, ByteView password) {
  const auto hash = revision6_hash(params.r, password, validation_salt(params.o), ByteView(params.u));
  return std::ranges::equal(hash, hash_part(params.o));
}

bool user_test(const TolerantEncryptParams& params, ByteView password) {
  const auto hash = revision6_hash(params.r, password, validation_salt(params.u), std::nullopt);
  return std::ranges::equal(hash, hash_part(params.u));
}

// The file key of revisions 5 and 6: OE or UE decrypted under the intermediate key.
Bytes unwrap_file_key(const std::array<std::uint8_t, 32>& intermediate, ByteView wrapped) {
  constexpr std::array<std::uint8_t, 16> kZeroIv{};
  return crypt::aes_cbc_decrypt(intermediate, kZeroIv, wrapped, crypt::Padding::None);
}

std::expected<Bytes, TolerantDecryptionError> revision6_file_key(const TolerantEncryptParams& params,
                                                                 ByteView password) {
  if (owner_test(params, password)) {
    // The owner's key needs no Perms check.
    return unwrap_file_key(revision6_hash(params.r, password, key_salt(params.o), ByteView(params.u)), params.oe);
  }
  if (user_test(params, password)) {
    Bytes key = unwrap_file_key(revision6_hash(params.r, password, key_salt(params.u), std::nullopt), params.ue);
    const auto perms = check_perms(params, key);
    if (!perms) return std::unexpected(perms.error());
    return key;
  }
  return std::unexpected(Kind::IncorrectPassword);
}

}  // namespace

std::expected<Bytes, TolerantDecryptionError> legacy_file_key(const TolerantEncryptParams& params,
                                                              const TolerantDocument& document, ByteView password) {
  const auto file_id = first_file_id(document);
  if (!file_id) return std::unexpected(file_id.error());
  const auto padded = crypt::padded_password(password);
  Bytes input(padded.begin(), padded.end());
  append(input, params.o);
  const auto p = static_cast<std::uint32_t>(params.p);
  input.insert(input.end(), {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8),
                             static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 24)});
  append(input, *file_id);
  if (params.r >= 4 && !params.encrypt_metadata) input.insert(input.end(), {0xFF, 0xFF, 0xFF, 0xFF});
  const std::size_t n = legacy_key_size(params);
  if (n > kMaxLegacyKey) return std::unexpected(Kind::InvalidKeyLength);
  auto digest = crypt::md5(input);
  if (params.r >= 3) {
    for (std::size_t i = 0; i < kLegacyDigestRounds; ++i) digest = crypt::md5(ByteView(digest).first(n));
  }
  return Bytes(digest.begin(), digest.begin() + static_cast<std::ptrdiff_t>(n));
}

std::expected<void, TolerantDecryptionError> check_user_value(const TolerantEncryptParams& params,
                                                              const TolerantDocument& document, ByteView password) {
  if (!is_legacy_revision(params.r)) return std::unexpected(Kind::InvalidRevision);
  const auto key = legacy_file_key(params, document, password);
  if (!key) return std::unexpected(key.error());
  Bytes computed;
  if (params.r == 2) {
    computed = rc4(*key, crypt::kPasswordPad);
  } else {
    const auto file_id = first_file_id(document);
    if (!file_id) return std::unexpected(file_id.error());
    Bytes input(crypt::kPasswordPad.begin(), crypt::kPasswordPad.end());
    append(input, *file_id);
    const auto digest = crypt::md5(input);
    computed = rc4_passes(*key, digest, false);
  }
  if (params.u.size() < computed.size()) return std::unexpected(Kind::InvalidHashLength);
  if (!starts_with(params.u, computed)) return std::unexpected(Kind::IncorrectPassword);
  return {};
}

std::optional<Bytes> user_password_from_owner(const TolerantEncryptParams& params, ByteView password) {
  const auto padded = crypt::padded_password(password);
  auto digest = crypt::md5(padded);
  if (params.r >= 3) {
    for (std::size_t i = 0; i < kLegacyDigestRounds; ++i) digest = crypt::md5(digest);
  }
  const std::size_t n = params.r == 2 ? 5 : legacy_key_size(params);
  if (n > kMaxLegacyKey) return std::nullopt;
  const ByteView key = ByteView(digest).first(n);
  if (params.r == 2) return rc4(key, params.o);
  return rc4_passes(key, params.o, true);
}

std::array<std::uint8_t, 32> revision6_hash(std::int64_t revision, ByteView password, ByteView salt,
                                            std::optional<ByteView> user_value) {
  return crypt::revision6_hash(revision, password, salt, user_value.value_or(ByteView{}));
}

std::expected<void, TolerantDecryptionError> check_perms(const TolerantEncryptParams& params, ByteView file_key) {
  constexpr std::array<std::uint8_t, 16> kZeroIv{};
  // One block under a zero vector: CBC reduces to the plain block cipher.
  const Bytes perms = crypt::aes_cbc_decrypt(file_key, kZeroIv, params.perms, crypt::Padding::None);
  if (perms.size() < 16) return std::unexpected(Kind::IncorrectPassword);
  const auto p = static_cast<std::uint32_t>(params.p);
  const bool ok = perms[9] == 'a' && perms[10] == 'd' && perms[11] == 'b' && perms[0] == static_cast<std::uint8_t>(p) &&
                  perms[1] == static_cast<std::uint8_t>(p >> 8) && perms[2] == static_cast<std::uint8_t>(p >> 16) &&
                  perms[8] == (params.encrypt_metadata ? 'T' : 'F');
  if (!ok) return std::unexpected(Kind::IncorrectPassword);
  return {};
}

std::expected<void, TolerantError> check_password(const TolerantDocument& document, ByteView password) {
  if (!document.encryption_dictionary()) return std::unexpected(errors::NotEncrypted{});
  auto params = TolerantEncryptParams::read(document);
  if (!params) return std::unexpected(std::move(params.error()));
  if (is_legacy_revision(params->r)) {
    const Bytes prepared = pdfdoc_password(password);
    // Both checks always run; a failure reports the user side.
    const auto recovered = user_password_from_owner(*params, prepared);
    const bool owner = recovered && check_user_value(*params, document, *recovered).has_value();
    const auto user = check_user_value(*params, document, prepared);
    if (owner || user) return {};
    return std::unexpected(errors::Decryption{user.error()});
  }
  if (is_revision6_family(params->r)) {
    const auto prepared = saslprep_password(password);
    if (!prepared) return std::unexpected(errors::Decryption{prepared.error()});
    const bool owner = owner_test(*params, *prepared);
    const bool user = user_test(*params, *prepared);
    if (owner || user) return {};
    return std::unexpected(errors::Decryption{TolerantDecryptionError(Kind::IncorrectPassword)});
  }
  return std::unexpected(errors::Decryption{TolerantDecryptionError(Kind::UnsupportedRevision)});
}

std::expected<Bytes, TolerantDecryptionError> compute_file_key(const TolerantEncryptParams& params,
                                                               const TolerantDocument& document, ByteView password) {
  if (is_legacy_revision(params.r)) {
    const Bytes prepared = pdfdoc_password(password);
    if (check_user_value(params, document, prepared)) return legacy_file_key(params, document, prepared);
    // An owner password opens the file through the user password that O hides.
    if (const auto recovered = user_password_from_owner(params, prepared)) {
      if (check_user_value(params, document, *recovered)) return legacy_file_key(params, document, *recovered);
    }
    return legacy_file_key(params, document, prepared);
  }
  if (is_revision6_family(params.r)) {
    const auto prepared = saslprep_password(password);
    if (!prepared) return std::unexpected(prepared.error());
    return revision6_file_key(params, *prepared);
  }
  return std::unexpected(Kind::UnsupportedRevision);
}

}  // namespace quirelet::pdf_reader
