#include <algorithm>

#include "quirelet/crypt/key_derivation.hpp"
#include "quirelet/crypt/primitives.hpp"
#include "quirelet/pdf-syntax/aes.hpp"
#include "quirelet/pdf-syntax/security.hpp"

namespace quirelet::pdf_syntax {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

constexpr std::size_t kMd5Size = 16;
constexpr std::size_t kMaxSha2Password = 127;
constexpr int kExtraMd5Rounds = 50;

void append(Bytes& out, ByteView data) {
  out.insert(out.end(), data.begin(), data.end());
}

void append_le32(Bytes& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

bool starts_with(ByteView data, ByteView prefix) {
  return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

}  // namespace

// The object layer's derivation of the same name cuts /O to 32 bytes and clamps the key
// length to 5..16; here /O enters whole and the length is whatever the dictionary gave.
Bytes compute_file_key(ByteView password, bool encrypt_metadata, std::uint8_t revision, std::uint16_t key_length,
                       ByteView o, std::int32_t p, ByteView file_id) {
  const std::size_t size = std::min<std::size_t>(key_length, kMd5Size);
  Bytes material;
  append(material, crypt::padded_password(password));
  append(material, o);
  append_le32(material, static_cast<std::uint32_t>(p));
  append(material, file_id);
  if (revision >= 4 && !encrypt_metadata) append_le32(material, 0xFFFFFFFFu);
  auto digest = crypt::md5(material);
  if (revision >= 3) {
    for (int i = 0; i < kExtraMd5Rounds; ++i) digest = crypt::md5(ByteView(digest).first(size));
  }
  return Bytes(digest.begin(), digest.begin() + static_cast<std::ptrdiff_t>(size));
}

std::expected<void, DecryptionError> check_user_password(std::uint8_t revision, ByteView file_key, ByteView file_id,
                                                         ByteView u) {
  if (revision < 2 || revision > 4) return std::unexpected(DecryptionError::InvalidEncryption);
  const auto expected = crypt::compute_user_value(revision, file_id, file_key);
  // Revision 2 stores the whole 32-byte value; later revisions only 16 meaningful bytes,
  // followed by filler that every writer chooses differently.
  const bool matches = revision == 2 ? u.size() == expected.size() && starts_with(u, expected)
                                     : starts_with(u, ByteView(expected).first(16));
  if (!matches) return std::unexpected(DecryptionError::PasswordProtected);
  return {};
}

std::array<std::uint8_t, 32> compute_password_hash(ByteView password, std::span<const std::uint8_t, 8> salt,
                                                   std::optional<std::span<const std::uint8_t, 48>> user_key,
                                                   std::uint8_t revision) {
  // The object layer's hash iterates for revision 6 only; every revision after 5 iterates here.
  const std::int64_t hash_revision = revision == 5 ? 5 : 6;
  const ByteView used = password.first(std::min(password.size(), kMaxSha2Password));
  return crypt::revision6_hash(hash_revision, used, salt, user_key ? ByteView(*user_key) : ByteView());
}

std::expected<Bytes, DecryptionError> retrieve_file_key_aes256(const EncryptionEntries& entries, std::uint8_t revision,
                                                               ByteView password, ByteView o, ByteView u) {
  if (o.size() < 48 || u.size() < 48) return std::unexpected(DecryptionError::InvalidEncryption);
  const std::span<const std::uint8_t, 48> user_key = u.first<48>();

  // The owner password is tried first, so a password that is both opens as owner.
  std::array<std::uint8_t, 32> intermediate{};
  const std::optional<Bytes>* encrypted_key = nullptr;
  if (starts_with(o, compute_password_hash(password, o.subspan<32, 8>(), user_key, revision))) {
    intermediate = compute_password_hash(password, o.subspan<40, 8>(), user_key, revision);
    encrypted_key = &entries.oe;
  } else if (starts_with(u, compute_password_hash(password, u.subspan<32, 8>(), std::nullopt, revision))) {
    intermediate = compute_password_hash(password, u.subspan<40, 8>(), std::nullopt, revision);
    encrypted_key = &entries.ue;
  } else {
    return std::unexpected(DecryptionError::PasswordProtected);
  }

  if (!*encrypted_key || (*encrypted_key)->size() != 32) return std::unexpected(DecryptionError::InvalidEncryption);
  const auto schedule = aes256_expand_key(intermediate);  // 32 bytes by construction
  const std::array<std::uint8_t, 16> zero_iv{};
  return aes256_cbc_decrypt(*schedule, **encrypted_key, zero_iv, PaddingRemoval::Off);
}

}  // namespace quirelet::pdf_syntax
