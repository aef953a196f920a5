/*
 * Checks how time-stamp requests are encoded and how replies and their tokens are parsed and
 * verified. The Timestamps fixture sets up a small certificate authority and lets openssl act as
 * the time-stamping authority: a request's DER goes to reply(), and the answer to
 * parse_timestamp_response along with the request. The token inside can then be checked alone with
 * check_timestamp_token. Error paths that openssl would not produce use tokens built by
 * synthetic_token, which fail before their signature matters.
 */
#include "quirelet/sign/timestamp.hpp"

#include <gtest/gtest.h>

#include "pki.hpp"

namespace quirelet::sign {
namespace {

using test::hex;

// A SignedData whose signer claims `content_type` and `message_digest` over `content`; the
// signature is junk, so only the steps before the signature check can pass.
Bytes synthetic_token(std::string_view content_type, const Bytes& content, const Bytes& message_digest) {
  // The signed attributes sit under the context tag [0]: content type first, then message digest.
  // A mismatch between these claims and the actual content is what some of the error cases rely
  // on.
  const Bytes attributes = der_element(
      0xA0,
      concat_bytes({der_sequence({der_oid("1.2.840.113549.1.9.3"), der_set_of({der_oid(content_type)})}),
                    der_sequence({der_oid("1.2.840.113549.1.9.4"), der_set_of({der_element(0x04, message_digest)})})}));
  const Bytes sha256 = der_algorithm_identifier("2.16.840.1.101.3.4.2.1", std::nullopt);
  // The signer is identified by an empty issuer name and serial number 5, which match no
  // certificate.
  const Bytes signer = der_sequence(
      {der_element(0x02, hex("01")), der_sequence({der_sequence({}), der_element(0x02, hex("05"))}), sha256, attributes,
       der_algorithm_identifier("1.2.840.113549.1.1.11", der_null()), der_element(0x04, hex("00"))});
  // The encapsulated content is always labelled as TSTInfo, so the content_type argument changes
  // the signer's attribute and nothing else. No certificates field stands between the content and
  // the signer set, hence "TSA certificate is missing" for a token that passes the earlier checks.
  const Bytes signed_data =
      der_sequence({der_element(0x02, hex("03")), der_set_of({sha256}),
                    der_sequence({der_oid("1.2.840.113549.1.9.16.1.4"), der_element(0xA0, der_element(0x04, content))}),
                    der_set_of({signer})});
  return der_sequence({der_oid("1.2.840.113549.1.7.2"), der_element(0xA0, signed_data)});
}

// Fields are written in the order given. Leaving off the tail makes a TSTInfo that ends early,
// which is how the missing-field cases are built.
Bytes tst_info(std::vector<Bytes> fields) {
  return der_sequence(fields);
}

// googletest makes a new fixture object and runs SetUp for each test, so every test starts with
// fresh keys and its own serial counter.
class Timestamps : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_ca(scratch);
    scratch.must("openssl req -newkey rsa:2048 -nodes -keyout tsa.key -subj '/CN=Test TSA' -out tsa.csr");
    // openssl ts refuses a signer certificate without the critical timeStamping extended key
    // usage, so the extension section is needed. make_ca has to run first, as the CA files are
    // used here.
    scratch.must(
        "openssl x509 -req -in tsa.csr -CA ca.pem -CAkey ca.key -set_serial 7 -days 10 -out tsa.pem "
        "-extfile ca.cnf -extensions tsa_ext");
    // The digests list must include each imprint algorithm the tests send, SHA-1 among them.
    // default_policy is the value expected later in token->policy, and signer_digest sets the hash
    // of the token's own signature independently of the imprint.
    scratch.write("tsa.cnf", test::view("[tsa]\ndefault_tsa=t\n[t]\nserial=tsaserial\nsigner_digest=sha256\n"
                                        "default_policy=1.2.3.4.1\ndigests=sha1,sha256,sha384,sha512\n"
                                        "accuracy=secs:1\ness_cert_id_alg=sha256\ncrypto_device=builtin\n"));
    // openssl reads this file as hex and adds one before use, so the first reply in a test has
    // serial FF and the next 0100.
    scratch.must("echo FE > tsaserial");
    // These bytes must stay equal to the text hashed in the tests, because openssl ts -verify
    // hashes this file itself.
    scratch.write("doc", test::view("bytes to time-stamp"));
  }
  // The authority's reply to the query file `query`.
  Bytes reply(const std::string& query) {
    // Each call overwrites resp.tsr and advances the serial file.
    scratch.must("openssl ts -reply -queryfile " + query +
                 " -config tsa.cnf -inkey tsa.key -signer tsa.pem -out resp.tsr");
    return scratch.read("resp.tsr");
  }

