#pragma once
// Validating every signature and document time-stamp of an open document into reports. Never
// fails as a whole: each problem becomes a status and a sentence of the signature it concerns.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/sign/certificate.hpp"
#include "quirelet/sign/signature_report.hpp"
#include "quirelet/sign/validation_cache.hpp"

namespace quirelet::sign {

// One report per signature field (tree order), then one per document time-stamp that no field
// names (ascending object number). `file` is the whole file the document was loaded from;
// `cache` is the document's own, passed to every validation of it.
[[nodiscard]] std::vector<SignatureReport> validate_signatures(const cos::CosDocument& document,
                                                               std::span<const std::uint8_t> file,
                                                               std::span<const Certificate> trusted,
                                                               ValidationCache& cache);

// True when notBefore <= time <= notAfter.
[[nodiscard]] bool certificate_valid_at(const UtcDateTime& time, const Certificate& certificate);
// The chain built from the pool contains a certificate of the trusted list (same DER bytes).
[[nodiscard]] bool chains_to_trusted(std::span<const Certificate> pool, const std::optional<UtcDateTime>& time,
                                     std::span<const Certificate> trusted, const Certificate& certificate);

}  // namespace quirelet::sign
