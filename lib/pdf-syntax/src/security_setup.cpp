#include <algorithm>
#include <utility>

#include "quirelet/crypt/security_handler.hpp"
#include "quirelet/pdf-syntax/security.hpp"

namespace quirelet::pdf_syntax {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kMd5KeyLimit = 16;

// A name that /CF does not hold, the standard "Identity" among them, leaves the data as stored.
CryptMethod method_named(const std::vector<CryptFilterEntry>& filters, std::string_view name) {
  const auto entry =
      std::find_if(filters.rbegin(), filters.rend(), [name](const CryptFilterEntry& e) { return e.name == name; });
  return entry == filters.rend() ? CryptMethod::None : entry->method;
}

struct KeyPlan {
  HandlerKind kind = HandlerKind::None;
  std::size_t key_length = 0;  // bytes
};

std::expected<KeyPlan, DecryptionError> plan_for_version(std::uint8_t v, std::optional<std::uint16_t> length_bits) {
  switch (v) {
    case 1: return KeyPlan{HandlerKind::Rc4, 5};
    case 2: return KeyPlan{HandlerKind::Rc4, length_bits.value_or(40) / 8u};
    case 4: return KeyPlan{HandlerKind::CryptFilters, length_bits.value_or(128) / 8u};
    case 5: return KeyPlan{HandlerKind::CryptFiltersAes256, 32};
    default: return std::unexpected(DecryptionError::UnsupportedAlgorithm);
  }
}

crypt::CryptMethod shared_method(CryptMethod method) noexcept {
  switch (method) {
    case CryptMethod::None: return crypt::CryptMethod::None;
    case CryptMethod::V2: return crypt::CryptMethod::Rc4;
    case CryptMethod::AESV2: return crypt::CryptMethod::AesV2;
    case CryptMethod::AESV3: return crypt::CryptMethod::AesV3;
  }
  return crypt::CryptMethod::None;
}

// The dictionary as the crypt library's shared password check reads it: the one check every
// layer uses, so the renderer opens a file with exactly the passwords the object layer accepts
// (owner and user, Unicode passwords prepared alike, the same /U, /OE and /UE lengths and
// revisions). A renderer of its own stricter rules would refuse pages that `info`, `text` and
// `edit` of the same file open.
crypt::EncryptionDict shared_dict(const EncryptionEntries& entries, const KeyPlan& plan) {
  crypt::EncryptionDict dict;
  dict.filter = "Standard";  // checked before
  dict.o = *entries.o;
  dict.u = *entries.u;
  if (entries.oe) dict.oe = *entries.oe;
  if (entries.ue) dict.ue = *entries.ue;
  dict.v = *entries.v;
  dict.r = *entries.r;
  dict.length = static_cast<std::int64_t>(plan.key_length * 8);
  // Only /V 2 leaves the length to the writer; /V 1 is 40 bits by definition.
  dict.length_known = entries.length.has_value() || *entries.v != 2;
  dict.p = *entries.p;
  dict.encrypt_metadata = entries.encrypt_metadata;
  // What the check needs to see that only embedded files are encrypted; the methods this
  // handler decrypts with are chosen apart, by read_crypt_filters.
  for (const CryptFilterEntry& entry : entries.crypt_filters)
    dict.crypt_filters.push_back({entry.name, shared_method(entry.method), entry.on_embedded_file_open});
  dict.stm_f = entries.stm_f.value_or("Identity");
  dict.str_f = entries.str_f.value_or("Identity");
  dict.eff = entries.eff.value_or("");
  return dict;
}

}  // namespace

std::optional<CryptMethod> crypt_method_from_cfm(std::string_view cfm) noexcept {
  if (cfm == "None" || cfm == "Identity") return CryptMethod::None;
  if (cfm == "V2") return CryptMethod::V2;
  if (cfm == "AESV2") return CryptMethod::AESV2;
  if (cfm == "AESV3") return CryptMethod::AESV3;
  return std::nullopt;
}

std::expected<CryptMethods, DecryptionError> read_crypt_filters(const EncryptionEntries& entries) {
  if (!entries.stm_f || !entries.str_f) return std::unexpected(DecryptionError::InvalidEncryption);
  return CryptMethods{method_named(entries.crypt_filters, *entries.stm_f),
                      method_named(entries.crypt_filters, *entries.str_f)};
}

std::expected<SyntaxSecurityHandler, DecryptionError> setup_security_handler(const EncryptionEntries& entries,
                                                                             std::span<const std::uint8_t> file_id,
                                                                             std::span<const std::uint8_t> password) {
  if (!entries.filter) return std::unexpected(DecryptionError::InvalidEncryption);
  if (*entries.filter != "Standard") return std::unexpected(DecryptionError::UnsupportedAlgorithm);
  if (!entries.v) return std::unexpected(DecryptionError::InvalidEncryption);
  const auto plan = plan_for_version(*entries.v, entries.length);
  if (!plan) return std::unexpected(plan.error());
  if (plan->key_length == 0) return std::unexpected(DecryptionError::InvalidEncryption);

  SyntaxSecurityHandler handler;
  handler.kind = plan->kind;
  if (plan->kind != HandlerKind::Rc4) {
    const auto methods = read_crypt_filters(entries);
    if (!methods) return std::unexpected(methods.error());
    handler.stream_method = methods->stream;
    handler.string_method = methods->string;
  }
  if (!entries.r || !entries.o || !entries.u || !entries.p) return std::unexpected(DecryptionError::InvalidEncryption);
  // The key is cut from one MD5 digest, so a longer key cannot be derived at all.
  if (*entries.r < 5 && plan->key_length > kMd5KeyLimit) return std::unexpected(DecryptionError::InvalidEncryption);
  auto shared = crypt::authenticate_password(shared_dict(entries, *plan), file_id, password);
  if (!shared) {
    return std::unexpected(shared.error().kind == crypt::CryptErrorKind::WrongPassword
                               ? DecryptionError::PasswordProtected
                               : DecryptionError::InvalidEncryption);
  }
  // Opened without the password of its embedded files, the document has no key; this handler
  // never decrypts embedded files, and nothing else of such a document is encrypted.
  if (shared->embedded_files_locked) return handler;
  // A shorter crypt-filter key is widened only now, after it has been checked against /U in
  // its own length, the same way the object layer widens it.
  handler.file_key = crypt::object_file_key(*entries.v, std::move(shared->file_key));
  return handler;
}

}  // namespace quirelet::pdf_syntax
