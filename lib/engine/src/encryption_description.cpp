/*
 * Describes a document's encryption from its security handler: the cipher and key length as text,
 * the permission bits, and whether it was opened with owner rights.
 */
#include "quirelet/engine/encryption_description.hpp"

#include <algorithm>

namespace quirelet::engine {

std::string encryption_method_text(const crypt::EncryptionDict& dict) {
  if (dict.v >= 1 && dict.v <= 3) return dict.length <= 40 ? "RC4, 40-bit" : "RC4, 128-bit";
  // From version 4 the streams' crypt filter decides; one that is not defined (Identity
  // included) leaves the streams in the clear, so only attachments can carry protection.
  const auto filter = std::ranges::find(dict.crypt_filters, dict.stm_f, &crypt::CryptFilterEntry::name);
  if (filter == dict.crypt_filters.end()) return "Attachments only";
  switch (filter->method) {
    case crypt::CryptMethod::None: return "Attachments only";
    case crypt::CryptMethod::Rc4: return "RC4, 128-bit";
    case crypt::CryptMethod::AesV2: return "AES, 128-bit";
    case crypt::CryptMethod::AesV3: return "AES, 256-bit";
  }
  return "Attachments only";
}

std::optional<EncryptionInfo> describe_encryption(const DocumentSession& session) {
  if (!session.document) return std::nullopt;
  const cos::CosDocument& cos = *session.document;
  // After an edit has changed the encryption, the new handler is described and not the one the
  // document was opened with. Without a handler there is no description.
  const auto& handler = cos.encryption_changed() ? cos.new_security() : cos.security();
  if (handler == nullptr) return std::nullopt;
  EncryptionInfo description;
  description.algorithm = encryption_method_text(handler->dict);
  description.permissions = handler->dict.p;
  description.security_changed = cos.encryption_changed();
  // A changed handler has not been opened with any password yet, so opened_with_owner, and
  // full_access with it, stays false until then.
  description.opened_with_owner = !description.security_changed && !handler->opened_as_user;
  description.full_access = description.opened_with_owner;
  return description;
}

}  // namespace quirelet::engine
