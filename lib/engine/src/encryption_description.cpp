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

std::optional<EncryptionDescription> describe_encryption(const DocumentSession& session) {
  if (!session.document) return std::nullopt;
  const cos::CosDocument& cos = *session.document;
  const auto& handler = cos.encryption_changed() ? cos.new_security() : cos.security();
  if (handler == nullptr) return std::nullopt;
  EncryptionDescription description;
  description.method = encryption_method_text(handler->dict);
  description.permissions = handler->dict.p;
  description.pending = cos.encryption_changed();
  description.opened_with_owner = !description.pending && !handler->opened_as_user;
  description.unrestricted = description.opened_with_owner;
  return description;
}

}  // namespace quirelet::engine
