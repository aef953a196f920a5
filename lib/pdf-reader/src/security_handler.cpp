// Password checks and file keys of the standard security handler, revisions 2 to 6, on the
// tolerant reader's own reading of the encryption dictionary. The passwords are prepared by the
// crypt library's rules (PDFDocEncoding, SASLprep), but a password SASLprep refuses fails here with
// the reason; the checks and keys are computed step by step, so that each failure keeps its kind.
#include "quirelet/crypt/security_handler.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/crypt/key_derivation.hpp"
#include "quirelet/pdf-reader/security.hpp"

namespace quirelet::pdf_reader {
namespace {

using Kind = TolerantDecryptionError::Kind;

constexpr std::size_t kMaxLegacyKeyBytes = 16;
constexpr std::size_t kSaltSize = 8;
constexpr std::size_t kValidationSalt = 32;
constexpr std::size_t kKeySalt = 40;
constexpr std::size_t kUserValueSize = 48;

bool is_legacy_revision(std::int64_t r) noexcept {
  return r >= 2 && r <= 4;
}
bool is_revision6_family(std::int64_t r) noexcept {
  return r == 5 || r == 6;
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

// The key length in bytes of the MD5 keys: the known length from revision 3 on, else 5.
std::size_t legacy_key_bytes(const TolerantEncryptParams& params) {
  if (params.r >= 3 && params.key_length) return *params.key_length / 8;
  return 5;
}

template <std::size_t N>
void append(Bytes& out, const std::array<std::uint8_t, N>& data) {
  out.insert(out.end(), data.begin(), data.end());
}
void append(Bytes& out, ByteView data) {
  out.insert(out.end(), data.begin(), data.end());
}

Bytes with_mask(ByteView key, std::uint8_t mask) {
  Bytes masked(key.begin(), key.end());
  for (std::uint8_t& b : masked) b ^= mask;
  return masked;
}

// The user password hidden in O, recovered with the owner password (Algorithm 7); none when the
// owner key would be longer than one digest.
std::optional<Bytes> user_password_from_owner(const TolerantEncryptParams& params, ByteView password) {
  auto digest = crypt::md5(crypt::padded_password(password));
  if (params.r >= 3) {
    for (int i = 0; i < 50; ++i) digest = crypt::md5(digest);
  }
  const std::size_t n = params.r == 2 ? 5 : legacy_key_bytes(params);
  if (n > kMaxLegacyKeyBytes) return std::nullopt;
  const ByteView key = ByteView(digest).first(n);
  Bytes value = params.o;
  if (params.r == 2) return rc4(key, value);
  for (int mask = 19; mask >= 0; --mask) value = rc4(with_mask(key, static_cast<std::uint8_t>(mask)), value);
  return value;
}

// The owner check: the password is the owner password when the value it recovers from O passes
// the user check.
std::optional<Bytes> owner_check(const TolerantEncryptParams& params, const TolerantDocument& document,
                                 ByteView password) {
  auto user = user_password_from_owner(params, password);
  if (!user || !check_user_value(params, document, *user)) return std::nullopt;
  return user;
}

// The parameters to try a legacy password with. A revision 3 or 4 file that states no key length
// is tried with the 40-bit default first, then with every other length up to 128 bits: a writer
// that left /Length out (or misspelt it) must not turn a file every other reader opens into one
// that refuses its passwords.
std::vector<TolerantEncryptParams> legacy_key_length_candidates(const TolerantEncryptParams& params) {
  if (params.r < 3 || params.key_length) return {params};
  std::vector<TolerantEncryptParams> candidates;
  for (std::size_t bytes = 5; bytes <= kMaxLegacyKeyBytes; ++bytes) {
    candidates.push_back(params);
    candidates.back().key_length = bytes * 8;
  }
  std::swap(candidates[1], candidates.back());
  return candidates;
}

std::expected<Bytes, TolerantDecryptionError> prepared_password(std::int64_t revision, ByteView password) {
  if (!is_revision6_family(revision)) return crypt::pdf_doc_password(password);
  // The other layers go on with the bytes of a refused password; this reader names the refusal.
  if (const auto refusal = crypt::saslprep_refusal(password)) {
    if (refusal->prohibited == 0) {
      return std::unexpected(StringPrepFailure{StringPrepFailure::Kind::ProhibitedBidirectionalText, 0});
    }
    return std::unexpected(StringPrepFailure{StringPrepFailure::Kind::ProhibitedCharacter, refusal->prohibited});
  }
  return crypt::saslprep_password(password);
}

bool hash_matches(const std::array<std::uint8_t, 32>& hash, ByteView value) {
  return std::equal(hash.begin(), hash.end(), value.begin());
}

bool owner_test(const TolerantEncryptParams& params, ByteView password) {
  const ByteView o(params.o);
  const ByteView u = ByteView(params.u).first(kUserValueSize);
  return hash_matches(revision6_hash(params.r, password, o.subspan(kValidationSalt, kSaltSize), u), o);
}

bool user_test(const TolerantEncryptParams& params, ByteView password) {
  const ByteView u(params.u);
  return hash_matches(revision6_hash(params.r, password, u.subspan(kValidationSalt, kSaltSize), std::nullopt), u);
}

// OE or UE decrypted under the intermediate key: AES-256, zero initialisation vector, no padding.
Bytes unwrap_file_key(const std::array<std::uint8_t, 32>& intermediate, ByteView wrapped) {
  return crypt::aes_cbc_decrypt(intermediate, {}, wrapped, crypt::Padding::None);
}

// Entries are read as stored, as the rest of the encryption dictionary is.
std::string name_text(const TolerantDictionary& dict, std::string_view key, std::string_view fallback) {
  const auto value = dict.get(key);
  if (!value) return std::string(fallback);
  const auto name = (*value)->as_name();
  return name ? std::string(base::text_view(*name)) : std::string(fallback);
}

crypt::CryptMethod method_of(const TolerantDictionary& filter) {
  const std::string cfm = name_text(filter, "CFM", "");
  if (cfm == "V2") return crypt::CryptMethod::Rc4;
  if (cfm == "AESV2") return crypt::CryptMethod::AesV2;
  if (cfm == "AESV3") return crypt::CryptMethod::AesV3;
  return crypt::CryptMethod::None;
}

}  // namespace

bool encrypts_only_embedded_files(const TolerantDocument& document) {
  const auto found = document.encryption_dictionary();
  if (!found) return false;
  const TolerantDictionary& encrypt = **found;
  crypt::EncryptionDict dict;
  const auto v = encrypt.get("V");
  if (!v) return false;
  const auto version = (*v)->as_integer();
  const auto cf = encrypt.get("CF");
  if (!version || !cf) return false;
  const auto filters = (*cf)->as_dictionary();
  if (!filters) return false;
  dict.v = *version;
  dict.stm_f = name_text(encrypt, "StmF", "Identity");
  dict.str_f = name_text(encrypt, "StrF", "Identity");
  dict.eff = name_text(encrypt, "EFF", "");
  for (const auto& entry : (*filters)->entries()) {
    const auto filter = entry.value.as_dictionary();
    if (!filter) continue;
    dict.crypt_filters.push_back({std::string(base::text_view(entry.key)), method_of(**filter),
                                  name_text(**filter, "AuthEvent", "") == "EFOpen"});
  }
  return crypt::encrypts_only_embedded_files(dict);
}

std::expected<Bytes, TolerantDecryptionError> legacy_file_key(const TolerantEncryptParams& params,
                                                              const TolerantDocument& document, ByteView password) {
  const auto id = first_file_id(document);
  if (!id) return std::unexpected(id.error());
  Bytes material;
  append(material, crypt::padded_password(password));
  append(material, params.o);
  const auto p = static_cast<std::uint32_t>(params.p);
  for (int i = 0; i < 4; ++i) material.push_back(static_cast<std::uint8_t>(p >> (8 * i)));
  append(material, *id);
  if (params.r >= 4 && !params.encrypt_metadata) material.insert(material.end(), 4, 0xFF);
  auto digest = crypt::md5(material);
  const std::size_t n = legacy_key_bytes(params);
  if (n > kMaxLegacyKeyBytes) return std::unexpected(Kind::InvalidKeyLength);
  if (params.r >= 3) {
    for (int i = 0; i < 50; ++i) digest = crypt::md5(ByteView(digest).first(n));
  }
  return Bytes(digest.begin(), digest.begin() + static_cast<std::ptrdiff_t>(n));
}

std::expected<void, TolerantDecryptionError> check_user_value(const TolerantEncryptParams& params,
                                                              const TolerantDocument& document, ByteView password) {
  if (!is_legacy_revision(params.r)) return std::unexpected(Kind::InvalidRevision);
  const auto key = legacy_file_key(params, document, password);
  if (!key) return std::unexpected(key.error());
  Bytes value;
  if (params.r == 2) {
    value = rc4(*key, crypt::kPasswordPad);
  } else {
    const auto id = first_file_id(document);
    if (!id) return std::unexpected(id.error());
    Bytes material(crypt::kPasswordPad.begin(), crypt::kPasswordPad.end());
    append(material, *id);
    const auto digest = crypt::md5(material);
    value = rc4(*key, digest);
    for (std::uint8_t i = 1; i <= 19; ++i) value = rc4(with_mask(*key, i), value);
    // The value is completed to 32 bytes with random bytes where one is written; they are never
    // compared, so a check leaves them out.
  }
  if (params.u.size() < value.size()) return std::unexpected(Kind::InvalidHashLength);
  if (!std::equal(value.begin(), value.end(), params.u.begin())) return std::unexpected(Kind::IncorrectPassword);
  return {};
}

std::array<std::uint8_t, 32> revision6_hash(std::int64_t revision, ByteView password, ByteView salt,
                                            std::optional<ByteView> user_value) {
  const ByteView pw = password.first(std::min<std::size_t>(password.size(), 127));
  const ByteView udata = user_value.value_or(ByteView());
  Bytes material;
  append(material, pw);
  append(material, salt);
  append(material, udata);
  const auto first = crypt::sha256(material);
  Bytes k(first.begin(), first.end());
  if (revision == 6) {
    constexpr std::size_t kLongestK = 64;
    constexpr std::size_t kRepeats = 64;
    Bytes k1;
    k1.reserve(kRepeats * (pw.size() + kLongestK + udata.size()));
    for (unsigned round = 1;; ++round) {
      k1.clear();
      for (std::size_t i = 0; i < kRepeats; ++i) {
        append(k1, pw);
        append(k1, k);
        append(k1, udata);
      }
      const ByteView key(k);
      const Bytes e = crypt::aes_cbc_encrypt(key.first(16), key.subspan(16, 16), k1, crypt::Padding::None);
      unsigned sum = 0;
      for (std::size_t i = 0; i < 16; ++i) sum += e[i];
      switch (sum % 3) {
        case 0: {
          const auto d = crypt::sha256(e);
          k.assign(d.begin(), d.end());
          break;
        }
        case 1: {
          const auto d = crypt::sha384(e);
          k.assign(d.begin(), d.end());
          break;
        }
        default: {
          const auto d = crypt::sha512(e);
          k.assign(d.begin(), d.end());
          break;
        }
      }
      if (round >= 64 && e.back() + 32U <= round) break;
    }
  }
  std::array<std::uint8_t, 32> out{};
  std::copy_n(k.begin(), out.size(), out.begin());
  return out;
}

std::expected<void, TolerantDecryptionError> check_perms(const TolerantEncryptParams& params, ByteView file_key) {
  // One block without chaining: CBC under a zero initialisation vector is exactly that.
  const Bytes plain = crypt::aes_cbc_decrypt(file_key, {}, ByteView(params.perms).first(16), crypt::Padding::None);
  if (plain.size() < 16) return std::unexpected(Kind::IncorrectPassword);
  const auto p = static_cast<std::uint64_t>(params.p);
  const bool marker = plain[9] == 'a' && plain[10] == 'd' && plain[11] == 'b';
  const bool permissions = plain[0] == (p & 0xFF) && plain[1] == ((p >> 8) & 0xFF) && plain[2] == ((p >> 16) & 0xFF);
  const bool metadata = plain[8] == (params.encrypt_metadata ? 'T' : 'F');
  if (!marker || !permissions || !metadata) return std::unexpected(Kind::IncorrectPassword);
  return {};
}

std::expected<Bytes, TolerantDecryptionError> compute_file_key(const TolerantEncryptParams& params,
                                                               const TolerantDocument& document, ByteView password) {
  if (!is_legacy_revision(params.r) && !is_revision6_family(params.r)) {
    return std::unexpected(Kind::UnsupportedRevision);
  }
  const auto prepared = prepared_password(params.r, password);
  if (!prepared) return std::unexpected(prepared.error());
  if (is_legacy_revision(params.r)) {
    for (const TolerantEncryptParams& candidate : legacy_key_length_candidates(params)) {
      if (check_user_value(candidate, document, *prepared)) return legacy_file_key(candidate, document, *prepared);
      if (const auto user = owner_check(candidate, document, *prepared)) {
        return legacy_file_key(candidate, document, *user);
      }
    }
    // Used without a prior check_password: the key of the password as it stands.
    return legacy_file_key(params, document, *prepared);
  }
  const ByteView u = ByteView(params.u).first(kUserValueSize);
  if (owner_test(params, *prepared)) {
    const ByteView key_salt = ByteView(params.o).subspan(kKeySalt, kSaltSize);
    return unwrap_file_key(revision6_hash(params.r, *prepared, key_salt, u), params.oe);
  }
  if (user_test(params, *prepared)) {
    const ByteView key_salt = ByteView(params.u).subspan(kKeySalt, kSaltSize);
    Bytes key = unwrap_file_key(revision6_hash(params.r, *prepared, key_salt, std::nullopt), params.ue);
    if (auto perms = check_perms(params, key); !perms) return std::unexpected(perms.error());
    return key;
  }
  return std::unexpected(Kind::IncorrectPassword);
}

std::expected<void, TolerantError> check_password(const TolerantDocument& document, ByteView password) {
  if (!document.encryption_dictionary()) return std::unexpected(errors::NotEncrypted{});
  auto params = TolerantEncryptParams::read(document);
  if (!params) return std::unexpected(std::move(params.error()));
  if (!is_legacy_revision(params->r) && !is_revision6_family(params->r)) {
    return std::unexpected(errors::Decryption{Kind::UnsupportedRevision});
  }
  const auto prepared = prepared_password(params->r, password);
  if (!prepared) return std::unexpected(errors::Decryption{prepared.error()});
  if (is_legacy_revision(params->r)) {
    // Both checks run; a failure reports the user side's error at the stated (or default) length.
    std::optional<TolerantDecryptionError> first_error;
    for (const TolerantEncryptParams& candidate : legacy_key_length_candidates(*params)) {
      const bool owner = owner_check(candidate, document, *prepared).has_value();
      const auto user = check_user_value(candidate, document, *prepared);
      if (owner || user) return {};
      if (!first_error) first_error = user.error();
    }
    return std::unexpected(errors::Decryption{*first_error});
  }
  const bool owner = owner_test(*params, *prepared);
  const bool user = user_test(*params, *prepared);
  if (owner || user) return {};
  return std::unexpected(errors::Decryption{Kind::IncorrectPassword});
}

}  // namespace quirelet::pdf_reader
