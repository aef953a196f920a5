#pragma once
// Trusted certificates as the settings keep them: DER or PEM in, PEM out.
#include <vector>

#include "quirelet/sign/certificate.hpp"

namespace quirelet::sign {

// One DER certificate, or every complete CERTIFICATE block of a PEM text, in block order.
[[nodiscard]] Result<std::vector<Certificate>> read_certificates(ByteView input);

}  // namespace quirelet::sign
