#pragma once
// The JSON records by which the digital-ID, trust and signing tools show certificates.
#include <span>

#include "quirelet/automation/json.hpp"
#include "quirelet/sign/certificate.hpp"
#include "quirelet/sign/pkcs12.hpp"
#include "quirelet/sign/windows_store.hpp"

namespace quirelet::automation {

// `name`, `subject`, `issuer`, `email` (or null), `serial`, `valid_from`, `valid_to`, `key`,
// `self_signed` and `sha256` of one certificate.
[[nodiscard]] Json describe_digital_id(const sign::Certificate& certificate);
// For each store identity its `id` (the "windows:" reference) and its `certificate` record.
[[nodiscard]] Json describe_windows_ids(std::span<const sign::WindowsStoreIdentity> ids);

}  // namespace quirelet::automation
