/*
 * Checks the passwords chosen for protecting a document and works out the permission bits to go
 * with them. The two functions are independent: permission_flags does not validate, so settings
 * have to go through check_password_settings separately.
 */
#include "quirelet/engine/password_rules.hpp"

#include <algorithm>

namespace quirelet::engine {
namespace {

EngineError security(const char* text) {
  return EngineError::Security{text};
}

bool plain_ascii(const std::string& password) {
  // Bytes of multi-byte UTF-8 fail whether char is signed (below 0x20) or unsigned (above 0x7e).
  return std::ranges::all_of(password, [](char c) { return c >= 0x20 && c <= 0x7e; });
}

}  // namespace

std::expected<void, EngineError> check_password_settings(const ProtectionSettings& settings) {
  const auto& open = settings.open_password;
  const auto& owner = settings.permissions_password;
  if (!open && !owner) {
    return std::unexpected(security("enter a password to open the document, a permissions password, or both"));
  }
  // Runs before the check for empty passwords, so two empty ones are reported as equal.
  if (open && owner && *open == *owner) {
    return std::unexpected(security("the open password and the permissions password must be different"));
  }
  if ((open && open->empty()) || (owner && owner->empty())) {
    return std::unexpected(security("passwords can't be empty"));
  }
  if (settings.compatibility != EncryptionLevel::Aes256 &&
      !((!open || plain_ascii(*open)) && (!owner || plain_ascii(*owner)))) {
    return std::unexpected(
        security("this compatibility level supports only plain ASCII passwords; use AES-256 (Acrobat X and later)"));
  }
  return {};
}

std::uint32_t permission_flags(const ProtectionSettings& settings) {
  // Without a permissions password nothing is restricted, so all bits are set.
  if (!settings.permissions_password) return 0xFFFFFFFF;
  std::uint32_t bits = 0;
  if (settings.printing == PrintingPermission::Low) bits |= 4;
  if (settings.printing == PrintingPermission::High) bits |= 4 | 2048;
  switch (settings.changes) {
    case ChangesPermission::Pages: bits |= 1024; break;
    case ChangesPermission::FillSign: bits |= 256; break;
    case ChangesPermission::CommentFillSign: bits |= 32 | 256; break;
    case ChangesPermission::AnyExceptExtract: bits |= 8 | 32 | 256; break;
    case ChangesPermission::None: break;
  }
  // Copying brings the accessibility bit with it, whatever that setting says. High printing,
  // FillSign and copying give 4 + 2048 + 256 + 16 + 512 = 2836.
  if (settings.copying) bits |= 16 | 512;
  if (settings.accessibility) bits |= 512;
  return bits;
}

}  // namespace quirelet::engine