  test::Scratch scratch;
};

TEST_F(Timestamps, RequestLayoutAndLength) {
  const Bytes digest = compute_digest(DigestAlgorithm::Sha256, test::view("bytes to time-stamp"));
  auto request = TimestampRequest::create(DigestAlgorithm::Sha256, digest);
  ASSERT_TRUE(request);
  const Bytes der = request->to_der();
  // The lengths add up as follows: 0x37 = 55 is 3 bytes of version, 49 of imprint and 3 of
  // certReq. Inside the imprint, 0x2F = 47 is 13 bytes of algorithm, without a NULL parameter, and
  // 34 of digest.
  EXPECT_EQ(der, concat_bytes({hex("30 37 02 01 01 30 2F 30 0B 06 09 60 86 48 01 65 03 04 02 01 04 20"), digest,
                               hex("01 01 FF")}));
  // 20 bytes would fit SHA-1, but SHA-256 needs 32, so create must refuse before anything is
  // encoded.
  auto wrong = TimestampRequest::create(DigestAlgorithm::Sha256, Bytes(20, 1));
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().fmt(), "malformed data: RFC 3161 imprint length does not match its digest algorithm");

  // openssl reads our request as what it is.
  scratch.write("ours.tsq", der);
  scratch.must("openssl ts -query -in ours.tsq -text");
  // The certificate has to be requested, because the parser rejects a token that does not carry
  // the authority's certificate.
  EXPECT_NE(scratch.last_output.find("Certificate required: yes"), std::string::npos) << scratch.last_output;
  EXPECT_NE(scratch.last_output.find("Nonce: unspecified"), std::string::npos);
}

TEST_F(Timestamps, OpensslAnswersOurRequest) {
  // Five seconds of slack on each side absorb the whole-second times in tokens: one made at
  // 12:00:00.9 says 12:00:00, which is earlier than the moment of the request.
  const UtcDateTime before = test::plus_seconds(test::now(), -5);
  // SHA-1 is accepted as an imprint algorithm here, although sign_digest refuses it for new
  // signatures.
  for (DigestAlgorithm algorithm : {DigestAlgorithm::Sha256, DigestAlgorithm::Sha512, DigestAlgorithm::Sha1}) {
    const Bytes digest = compute_digest(algorithm, test::view("bytes to time-stamp"));
    auto request = TimestampRequest::create(algorithm, digest);
    ASSERT_TRUE(request);
    scratch.write("ours.tsq", request->to_der());
    auto token = parse_timestamp_response(reply("ours.tsq"), *request);
    ASSERT_TRUE(token) << token.error().fmt();
    EXPECT_EQ(token->imprint_algorithm, algorithm);
    EXPECT_EQ(token->imprint_digest, digest);
    EXPECT_EQ(token->policy, "1.2.3.4.1");
    EXPECT_GE(token->gen_time, before);
    EXPECT_LE(token->gen_time, test::plus_seconds(test::now(), 5));
    // The token alone checks the same way, and openssl agrees it covers the data.
    auto again = check_timestamp_token(token->token);
    ASSERT_TRUE(again) << again.error().fmt();
    EXPECT_EQ(again->serial_number, token->serial_number);
    scratch.write("token.der", token->token);
    // The -token_in option tells openssl that the file is a bare token and not a whole reply.
    scratch.must("openssl ts -verify -in token.der -token_in -data doc -CAfile ca.pem -untrusted tsa.pem");
  }
}

