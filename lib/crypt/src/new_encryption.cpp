/*
 * Builds the encryption dictionary and the file key for a document that is to be encrypted. The
 * chosen algorithm first fixes version, revision, key length and crypt filters; then the password
 * entries are computed, by the MD5 scheme or by the revision 6 scheme. AES-256 takes its file key
 * and salts from the seed and not from a random source, so equal settings give equal output. The
 * builder reports no failure, so a password that SASLprep refuses shows up only through the
 * separate check.
 */
#include "quirelet/crypt/new_encryption.hpp"

#include <string_view>
#include <utility>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/crypt/key_derivation.hpp"

namespace quirelet::crypt {
namespace {

// Fixed labels that separate the values derived from one seed. They must never change: the
// same seed has to give the same file in every build.
constexpr std::string_view kFileKeyLabel = "file key";
constexpr std::string_view kSaltsLabel = "salts";
constexpr std::string_view kPermsLabel = "perms filler";
// The length of this label is hashed into the file identifier along with its text, so a change to
// it would change the identifier of every seed.
static_assert(kFileIdentifierLabel.size() == 11);

ByteView view_of(std::string_view text) {
  return base::byte_view(text);
}

void append(Bytes& out, ByteView data) {
  out.insert(out.end(), data.begin(), data.end());
}

void append_le64(Bytes& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Fills in all that does not depend on a password; /O and /U are left to the two schemes. With no
// permission granted dict.p is 0xFFFFF0C0, or -3904; with all of them it is 0xFFFFFFFC, or -4.
EncryptionDict dictionary_for(const EncryptionSettings& settings) {
  EncryptionDict dict;
  dict.filter = "Standard";
  // Only the documented permission bits come from the caller; reserved bits keep the values
  // readers expect.
  dict.p = static_cast<std::int32_t>((settings.permissions & 0xF3Cu) | 0xFFFFF0C0u);
  dict.stm_f.clear();
  dict.str_f.clear();
  switch (settings.algorithm) {
    case EncryptionAlgorithm::Rc4_40:
      dict.v = 1;
      dict.r = 2;
      dict.length = 40;
      break;
    case EncryptionAlgorithm::Rc4_128:
      dict.v = 2;
      dict.r = 3;
      dict.length = 128;
      break;
    case EncryptionAlgorithm::Aes128:
      dict.v = 4;
      dict.r = 4;
      dict.length = 128;
      break;
    case EncryptionAlgorithm::Aes256:
      dict.v = 5;
      dict.r = 6;
      dict.length = 256;
      break;
  }
  if (dict.v >= 4) {
    dict.crypt_filters.push_back({"StdCF", dict.v == 4 ? CryptMethod::AesV2 : CryptMethod::AesV3});
    dict.stm_f = "StdCF";
    dict.str_f = "StdCF";
    // Older versions do not take over this setting, so a request to leave metadata unencrypted has
    // no effect on the RC4 algorithms.
    dict.encrypt_metadata = settings.encrypt_metadata;
  }
  return dict;
}

StandardSecurityHandler md5_encryption(EncryptionDict dict, const EncryptionSettings& settings, ByteView file_id) {
  const Bytes u = pdf_doc_password(view_of(settings.user_password));
  // Without an owner password the user password serves as both, and opening the file with it then
  // matches as owner, the role tried first.
  const Bytes o = settings.owner_password.empty() ? u : pdf_doc_password(view_of(settings.owner_password));
  const Bytes owner_key = compute_owner_key(dict.r, dict.length, o);
  dict.o = rc4(owner_key, padded_password(u));
  if (dict.r >= 3) {
    // The masks go up from 1 to 19 after the plain pass; recover_user_password undoes them from 19
    // down to 0.
    for (std::uint8_t i = 1; i <= 19; ++i) dict.o = rc4_with_mask(owner_key, i, dict.o);
  }
  // The file key hashes the finished /O, and /U is computed from the file key, so this order is
  // fixed.
  Bytes file_key = compute_file_key({dict.r, dict.length, dict.o, dict.p, dict.encrypt_metadata, file_id}, u);
  const auto user_value = compute_user_value(dict.r, file_id, file_key);
  dict.u.assign(user_value.begin(), user_value.end());
  return StandardSecurityHandler{std::move(dict), std::move(file_key), u, false};
}

StandardSecurityHandler aes256_encryption(EncryptionDict dict, const EncryptionSettings& settings) {
  const Bytes file_key = derive_bytes(settings.seed, kFileKeyLabel, 32);
  const Bytes salts = derive_bytes(settings.seed, kSaltsLabel, 32);
  const ByteView s(salts);
  const Bytes u = saslprep_password(view_of(settings.user_password));
  const Bytes o = saslprep_password(view_of(settings.owner_password));
  const std::array<std::uint8_t, 16> zero_iv{};

  // The 32 salt bytes serve as four salts of 8: user check, user key, owner check, owner key.
  const auto user_hash = revision6_hash(6, u, s.subspan(0, 8), {});
  dict.u.assign(user_hash.begin(), user_hash.end());
  // /U becomes 32 hash bytes and two salts, 48 in all; authenticate_r6 reads the salts back at
  // offsets 32 and 40.
  append(dict.u, s.subspan(0, 16));
  dict.ue = aes_cbc_encrypt(revision6_hash(6, u, s.subspan(8, 8), {}), zero_iv, file_key, Padding::None);

  // The owner hashes cover all 48 bytes of /U, so /U must be complete here, and a later change to
  // it would invalidate /O and /OE.
  const auto owner_hash = revision6_hash(6, o, s.subspan(16, 8), dict.u);
  dict.o.assign(owner_hash.begin(), owner_hash.end());
  append(dict.o, s.subspan(16, 16));
  dict.oe = aes_cbc_encrypt(revision6_hash(6, o, s.subspan(24, 8), dict.u), zero_iv, file_key, Padding::None);

  // The parts add up to one block: 4 permission bytes, 4 of 0xFF, the metadata flag, 3 letters and
  // 4 filler bytes. With a zero vector, CBC on a single block equals plain ECB.
  Bytes perms;
  for (int i = 0; i < 4; ++i) perms.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(dict.p) >> (8 * i)));
  perms.insert(perms.end(), 4, 0xFF);
  perms.push_back(dict.encrypt_metadata ? 'T' : 'F');
  perms.insert(perms.end(), {'a', 'd', 'b'});
  append(perms, derive_bytes(settings.seed, kPermsLabel, 4));
  dict.perms = aes_cbc_encrypt(file_key, zero_iv, perms, Padding::None);
  return StandardSecurityHandler{std::move(dict), file_key, std::nullopt, false};
}

}  // namespace

