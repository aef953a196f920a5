// Revocation data, time-stamps and digital-ID files, chosen by the first byte: 0 a CRL, 1 an
// OCSP response, 2 a time-stamp reply, 3 a time-stamp token, 4 PEM or Base64 text, 5 a PKCS #12
// file opened with the password "pw". Iteration counts are held to 16 so that every input costs
// little whatever key derivation it asks for.
#include <cstddef>
#include <cstdint>
#include <span>

#include "quirelet/sign/pkcs12.hpp"
#include "quirelet/sign/revocation.hpp"
#include "quirelet/sign/timestamp.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirelet::sign;
  if (size == 0) return 0;
  const std::span<const std::uint8_t> input(data + 1, size - 1);
  Certificate certificate;
  certificate.serial = {0x80};
  switch (data[0] % 6) {
    case 0:
      if (auto crl = parse_crl(input)) {
        if (crl->signature_value.size() > input.size()) __builtin_trap();
        (void)crl_certificate_status(*crl, certificate, certificate, crl->this_update);
      }
      break;
    case 1:
      if (auto response = parse_ocsp_response(input)) {
        const Certificate& issuer = response->responder_certificate ? *response->responder_certificate : certificate;
        (void)ocsp_certificate_status(*response, certificate, issuer, UtcDateTime{});
      }
      break;
    case 2: {
      auto request = TimestampRequest::create(DigestAlgorithm::Sha256, Bytes(32, 0));
      (void)parse_timestamp_response(input, *request);
      break;
    }
    case 3:
      if (auto token = check_timestamp_token(input)) {
        if (token->token.size() != input.size()) __builtin_trap();
      }
      break;
    case 4:
      if (auto der = unarmor_digital_id(input)) {
        if (der->view().size() > input.size()) __builtin_trap();
      }
      break;
    case 5: (void)read_digital_id(input, "pw", 16); break;
  }
  return 0;
}
