#pragma once
// RFC 3161 time-stamps: the request written for an authority, its reply read, and a token
// checked against the TSTInfo it signs. No network traffic: the caller carries the bytes.
#include <string>

#include "quirelet/sign/der.hpp"
#include "quirelet/sign/digest.hpp"

namespace quirelet::sign {

class TimestampRequest {
 public:
  // Fails when the digest's length is not the algorithm's output length.
  [[nodiscard]] static Result<TimestampRequest> create(DigestAlgorithm algorithm, Bytes digest);
  // TimeStampReq asking for the authority's certificate, with neither nonce nor policy.
  [[nodiscard]] Bytes to_der() const;

  [[nodiscard]] const Bytes& imprint_digest() const noexcept { return imprint_digest_; }
  [[nodiscard]] DigestAlgorithm imprint_algorithm() const noexcept { return imprint_algorithm_; }

 private:
  TimestampRequest(Bytes digest, DigestAlgorithm algorithm)
      : imprint_digest_(std::move(digest)), imprint_algorithm_(algorithm) {}
  Bytes imprint_digest_;
  DigestAlgorithm imprint_algorithm_;
};

struct TimestampToken {
  Bytes token;  // the whole ContentInfo, exactly the bytes verified
  Bytes imprint_digest;
  std::string policy;
  Bytes serial_number;  // one leading 0x00 dropped when more bytes follow
  UtcDateTime gen_time;
  DigestAlgorithm imprint_algorithm = DigestAlgorithm::Sha256;
};

inline constexpr std::size_t kMaxTimestampResponse = 4 * 1024 * 1024;
inline constexpr std::size_t kMaxTimestampToken = 2 * 1024 * 1024;

[[nodiscard]] Result<TimestampToken> parse_timestamp_response(ByteView reply, const TimestampRequest& request);
// Checks the token's signature over its TSTInfo; not the authority's certificate chain or usage.
[[nodiscard]] Result<TimestampToken> check_timestamp_token(ByteView token);
[[nodiscard]] Result<DigestAlgorithm> imprint_digest_algorithm(std::string_view oid);

}  // namespace quirelet::sign
