// CMS SignedData reading, the signer search and check, and adding a time-stamp token.
#include <cstddef>
#include <cstdint>
#include <span>

#include "quirelet/sign/cms.hpp"

// Feeds the same bytes to each CMS entry point and to the private key parser, looking mainly for
// crashes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirelet::sign;
  const std::span<const std::uint8_t> input(data, size);
  auto signed_data = parse_signed_data(input);
  if (signed_data) {
    if (signed_data->notes.size() > 2) __builtin_trap();
    if (const Certificate* signer = find_signer_certificate(*signed_data)) {
      // The digest covers the raw input, not the signed content, so the outcome of the check says
      // nothing and is dropped.
      const Bytes digest = compute_digest(signed_data->signer.digest_algorithm, input);
      Notes notes;
      (void)verify_signer_info(signed_data->signer, *signer, digest, notes);
    }
  }
  (void)add_timestamp_token(input, input.first(size / 2));
  (void)parse_private_key(input);
  return 0;
}