TEST_F(Timestamps, SerialNumberAndStatusRules) {
  // openssl writes this query, not TimestampRequest. Its reply is still accepted for our request
  // below, since the imprint is the same.
  scratch.must("openssl ts -query -data doc -sha256 -cert -no_nonce -out q.tsq");
  const Bytes digest = compute_digest(DigestAlgorithm::Sha256, test::view("bytes to time-stamp"));
  auto request = TimestampRequest::create(DigestAlgorithm::Sha256, digest);
  const Bytes resp = reply("q.tsq");
  auto token = parse_timestamp_response(resp, *request);
  ASSERT_TRUE(token) << token.error().fmt();
  EXPECT_EQ(token->serial_number, hex("FF"));  // the serial FE + 1 is stored as 00 FF

  // The reply's token with another status in front.
  auto outer = read_single_element(resp, false);
  auto parts = outer->children();
  // The second child, after the status, is the token. Copying its encoding keeps the tag and
  // length, so it can be placed unchanged in a new reply.
  const Bytes token_der((*parts)[1].encoding.begin(), (*parts)[1].encoding.end());
  auto with_status = [&](std::string_view status) {
    return der_sequence({der_sequence({der_element(0x02, hex(status))}), token_der});
  };
  // Status 1 means granted with modifications and is accepted like 0. Status 2 is a rejection and
  // must be refused even though a valid token follows it.
  EXPECT_TRUE(parse_timestamp_response(with_status("01"), *request));
  auto rejected = parse_timestamp_response(with_status("02"), *request);
  ASSERT_FALSE(rejected);
  EXPECT_EQ(rejected.error().fmt(), "malformed data: RFC 3161: TSA rejected the request (status 2)");
  // 48 bytes is the right length for SHA-384, so create succeeds and the failure comes from
  // comparing the imprints.
  auto sha384 = TimestampRequest::create(DigestAlgorithm::Sha384, Bytes(48, 0));
  auto mismatch = parse_timestamp_response(resp, *sha384);
  ASSERT_FALSE(mismatch);
  EXPECT_EQ(mismatch.error().fmt(), "malformed data: RFC 3161: message imprint does not match the requested digest");
  // The same digest bytes under another algorithm name do not match either.
  EXPECT_FALSE(
      parse_timestamp_response(with_status("00"), *TimestampRequest::create(DigestAlgorithm::Sha3_256, digest)));

  // A changed signature byte.
  Bytes damaged = token_der;
  // Flipping one bit in the last byte leaves all DER lengths intact, so parsing still reaches the
  // signature check.
  damaged.back() ^= 1;
  auto bad = check_timestamp_token(damaged);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().fmt(), "malformed data: RFC 3161: TSA signature is invalid");
}

