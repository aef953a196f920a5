// The document state an edit works on and leaves behind: the snapshot kept for the history and
// the passwords that go with the new state. Kept apart from the session code so that tools
// driving the dispatcher alone link no render service.
#include "quirelet/engine/engine.hpp"

namespace quirelet::engine {

using Op = EditOperation;

cos::CosDocument clone_cos_document(const cos::CosDocument& document) {
  return document.clone();
}

std::optional<DocumentPasswords> passwords_after_edit(const EditOperation& operation) {
  if (const auto* protect = operation.get_if<Op::ProtectWithPassword>()) {
    const ProtectionSettings& settings = protect->settings;
    return DocumentPasswords{settings.open_password,
                             settings.permissions_password ? settings.permissions_password : settings.open_password};
  }
  if (operation.get_if<Op::RemoveSecurity>() != nullptr) return DocumentPasswords{};
  if (const auto* batch = operation.get_if<Op::Batch>()) {
    for (auto member = batch->operations.rbegin(); member != batch->operations.rend(); ++member) {
      if (auto passwords = passwords_after_edit(*member)) return passwords;
    }
  }
  return std::nullopt;
}

}  // namespace quirelet::engine
