// Operations the engine carries out on the object layer itself: entries of the document
// information dictionary, and protecting a document with passwords or removing its protection.
#include <algorithm>
#include <array>

#include "dispatch_families.hpp"
#include "feature_errors.hpp"
#include "quirelet/base/chars.hpp"
#include "quirelet/cos/security.hpp"
#include "quirelet/engine/password_rules.hpp"
#include "quirelet/organize/info.hpp"

namespace quirelet::engine::dispatch {
namespace {

using Op = EditOperation;

// Whether the next save writes the document protected.
bool protected_for_saving(const cos::CosDocument& document) {
  return document.encryption_changed() ? document.new_security() != nullptr : document.security() != nullptr;
}

Result protect(cos::CosDocument& document, const ProtectionSettings& settings, EditContext&) {
  if (auto checked = check_password_settings(settings); !checked) return checked;
  crypt::EncryptionSettings encryption;
  // The file key and the unspoken permissions password come from the system's secure random
  // source: the edit's identifier seed is made of the document, its revision and the time, which
  // anyone holding the file can guess.
  std::array<std::uint8_t, 32> hidden_password{};
  if (!crypt::fill_random(encryption.seed) || !crypt::fill_random(hidden_password)) {
    return std::unexpected(EngineError::Security{"the system's random source could not be read"});
  }
  if (settings.permissions_password) {
    encryption.owner_password = *settings.permissions_password;
  } else {
    // Nobody is told this password: without a permissions password the permissions stay
    // protected all the same.
    encryption.owner_password += base::hex_text(hidden_password, base::HexCase::Lower);
  }
  encryption.user_password = settings.open_password.value_or("");
  encryption.permissions = permission_flags(settings);
  constexpr std::array<crypt::EncryptionAlgorithm, 4> kAlgorithms = {
      crypt::EncryptionAlgorithm::Rc4_40, crypt::EncryptionAlgorithm::Rc4_128, crypt::EncryptionAlgorithm::Aes128,
      crypt::EncryptionAlgorithm::Aes256};
  encryption.algorithm = kAlgorithms[std::min<std::size_t>(static_cast<std::size_t>(settings.compatibility), 3)];
  encryption.encrypt_metadata = settings.encrypt_metadata;
  if (auto set = cos::setup_encryption(document, encryption); !set) {
    return std::unexpected(security_error_from_cos(set.error()));
  }
  return {};
}

}  // namespace

Result document_info(cos::CosDocument& document, const EditOperation& operation, EditContext&) {
  const auto* op = operation.get_if<Op::SetInfoEntry>();
  if (op == nullptr)
    return std::unexpected(
        EngineError::Organize{organize::OrganizeError::invalid("that is not a document information change")});
  // An empty key would write the bare name "/" into Info, an entry no reader can name or show.
  if (op->key.empty())
    return std::unexpected(EngineError::Organize{organize::OrganizeError::invalid("the information entry has no key")});
  if (auto set = organize::set_info_entry(document, op->key, op->value); !set) {
    return std::unexpected(EngineError::Organize{set.error()});
  }
  return {};
}

Result protection(cos::CosDocument& document, const EditOperation& operation, EditContext& context) {
  if (const auto* op = operation.get_if<Op::ProtectWithPassword>()) return protect(document, op->settings, context);
  if (!protected_for_saving(document)) return std::unexpected(EngineError::Security{"the document isn't protected"});
  document.remove_encryption();
  return {};
}

}  // namespace quirelet::engine::dispatch
