#include "quirelet/engine/encryption_description.hpp"

namespace quirelet::engine {

std::string encryption_method_text(const crypt::EncryptionDict& dict) {
  if (!dict.eff.empty() && dict.stm_f == "Identity" && dict.str_f == "Identity") return "Attachments only";
  if (dict.v >= 5) return "AES, 256-bit";
  if (dict.v == 4) {
    for (const auto& filter : dict.crypt_filters) {
      if (filter.name == dict.stm_f && filter.method == crypt::CryptMethod::AesV2) return "AES, 128-bit";
    }
    return "RC4, 128-bit";
  }
  return dict.length <= 40 ? "RC4, 40-bit" : "RC4, 128-bit";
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
