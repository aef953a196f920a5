// Certificate parsing, the texts shown for a certificate, and its self-signature check.
#include <cstddef>
#include <cstdint>
#include <span>

#include "quirelet/sign/certificate.hpp"
#include "quirelet/sign/trust_list.hpp"

// Parses the input as one certificate and, if that works, runs its text, export and signature
// methods for crashes alone; reading it as a set of certificates is tried either way.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirelet::sign;
  const std::span<const std::uint8_t> input(data, size);
  auto cert = parse_certificate(input);
  if (cert) {
    // The certificate must span the whole input, so accepted input has no trailing bytes.
    if (cert->der.size() != size) __builtin_trap();
    (void)cert->display_name();
    (void)cert->subject.format();
    (void)cert->issuer.format();
    (void)cert->public_key.display_name();
    (void)cert->public_key.to_public_key_info();
    (void)cert->not_after.to_text();
    (void)cert->to_pem();
    (void)cert->serial_hex();
    (void)cert->is_signed_by(*cert);
  }
  (void)read_certificates(input);
  return 0;
}
