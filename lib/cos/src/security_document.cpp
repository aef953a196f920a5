// Installing, replacing and removing the encryption of a document.
#include <memory>
#include <utility>

#include "document_internal.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/cos/security.hpp"

namespace quirelet::cos {
namespace {

// The first element of a direct /ID array when it is a non-empty string; empty otherwise.
Bytes first_identifier(const CosObject* id) {
  const CosArray* array = id != nullptr ? id->as_array() : nullptr;
  if (array == nullptr || array->empty()) return {};
  const CosString* first = (*array)[0].as_string();
  return first != nullptr ? first->bytes : Bytes();
}

CosError to_cos_error(const CryptError& error, bool password_given) {
  switch (error.kind) {
    case CryptErrorKind::WrongPassword:
      return password_given ? CosError::wrong_password() : CosError::password_required();
    case CryptErrorKind::Unsupported:
    case CryptErrorKind::Malformed: return CosError::unsupported_security(error.describe());
    case CryptErrorKind::StringPrep: return CosError::unusable_password(error.describe());
  }
  std::unreachable();
}

// The old encryption dictionary object is dropped from the next save.
void delete_encryption_object(CosDocument& document) {
  if (const auto old = document.trailer().get_reference("Encrypt")) document.delete_object(old->number);
}

// The identifier that new encryption keys are bound to: the existing one when /ID is a pair,
// else a new one derived from the seed and written to the trailer.
Bytes identifier_for_new_encryption(CosDocument& document, const EncryptionSettings& settings) {
  const CosObject* id = document.trailer().get("ID");
  if (id != nullptr && id->as_array() != nullptr && id->as_array()->size() == 2) return first_identifier(id);
  const auto made = crypt::new_file_identifier(settings.seed);
  const Bytes bytes(made.begin(), made.end());
  document.set_trailer_entry("ID", CosArray{CosString{bytes, true}, CosString{bytes, true}});
  return bytes;
}

}  // namespace

std::expected<void, CosError> load_security_handler(CosDocument& document, const CosObject& value,
                                                    std::optional<std::span<const std::uint8_t>> password) {
  // A new handler changes what every object reads as; holders of the old token must notice.
  detail::DocumentInternals::identity(document) = std::make_shared<const DocumentIdentity>();

  ObjectRef resolved;
  std::optional<std::uint32_t> number;
  if (const ObjectId* ref = value.as_reference()) {
    resolved = document.get_object(ref->number);
    number = ref->number;
  }
  const CosDictionary* dict = resolved ? resolved->dictionary_of() : value.as_dictionary();
  if (dict == nullptr) {
    document.add_repair_note(std::string(kMissingEncryptionNote));
    document.remove_trailer_entry("Encrypt");
    return {};
  }

  EncryptionDict encryption = read_encryption_dict(document, *dict);
  const Bytes file_id = first_identifier(document.trailer().get("ID"));
  auto handler = authenticate_password(std::move(encryption), file_id, password);
  if (!handler) return std::unexpected(to_cos_error(handler.error(), password.has_value()));
  if (!handler->embedded_files_locked)
    handler->file_key = crypt::object_file_key(handler->dict.v, std::move(handler->file_key));

  detail::DocumentInternals::security(document) = std::make_shared<const StandardSecurityHandler>(std::move(*handler));
  detail::DocumentInternals::encrypt_number(document) = number;
  // What was read for the dictionary was read undecrypted; it must not be served from cache.
  document.reset_caches();
  return {};
}

std::expected<void, CosError> setup_encryption(CosDocument& document, const EncryptionSettings& settings) {
  if (auto refused = crypt::refused_password(settings)) return std::unexpected(to_cos_error(*refused, true));
  const Bytes file_id = identifier_for_new_encryption(document, settings);
  auto handler = std::make_shared<const StandardSecurityHandler>(new_encryption(settings, file_id));
  delete_encryption_object(document);
  const std::uint32_t number = document.add_object(encryption_dictionary_object(handler->dict));
  document.set_trailer_entry("Encrypt", ObjectId{number, 0});
  detail::DocumentInternals::new_security(document) = std::move(handler);
  detail::DocumentInternals::new_encrypt_number(document) = number;
  detail::DocumentInternals::encryption_changed(document) = true;
  return {};
}

void CosDocument::remove_encryption() {
  delete_encryption_object(*this);
  trailer_.remove("Encrypt");
  new_security_.reset();
  new_encrypt_number_.reset();
  encryption_changed_ = true;
}

}  // namespace quirelet::cos
