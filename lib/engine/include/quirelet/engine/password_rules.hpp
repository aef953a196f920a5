#pragma once
// The checks of password protection settings before anything is encrypted, and the permission
// bits the security handler stores for the chosen permissions.
#include <cstdint>
#include <expected>

#include "quirelet/engine/edit_payloads.hpp"
#include "quirelet/engine/engine_error.hpp"

namespace quirelet::engine {

// EngineError::Security with the reason the settings cannot protect a document.
[[nodiscard]] std::expected<void, EngineError> check_password_settings(const ProtectionSettings& settings);
// Every bit without a permissions password; otherwise only the bits the choices grant.
[[nodiscard]] std::uint32_t permission_flags(const ProtectionSettings& settings);

}  // namespace quirelet::engine