// No openssl is needed, so this runs without the fixture. Each case is valid up to the point its
// message names; a new check placed earlier in the parser may change which message appears.
TEST(TimestampParse, ReplyAndTokenErrors) {
  auto request = TimestampRequest::create(DigestAlgorithm::Sha256, Bytes(32, 7));
  ASSERT_TRUE(request);
  const std::string p = "malformed data: RFC 3161: ";
  const Bytes policy = der_oid("1.2.3");
  // The imprint equals the request's, 32 bytes of 7 under SHA-256, so cases that include it cannot
  // fail on a mismatch.
  const Bytes imprint =
      der_sequence({der_algorithm_identifier("2.16.840.1.101.3.4.2.1", std::nullopt), der_element(0x04, Bytes(32, 7))});
  const Bytes serial = der_element(0x02, hex("0001"));
  const Bytes time = der_element(0x18, test::view("20240101000000Z"));
  const Bytes version = der_element(0x02, hex("01"));
  struct Case {
    Bytes reply;
    std::string error;
  };
  auto token_reply = [](const Bytes& token) {
    return der_sequence({der_sequence({der_element(0x02, hex("00"))}), token});
  };
  // The message digest is computed from the actual content, so these cases fail because of their
  // fields and not the digest. The two cases that need a wrong attribute call synthetic_token
  // directly.
  auto tst = [&](std::vector<Bytes> fields) {
    const Bytes content = tst_info(std::move(fields));
    return token_reply(
        synthetic_token("1.2.840.113549.1.9.16.1.4", content, compute_digest(DigestAlgorithm::Sha256, content)));
  };
  // The oversized reply is one byte above the limit and gets the size message, not a DER error, so
  // length is checked before parsing.
  const Case cases[] = {
      {{}, p + "response is empty or exceeds the 4 MiB limit"},
      {Bytes(kMaxTimestampResponse + 1, 0x30), p + "response is empty or exceeds the 4 MiB limit"},
      {concat_bytes({der_sequence({}), hex("00")}), "malformed data: trailing bytes after DER element"},
      {der_element(0x31, {}), "malformed data: TimeStampResp: expected tag 0x30, found 0x31"},
      {der_sequence({}), p + "missing status"},
      {der_sequence({der_sequence({})}), p + "missing status value"},
      {der_sequence({der_sequence({der_element(0x02, hex("00"))})}), p + "granted response has no time-stamp token"},
      {token_reply(synthetic_token("1.2.840.113549.1.7.1", tst_info({}), Bytes(32, 0))),
       p + "token content is not TSTInfo"},
      {tst({version}), p + "TSTInfo has no policy"},
      {tst({version, policy}), p + "TSTInfo has no message imprint"},
      {tst({version, policy, der_sequence({})}), p + "message imprint has no algorithm"},
      {tst({version, policy, der_sequence({der_sequence({})})}), p + "message imprint has no digest algorithm"},
      {tst({version, policy, der_sequence({der_algorithm_identifier("1.2.840.113549.2.5", std::nullopt)})}),
       p + "unsupported imprint digest algorithm"},
      {tst({version, policy, der_sequence({der_algorithm_identifier("2.16.840.1.101.3.4.2.1", std::nullopt)})}),
       p + "message imprint has no digest"},
      {tst({version, policy, imprint}), p + "TSTInfo has no serial number"},
      {tst({version, policy, imprint, serial}), p + "TSTInfo has no generation time"},
      {token_reply(synthetic_token("1.2.840.113549.1.9.16.1.4", tst_info({version, policy, imprint, serial, time}),
                                   Bytes(32, 0))),
       p + "token signed message digest does not match TSTInfo"},
      // Version 2 and the optional trailing fields are not read; this token has no certificate.
      {tst({der_element(0x02, hex("02")), policy, imprint, serial, time, der_sequence({}), der_element(0x01, hex("FF")),
            der_element(0x02, hex("99"))}),
       p + "TSA certificate is missing"},
  };
  for (const Case& c : cases) {
    auto token = parse_timestamp_response(c.reply, *request);
    ASSERT_FALSE(token) << c.error;
    EXPECT_EQ(token.error().fmt(), c.error);
  }
  // Bytes after the TSTInfo inside the eContent.
  const Bytes content = concat_bytes({tst_info({version, policy, imprint, serial, time}), hex("00")});
  auto trailing = check_timestamp_token(
      synthetic_token("1.2.840.113549.1.9.16.1.4", content, compute_digest(DigestAlgorithm::Sha256, content)));
  ASSERT_FALSE(trailing);
  EXPECT_EQ(trailing.error().fmt(), "malformed data: trailing bytes after DER element");
  auto empty = check_timestamp_token({});
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().fmt(), p + "token is empty or exceeds the 2 MiB limit");
  // Tokens have their own 2 MiB limit, lower than the 4 MiB allowed for a whole reply, and one
  // byte more is refused.
  EXPECT_EQ(check_timestamp_token(Bytes(kMaxTimestampToken + 1, 0x30)).error().fmt(),
            p + "token is empty or exceeds the 2 MiB limit");
}

}  // namespace
}  // namespace quirelet::sign
