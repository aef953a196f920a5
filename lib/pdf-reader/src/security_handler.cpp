// Password checks and file keys of the standard security handler, revisions 2 to 6. The
// password itself is prepared and checked by the one shared check of the crypt library, so every
// layer that opens encrypted files accepts exactly the same passwords; what stays here is
// reading the values that check needs from a tolerant document.
#include "quirelet/crypt/security_handler.hpp"

#include <string>
#include <string_view>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/pdf-reader/security.hpp"

namespace quirelet::pdf_reader {
namespace {

using Kind = TolerantDecryptionError::Kind;

constexpr std::size_t kMaxLegacyKeyBits = 128;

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

crypt::EncryptionDict shared_dict(const TolerantEncryptParams& params) {
  crypt::EncryptionDict dict;
  dict.filter = "Standard";  // the caller has refused every other handler
  dict.o = params.o;
  dict.u = params.u;
  dict.oe = params.oe;
  dict.ue = params.ue;
  dict.perms = params.perms;
  dict.v = params.v;
  dict.r = params.r;
  dict.length = static_cast<std::int64_t>(params.key_length.value_or(40));
  // Only /V 2 leaves the length to the writer; /V 1 is 40 bits by definition.
  dict.length_known = params.key_length.has_value() || params.v != 2;
  dict.p = static_cast<std::int32_t>(params.p);
  dict.encrypt_metadata = params.encrypt_metadata;
  return dict;
}

TolerantDecryptionError from_shared(const crypt::CryptError& error) {
  switch (error.kind) {
    case crypt::CryptErrorKind::WrongPassword: return Kind::IncorrectPassword;
    case crypt::CryptErrorKind::Malformed: return Kind::InvalidHashLength;
    case crypt::CryptErrorKind::Unsupported: return Kind::UnsupportedRevision;
    case crypt::CryptErrorKind::StringPrep:
      if (error.prohibited == 0) return StringPrepFailure{StringPrepFailure::Kind::ProhibitedBidirectionalText, 0};
      return StringPrepFailure{StringPrepFailure::Kind::ProhibitedCharacter, error.prohibited};
  }
  return Kind::IncorrectPassword;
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

std::expected<Bytes, TolerantDecryptionError> compute_file_key(const TolerantEncryptParams& params,
                                                               const TolerantDocument& document, ByteView password) {
  ByteView file_id;
  if (is_legacy_revision(params.r)) {
    const auto id = first_file_id(document);
    if (!id) return std::unexpected(id.error());
    file_id = *id;
    // The MD5 key is cut from one digest: a longer key cannot be derived at all.
    if (params.r >= 3 && params.key_length && *params.key_length > kMaxLegacyKeyBits)
      return std::unexpected(Kind::InvalidKeyLength);
    if (params.u.size() < (params.r == 2 ? 32U : 16U)) return std::unexpected(Kind::InvalidHashLength);
  } else if (!is_revision6_family(params.r)) {
    return std::unexpected(Kind::UnsupportedRevision);
  }
  auto handler = crypt::authenticate_password(shared_dict(params), file_id, password);
  if (!handler) return std::unexpected(from_shared(handler.error()));
  return std::move(handler->file_key);
}

std::expected<void, TolerantError> check_password(const TolerantDocument& document, ByteView password) {
  if (!document.encryption_dictionary()) return std::unexpected(errors::NotEncrypted{});
  auto params = TolerantEncryptParams::read(document);
  if (!params) return std::unexpected(std::move(params.error()));
  const auto key = compute_file_key(*params, document, password);
  if (!key) return std::unexpected(errors::Decryption{key.error()});
  return {};
}

}  // namespace quirelet::pdf_reader
