#pragma once
// Who vouches for a certificate: the issuer chain found among candidate certificates.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quirelet/sign/certificate.hpp"

namespace quirelet::sign {

struct CertificatePath {
  // The start certificate first, then its issuers; at most 10. Points into the caller's
  // certificates, which must outlive the result.
  std::vector<const Certificate*> chain;
  // Why the last search for an issuer refused the candidate it found, if it did.
  std::optional<std::string> problem;
};

[[nodiscard]] CertificatePath validate_certificate_path(const Certificate& start,
                                                        std::span<const Certificate> candidates,
                                                        const std::optional<UtcDateTime>& signing_time);

}  // namespace quirelet::sign
