// RFC 3161: writing a TimeStampReq, reading a TimeStampResp and checking a time-stamp token.
#include "quirelet/sign/timestamp.hpp"

#include "oids.hpp"
#include "quirelet/sign/cms.hpp"
#include "serial_number.hpp"

namespace quirelet::sign {
namespace {

std::unexpected<SignError> fail(const char* text) {
  return std::unexpected(rfc3161_error(text));
}
std::unexpected<SignError> fail(std::string text) {
  return std::unexpected(rfc3161_error(std::move(text)));
}
// Rewraps an error so that it can leave a function whose Result holds another type.
std::unexpected<SignError> pass(const SignError& error) {
  return std::unexpected(error);
}

// The one DER element of `bytes`; anything after it is an error.
Result<DerElement> read_whole(ByteView bytes, std::uint8_t tag, std::string_view name) {
  auto element = read_single_element(bytes, false);
  if (!element) return pass(element.error());
  return element->expect_tag(tag, name);
}

// What the token states, copied into owned storage: what was stamped, when, and under which policy
// and serial number.
struct TstInfo {
  std::string policy;
  DigestAlgorithm algorithm = DigestAlgorithm::Sha256;
  Bytes digest;
  Bytes serial;
  UtcDateTime gen_time;
};

// Reads the fields by position: policy, imprint, serial number, time. Field 0, the version, is not
// examined, and whatever follows the time, such as accuracy or a nonce, is left unread. Each size
// check must come before the index it guards, and gives the error that names the missing part.
Result<TstInfo> read_tst_info(ByteView content) {
  auto tst = read_whole(content, 0x30, "TSTInfo");
  if (!tst) return pass(tst.error());
  auto fields = tst->children();
  if (!fields) return pass(fields.error());
  const auto& f = *fields;
  TstInfo info;
  if (f.size() < 2) return fail("TSTInfo has no policy");
  auto policy = f[1].oid_text();
  if (!policy) return pass(policy.error());
  info.policy = std::move(*policy);
  if (f.size() == 2) return fail("TSTInfo has no message imprint");
  auto imprint = f[2].children();
  if (!imprint) return pass(imprint.error());
  if (imprint->empty()) return fail("message imprint has no algorithm");
  // The imprint is a pair of algorithm identifier and digest, and the identifier is itself a
  // sequence whose first child is the OID; hence the two levels of children.
  auto algorithm_fields = imprint->front().children();
  if (!algorithm_fields) return pass(algorithm_fields.error());
  if (algorithm_fields->empty()) return fail("message imprint has no digest algorithm");
  auto algorithm_oid = algorithm_fields->front().oid_text();
  if (!algorithm_oid) return pass(algorithm_oid.error());
  auto algorithm = imprint_digest_algorithm(*algorithm_oid);
  if (!algorithm) return pass(algorithm.error());
  info.algorithm = *algorithm;
  if (imprint->size() < 2) return fail("message imprint has no digest");
  auto digest = (*imprint)[1].expect_tag(0x04, "message imprint digest");
  if (!digest) return pass(digest.error());
  info.digest.assign(digest->content.begin(), digest->content.end());
  if (f.size() < 4) return fail("TSTInfo has no serial number");
  info.serial = detail::without_sign_octet(f[3].content);
  if (f.size() == 4) return fail("TSTInfo has no generation time");
  auto time = f[4].time();
  if (!time) return pass(time.error());
  info.gen_time = *time;
  return info;
}

}  // namespace

// Requests are checked here so that to_der can write the digest as it stands; a SHA-256 imprint,
// for example, must be exactly 32 bytes.
Result<TimestampRequest> TimestampRequest::create(DigestAlgorithm algorithm, Bytes digest) {
  if (digest.size() != algorithm.output_len()) {
    return std::unexpected(SignError::malformed("RFC 3161 imprint length does not match its digest algorithm"));
  }
  return TimestampRequest(std::move(digest), algorithm);
}

// Field order is fixed by RFC 3161. The request carries no policy and no nonce, so a reply is tied
// to it by the imprint alone, which parse_timestamp_response compares.
Bytes TimestampRequest::to_der() const {
  static constexpr std::uint8_t kOne[8] = {0, 0, 0, 0, 0, 0, 0, 1};
  // DER encodes TRUE as 0xFF only. This flag asks the authority to put its certificate into the
  // token, and check_timestamp_token fails when it finds none.
  static constexpr std::uint8_t kTrue[1] = {0xFF};
  const Bytes version = der_unsigned_integer(kOne);
  const Bytes imprint = der_sequence(
      {der_algorithm_identifier(imprint_algorithm_.oid(), std::nullopt), der_element(0x04, imprint_digest_)});
  const Bytes cert_req = der_element(0x01, kTrue);
  return der_element(0x30, concat_bytes({version, imprint, cert_req}));
}

Result<DigestAlgorithm> imprint_digest_algorithm(std::string_view oid) {
  if (auto algorithm = DigestAlgorithm::from_oid(oid)) return *algorithm;
  return fail("unsupported imprint digest algorithm");
}

// Succeeds only if the authority granted the request, the token passes check_timestamp_token, and
// its imprint is the one that was asked for.
Result<TimestampToken> parse_timestamp_response(ByteView reply, const TimestampRequest& request) {
  if (reply.empty() || reply.size() > kMaxTimestampResponse) {
    return fail("response is empty or exceeds the 4 MiB limit");
  }
  auto response = read_whole(reply, 0x30, "TimeStampResp");
  if (!response) return pass(response.error());
  auto parts = response->children();
  if (!parts) return pass(parts.error());
  if (parts->empty()) return fail("missing status");
  auto status_info = parts->front().children();
  if (!status_info) return pass(status_info.error());
  if (status_info->empty()) return fail("missing status value");
  auto status = status_info->front().small_uint();
  if (!status) return pass(status.error());
  // Status 0 is granted and 1 is granted with modifications; from 2 upwards no usable token is
  // expected, so the number goes into the message.
  if (*status > 1) return fail("TSA rejected the request (status " + std::to_string(*status) + ")");
  if (parts->size() < 2) return fail("granted response has no time-stamp token");
  auto token = check_timestamp_token((*parts)[1].encoding);
  if (!token) return pass(token.error());
  // A correctly signed token for other data gets this far, so this comparison is what ties the
  // reply to the request. The algorithm is compared along with the digest bytes.
  if (token->imprint_algorithm != request.imprint_algorithm() || token->imprint_digest != request.imprint_digest()) {
    return fail("message imprint does not match the requested digest");
  }
  return token;
}

// Checks a token against itself: content type, digest of the content, and signature under the
// certificate it names. Whether that certificate is trusted, and whether the imprint fits some
// document, is left to the caller.
Result<TimestampToken> check_timestamp_token(ByteView token) {
  if (token.empty() || token.size() > kMaxTimestampToken) return fail("token is empty or exceeds the 2 MiB limit");
  auto data = parse_signed_data(token);
  if (!data) return pass(data.error());
  const SignerInfo& signer = data->signer;
  if (!signer.content_type || *signer.content_type != oid::kTstInfo) return fail("token content is not TSTInfo");
  if (!data->content) return fail("token has no TSTInfo content");
  auto info = read_tst_info(*data->content);
  if (!info) return pass(info.error());
  // Two digests are in play. This one covers the TSTInfo bytes and uses the signer's algorithm;
  // the imprint inside TSTInfo covers the stamped data and may use a different one.
  const Bytes content_digest = compute_digest(signer.digest_algorithm, *data->content);
  // The signature covers the signed attributes, and the message digest among them is the link to
  // the content. Without this comparison the TSTInfo could differ from what was signed.
  if (!signer.message_digest || *signer.message_digest != content_digest) {
    return fail("token signed message digest does not match TSTInfo");
  }
  const Certificate* authority = find_signer_certificate(*data);
  if (authority == nullptr) return fail("TSA certificate is missing");
  auto verified = verify_signer_info_quiet(signer, *authority, content_digest);
  // An error means the check could not be carried out; a false value means it ran and the
  // signature did not match. They are reported separately.
  if (!verified) return pass(verified.error());
  if (!*verified) return fail("TSA signature is invalid");
  // `token` is only a view of the caller's bytes, so the result takes its own copy.
  return TimestampToken{Bytes(token.begin(), token.end()), std::move(info->digest), std::move(info->policy),
                        std::move(info->serial),           info->gen_time,          info->algorithm};
}

}  // namespace quirelet::sign