StandardSecurityHandler new_encryption(const EncryptionSettings& settings, ByteView file_id) {
  EncryptionDict dict = dictionary_for(settings);
  // The file identifier plays no part in the AES-256 scheme, whereas the MD5 schemes hash it into
  // the file key.
  if (settings.algorithm == EncryptionAlgorithm::Aes256) return aes256_encryption(std::move(dict), settings);
  return md5_encryption(std::move(dict), settings, file_id);
}

std::optional<CryptError> refused_password(const EncryptionSettings& settings) {
  // The other algorithms use pdf_doc_password, which drops characters it can't encode and refuses
  // nothing.
  if (settings.algorithm != EncryptionAlgorithm::Aes256) return std::nullopt;
  for (const std::string& text : {settings.user_password, settings.owner_password}) {
    if (auto refusal = saslprep_refusal(view_of(text))) return refusal;
  }
  return std::nullopt;
}

std::array<std::uint8_t, 16> new_file_identifier(const std::array<std::uint8_t, 32>& seed) {
  std::array<std::uint8_t, 16> id{};
  // Each 64-bit hash fills half of the identifier, and the half number in the hashed bytes makes
  // the two differ.
  for (std::uint8_t half = 0; half < 2; ++half) {
    Bytes material;
    append_le64(material, seed.size());
    append(material, seed);
    material.push_back(half);
    append_le64(material, kFileIdentifierLabel.size());
    append(material, view_of(kFileIdentifierLabel));
    const std::uint64_t value = siphash13(0, 0, material);
    // The bytes go in with the highest first: 0x0102030405060708 is stored as 01 to 08.
    for (int i = 0; i < 8; ++i) id[half * 8 + i] = static_cast<std::uint8_t>(value >> (8 * (7 - i)));
  }
  return id;
}

}  // namespace quirelet::crypt
