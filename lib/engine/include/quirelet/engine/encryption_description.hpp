#pragma once
// A document's protection as people read it: the method, the permission bits, and whether it
// was opened with the owner password or is protection applied in this session and not yet saved.
#include <cstdint>
#include <optional>
#include <string>

#include "quirelet/crypt/security_handler.hpp"
#include "quirelet/engine/engine.hpp"

namespace quirelet::engine {

struct EncryptionInfo {
  std::string algorithm;
  std::int32_t permissions = -1;
  // Opened with the owner password, so nothing is restricted; false while protection is pending.
  bool full_access = false;
  bool opened_with_owner = false;
  bool security_changed = false;
};

// "RC4, 40-bit", "RC4, 128-bit", "AES, 128-bit", "AES, 256-bit" or "Attachments only".
[[nodiscard]] std::string encryption_method_text(const crypt::EncryptionDict& dict);
// Nothing when the document has neither encryption nor pending protection (or is not loaded).
[[nodiscard]] std::optional<EncryptionInfo> describe_encryption(const DocumentSession& session);

}  // namespace quirelet::engine
