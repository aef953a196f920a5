/*
 * Checks the reading, building and verifying of CMS signatures, the ECDSA and Ed25519 value checks
 * beneath them, and the building of certificate paths. The openssl command line serves as the
 * independent second party: it makes signatures that parse_signed_data and verify_signer_info must
 * accept, and it verifies what build_signed_data writes. Malformed structures are assembled by
 * hand from DER helpers. Verification has three outcomes that the tests keep apart: true, false
 * for a value that doesn't match, and an error for unusable keys or structures. Notes collected
 * along the way are compared too, because they report oddities that don't change the outcome.
 */
#include "quirelet/sign/cms.hpp"

#include <gtest/gtest.h>

#include "oracle.hpp"
#include "quirelet/sign/path.hpp"
#include "quirelet/sign/verify.hpp"

namespace quirelet::sign {
namespace {

using test::hex;

// openssl signs with every key kind and several digests; we read and verify each.
TEST(CmsInterop, VerifiesSignaturesMadeByOpenssl) {
  test::Scratch scratch;
  scratch.write("doc", test::view("the signed bytes of a document"));
  struct Case {
    const char* keygen;
    const char* digest;
    const char* extra;
    // Notes expected from a successful verification, in order.
    std::vector<std::string> notes;
  };
  const std::string sha1_warning(kWarningSha1);
  // The SHA-1 row must verify and carry a warning: the weak digest is reported, not refused. The
  // PSS row differs from the first in its padding alone, which has to be picked up from the
  // signature's algorithm parameters.
  const Case cases[] = {
      {"-algorithm RSA -pkeyopt rsa_keygen_bits:2048", "sha256", "", {}},
      {"-algorithm RSA -pkeyopt rsa_keygen_bits:3072", "sha384", "", {}},
      {"-algorithm RSA -pkeyopt rsa_keygen_bits:4096", "sha512", "", {}},
      {"-algorithm RSA -pkeyopt rsa_keygen_bits:2048", "sha1", "", {sha1_warning}},
      {"-algorithm RSA -pkeyopt rsa_keygen_bits:2048", "sha3-256", "", {}},
      {"-algorithm RSA -pkeyopt rsa_keygen_bits:2048", "sha256", "-keyopt rsa_padding_mode:pss", {}},
      {"-algorithm EC -pkeyopt ec_paramgen_curve:P-256", "sha256", "", {}},
      {"-algorithm EC -pkeyopt ec_paramgen_curve:P-384", "sha384", "", {}},
      {"-algorithm EC -pkeyopt ec_paramgen_curve:P-521", "sha512", "", {}},
      {"-algorithm EC -pkeyopt ec_paramgen_curve:brainpoolP256r1", "sha256", "", {}},
      {"-algorithm EC -pkeyopt ec_paramgen_curve:brainpoolP384r1", "sha384", "", {}},
      {"-algorithm EC -pkeyopt ec_paramgen_curve:brainpoolP512r1", "sha512", "", {}},
  };
  for (const Case& c : cases) {
    scratch.must(std::string("openssl genpkey ") + c.keygen + " -out k.pem");
    scratch.must("openssl req -new -x509 -key k.pem -subj '/CN=Signer' -days 5 -out c.pem");
    // Without -nodetach openssl leaves the content out of the message, so the digest has to be
    // computed from the document below. The -binary option stops openssl from changing line ends
    // before it hashes.
    scratch.must(std::string("openssl cms -sign -binary -in doc -signer c.pem -inkey k.pem -md ") + c.digest + " " +
                 c.extra + " -outform DER -out sig.der");
    const Bytes signature = scratch.read("sig.der");
    Bytes padded = signature;
    padded.resize(signature.size() + 4000, 0);  // the zero fill of a Contents placeholder
    // Parsing has to stop at the end of the outer element and ignore the zeros after it, without
    // leaving a note.
    auto data = parse_signed_data(padded);
    ASSERT_TRUE(data) << c.keygen << " " << c.digest << ": " << data.error().fmt();
    EXPECT_TRUE(data->notes.empty());
    EXPECT_FALSE(data->content);
    const Certificate* signer = find_signer_certificate(*data);
    ASSERT_NE(signer, nullptr);
    EXPECT_EQ(signer->display_name(), "Signer");
    EXPECT_EQ(data->signer.content_type, "1.2.840.113549.1.7.1");
    // The digest algorithm is taken from the message itself, so each row hashes with what openssl
    // declared.
    const Bytes content_digest =
        compute_digest(data->signer.digest_algorithm, test::view("the signed bytes of a document"));
    EXPECT_EQ(data->signer.message_digest, content_digest);
    Notes notes;
    auto ok = verify_signer_info(data->signer, *signer, content_digest, notes);
    ASSERT_TRUE(ok) << c.keygen << ": " << ok.error().fmt();
    EXPECT_TRUE(*ok) << c.keygen << " " << c.digest;
    EXPECT_EQ(notes, c.notes) << c.keygen << " " << c.digest;
    // One changed bit of the signature value is caught.
    SignerInfo broken = data->signer;
    // The last byte belongs to the signature number, not to a DER header, so the value keeps its
    // shape and just the mathematics fails. The expected result is false and not an error.
    broken.signature.back() ^= 1;
    auto bad = verify_signer_info(broken, *signer, content_digest, notes);
    EXPECT_TRUE(bad && !*bad) << c.keygen;
  }
}

// brainpoolP512r1 has its own arithmetic: a signature openssl made verifies, in DER and raw form,
// and what its key and value may look like is held to the one error and to false.
TEST(EcdsaValues, BrainpoolP512r1KeysAndValues) {
  test::Scratch scratch;
  scratch.write("doc", test::view("brainpool signed bytes"));
  scratch.must("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:brainpoolP512r1 -out k.pem");
  scratch.must("openssl req -new -x509 -key k.pem -subj '/CN=Brainpool' -days 5 -outform DER -out c.der");
  // The document is hashed first and pkeyutl signs that digest as it stands, so d.bin is exactly
  // what the signature covers, with no CMS attributes in between.
  scratch.must(
      "openssl dgst -sha512 -binary -out d.bin doc && openssl pkeyutl -sign -inkey k.pem -in d.bin -out s.der");
  auto cert = parse_certificate(scratch.read("c.der"));
  ASSERT_TRUE(cert) << cert.error().fmt();
  const auto* key = std::get_if<KeyAlgorithm::BrainpoolP512r1>(&cert->public_key.value);
  ASSERT_NE(key, nullptr);
  const Bytes der = scratch.read("s.der");
  const Bytes digest = scratch.read("d.bin");
  Notes ignored;
  // The width is 512 / 8 = 64 bytes per number, so the raw form is 128 bytes, r before s.
  const std::optional<Bytes> raw = read_ecdsa_signature(der, 64, ignored);
  ASSERT_TRUE(raw && raw->size() == 128);

  // The first 65 bytes of the uncompressed point are its prefix and X. A compressed point keeps
  // those and replaces the prefix with 02 for an even Y or 03 for an odd one; Y's parity is the
  // lowest bit of the last byte.
  Bytes compressed(key->point.begin(), key->point.begin() + 65);
  compressed[0] = static_cast<std::uint8_t>(0x02 + (key->point.back() & 1));
  // Changing the lowest bit of Y keeps the length and prefix right, so the curve equation has to
  // catch it.
  Bytes off_curve = key->point;
  off_curve.back() ^= 1;
  // The order overwrites the second half, which is s. Since s must be below the order, this is the
  // smallest value that is too large.
  Bytes s_is_order = *raw;
  const Bytes order =
      hex("aadd9db8dbe9c48b3fd4e6ae33c9fc07cb308db3b3c9d20ed6639cca70330870553e5c414ca92619418661197fac10471db1d381085d"
          "daddb5"
          "8796829ca90069");
  std::copy(order.begin(), order.end(), s_is_order.begin() + 64);
  Bytes other_digest = digest;
  other_digest[0] ^= 1;

  const std::vector<std::string> no_notes;
  const std::vector<std::string> raw_note{std::string(kNoteEcdsaRaw)};
  struct Case {
    const char* name;
    Bytes point;
    Bytes value;
    Bytes digest;
    // Tells false, a signature that doesn't match, from no value, a key that can't be used.
    std::optional<bool> verified;  // none: the key error
    std::vector<std::string> notes;
  };
  // A bad signature value gives false, while a bad key gives the error. The truncated DER value
  // fits neither known form and is false without a note. The compressed-key row expects the raw
  // note next to the error, which pins the order: the value is read before the key is refused.
  const Case cases[] = {
      {"DER value", key->point, der, digest, true, no_notes},
      {"raw r and s", key->point, *raw, digest, true, raw_note},
      {"another digest", key->point, der, other_digest, false, no_notes},
      {"s equal to the order", key->point, s_is_order, digest, false, raw_note},
      {"value of no known shape", key->point, Bytes(der.begin(), der.end() - 1), digest, false, no_notes},
      {"compressed key, value read first", compressed, *raw, digest, std::nullopt, raw_note},
      {"point off the curve", off_curve, der, digest, std::nullopt, no_notes},
  };
  const SignatureAlgorithm ecdsa{SignatureScheme::Ecdsa, DigestAlgorithm::Sha512, std::nullopt, DigestAlgorithm::Sha1};
  for (const Case& c : cases) {
    Notes notes;
    const KeyAlgorithm public_key{KeyAlgorithm::BrainpoolP512r1{c.point}};
    auto got = verify_signature_value(public_key, ecdsa, DigestAlgorithm::Sha512, c.digest, c.value, notes);
    if (c.verified) {
      ASSERT_TRUE(got) << c.name << ": " << got.error().fmt();
      EXPECT_EQ(*got, *c.verified) << c.name;
    } else {
      ASSERT_FALSE(got) << c.name;
      EXPECT_EQ(got.error().fmt(), "malformed data: brainpoolP512r1 key or signature") << c.name;
    }
    // Notes are compared after errors too, as they may have been added before the failure.
    EXPECT_EQ(notes, c.notes) << c.name;
  }
}

TEST(CmsInterop, ReadsBerAndEncapsulatedContent) {
  test::Scratch scratch;
  scratch.write("doc", test::view("inside"));
  scratch.must("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out k.pem");
  scratch.must("openssl req -new -x509 -key k.pem -subj '/CN=Streamer' -days 5 -out c.pem");
  // With -stream openssl writes indefinite lengths and cuts the content into segments, and
  // -nodetach keeps the content inside the message.
  scratch.must(
      "openssl cms -sign -nodetach -stream -binary -in doc -signer c.pem -inkey k.pem -outform DER -out s.der");
  auto data = parse_signed_data(scratch.read("s.der"));
  ASSERT_TRUE(data) << data.error().fmt();
  // Each of the two departures from DER leaves its own note, the encoding first. The segments must
  // come out joined as the original bytes.
  EXPECT_EQ(data->notes, (std::vector<std::string>{std::string(kNoteBer), std::string(kNoteSegmentedContent)}));
  EXPECT_EQ(data->content, testing::byte_vector("inside"));
}

TEST(CmsInterop, OpensslVerifiesWhatWeBuild) {
  test::Scratch scratch;
  const std::string document = "bytes of the signed ranges";
  scratch.write("doc", test::view(document));
  for (const char* keygen :
       {"-algorithm RSA -pkeyopt rsa_keygen_bits:2048", "-algorithm EC -pkeyopt ec_paramgen_curve:P-256",
        "-algorithm EC -pkeyopt ec_paramgen_curve:P-384"}) {
    for (DigestAlgorithm digest : {DigestAlgorithm::Sha256, DigestAlgorithm::Sha384}) {
      // parse_private_key is given an unencrypted PKCS#8 key in DER, so openssl's PEM output is
      // converted first.
      scratch.must(std::string("openssl genpkey ") + keygen +
                   " -out k.pem && openssl pkcs8 -topk8 -nocrypt -in k.pem "
                   "-outform DER -out k.der");
      // The serial 0x85AA has its top bit set, so the message has to carry it with a sign octet
      // for openssl to find the signer.
      scratch.must(
          "openssl req -new -x509 -key k.pem -subj '/CN=Ours' -set_serial 0x85AA -days 5 -outform DER -out c.der");
      auto key = parse_private_key(scratch.read("k.der"));
      auto cert = parse_certificate(scratch.read("c.der"));
      ASSERT_TRUE(key && cert);
      const Bytes doc_digest = compute_digest(digest, test::view(document));
      // The chain deliberately contains the signer itself, which must not lead to a second copy in
      // the message.
      const Certificate chain[] = {*cert};
      auto message = build_signed_data(*key, *cert, chain, digest, doc_digest);
      ASSERT_TRUE(message) << message.error().fmt();
      scratch.write("ours.der", *message);
      // The -noverify option skips the certificate chain, which is self-signed here; the signature
      // and the content digest are still checked.
      scratch.must("openssl cms -verify -binary -inform DER -in ours.der -content doc -noverify -out /dev/null");
      auto back = parse_signed_data(*message);
      ASSERT_TRUE(back);
      EXPECT_TRUE(back->notes.empty());
      EXPECT_EQ(back->certificates.size(), 1u);  // the signer once, although the chain repeats it
      EXPECT_TRUE(back->signer.has_signing_certificate);
      EXPECT_EQ(back->signer.message_digest, doc_digest);
      // The builder writes no signing time of its own.
      EXPECT_FALSE(back->signer.signing_time);
      ASSERT_NE(find_signer_certificate(*back), nullptr);
      EXPECT_EQ(verify_signer_info_quiet(back->signer, *cert, doc_digest), true);
      // A time-stamp token goes in as an unsigned attribute; the signature stays as it was.
      Bytes zero_filled = *message;
      zero_filled.resize(zero_filled.size() + 100, 0);
      // The message doubles as the token, since all that is checked here is that the token is
      // stored and read back unchanged. The padded input shows that trailing zeros are accepted.
      auto stamped = add_timestamp_token(zero_filled, *message);
      ASSERT_TRUE(stamped);
      auto reread = parse_signed_data(*stamped);
      ASSERT_TRUE(reread);
      EXPECT_EQ(reread->signer.timestamp_token, *message);
      EXPECT_EQ(reread->signer.signature, back->signer.signature);
      scratch.write("stamped.der", *stamped);
      // Unsigned attributes lie outside the signed bytes, so openssl must still accept the message
      // after the token has been added.
      scratch.must("openssl cms -verify -binary -inform DER -in stamped.der -content doc -noverify -out /dev/null");
    }
  }
}

TEST(CertificateSignatures, Ed25519SelfSigned) {
  test::Scratch scratch;
  scratch.must("openssl genpkey -algorithm ED25519 -out k.pem");
  scratch.must("openssl req -new -x509 -key k.pem -subj '/CN=Edwards' -days 5 -outform DER -out c.der");
  const Certificate cert = *parse_certificate(scratch.read("c.der"));
  EXPECT_TRUE(cert.is_signed_by(cert));
  Certificate changed = cert;
  // One flipped bit in the certificate's signature is enough for the self-check to fail.
  changed.signature_value[10] ^= 1;
  EXPECT_FALSE(changed.is_signed_by(cert));
  const SignatureAlgorithm ed{SignatureScheme::Ed25519, std::nullopt, std::nullopt, DigestAlgorithm::Sha1};
  // An Ed25519 signature is 64 bytes long. A value of 63 is simply not a match, whereas a key of
  // 31 bytes instead of 32 is an error.
  EXPECT_EQ(verify_message_signature(cert.public_key, ed, cert.tbs_der, Bytes(63)), false);
  EXPECT_EQ(verify_message_signature(KeyAlgorithm{KeyAlgorithm::Ed25519{Bytes(31)}}, ed, {}, Bytes(64)).error().text(),
            "Ed25519 key");
  Notes notes;
  // The digest-based entry point refuses Ed25519 outright, because the scheme needs the whole
  // message.
  EXPECT_EQ(verify_signature_value(cert.public_key, ed, DigestAlgorithm::Sha256, {}, {}, notes).error().text(),
            "Ed25519 signs the message, not a digest");
}

TEST(Cms, StructuralErrors) {
  // ContentInfo has two members, a type and a wrapped content, so a third makes it malformed.
  const Bytes three = der_sequence({der_oid("1.2.840.113549.1.7.2"), der_null(), der_null()});
  EXPECT_EQ(parse_signed_data(three).error().text(), "CMS: ContentInfo");
  const Bytes data_type = der_sequence({der_oid("1.2.840.113549.1.7.1"), der_element(0xA0, der_null())});
  EXPECT_EQ(parse_signed_data(data_type).error().text(), "CMS: not SignedData");
  // The version, the digest algorithms and the content info are present, but the set of signers is
  // missing.
  const Bytes no_signers = der_sequence(
      {der_oid("1.2.840.113549.1.7.2"),
       der_element(0xA0, der_sequence({der_unsigned_integer(hex("01")), der_set_of({}), der_sequence({})}))});
  EXPECT_EQ(parse_signed_data(no_signers).error().text(), "CMS: no signerInfos");
  // Both wrappers have indefinite lengths, closed by the two pairs of zero bytes at the end;
  // inside is an empty SEQUENCE. The reader accepts this encoding and fails on the missing content
  // info, while add_timestamp_token insists on DER and refuses the lengths themselves.
  const Bytes indefinite = hex("30 80 06 09 2A 86 48 86 F7 0D 01 07 02 A0 80 30 00 00 00 00 00");
  EXPECT_EQ(parse_signed_data(indefinite).error().text(), "CMS: encapContentInfo");
  EXPECT_EQ(add_timestamp_token(indefinite, {}).error().text(), "indefinite lengths are not allowed in DER");
  // The two extraction helpers answer unreadable input with an empty result, not an error.
  EXPECT_TRUE(extract_cms_certificates(hex("01 02 03")).empty());
  EXPECT_FALSE(extract_signer_certificate(hex("01 02 03")));
}

TEST(Cms, SignerInfoFieldRules) {
  const Bytes name = build_subject_name("I", "", "", "", "").der;
  const Bytes sid = der_sequence({name, der_unsigned_integer(hex("C3 5A"))});
  // The attributes are a message digest of one byte and a content type whose value is NULL instead
  // of an OID.
  const Bytes attrs = der_set_of({encode_attribute("1.2.840.113549.1.9.4", der_element(0x04, hex("01"))),
                                  encode_attribute("1.2.840.113549.1.9.3", der_null())});
  Bytes tagged = attrs;
  // Inside a signer info the attribute set carries the tag [0], but the signature is computed over
  // the same bytes with the SET tag 0x31. The parser must therefore hand back the retagged form,
  // which is compared further down.
  tagged[0] = 0xA0;
  const Bytes info =
      der_sequence({der_unsigned_integer(hex("01")), sid, der_algorithm_identifier("1.2.3.4", std::nullopt), tagged,
                    der_algorithm_identifier("1.2.840.113549.1.1.11", std::nullopt), der_element(0x04, hex("00"))});
  auto parsed = parse_signer_info(*read_single_element(info, false));
  // An unknown digest algorithm is reported as unsupported, with its OID, and not as malformed
  // data.
  EXPECT_EQ(parsed.error().fmt(), "not supported: digest 1.2.3.4");
  // The same signer info with SHA-256 as its digest. The single zero byte of signature is accepted
  // because parsing doesn't verify it.
  const Bytes good = der_sequence(
      {der_unsigned_integer(hex("01")), sid, der_algorithm_identifier("2.16.840.1.101.3.4.2.1", std::nullopt), tagged,
       der_algorithm_identifier("1.2.840.113549.1.1.11", std::nullopt), der_element(0x04, hex("00"))});
  auto ok = parse_signer_info(*read_single_element(good, false));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->message_digest, hex("01"));
  // The unusable content type counts as absent and doesn't fail the signer info.
  EXPECT_FALSE(ok->content_type);
  EXPECT_EQ(ok->signed_attributes, attrs);
  // Serial numbers match across a sign octet, both ways.
  SignedData data;
  data.signer = *ok;
  Certificate cert;
  cert.issuer.der = name;
  cert.serial = hex("00 C3 5A");
  data.certificates = {cert};
  EXPECT_NE(find_signer_certificate(data), nullptr);
  // Just a leading sign octet may be ignored. 00 01 00 is 256 and the signer names 1, so a
  // comparison that also dropped the trailing zero would match wrongly.
  data.certificates[0].serial = hex("00 01 00");
  std::get<IssuerAndSerialNumber>(data.signer.sid).serial = hex("01");
  EXPECT_EQ(find_signer_certificate(data), nullptr);
}

// Chains made by openssl at test time: a root, an intermediate and a leaf, with one property
// changed per row.
class PathValidation : public ::testing::Test {
 protected:
  test::Scratch scratch;

  // Makes a P-256 key and a certificate with the given extensions, self-signed when the issuer is
  // empty. The issuer has to be made first, since its .pem and .key files are read here. The files
  // stay in the scratch directory under the certificate's name, and later steps reuse the requests
  // and keys to issue variants; making the same name again replaces them.
  Certificate make(const std::string& name, const std::string& issuer, const std::string& extensions,
                   const std::string& dates = "-days 30") {
    scratch.must("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out " + name + ".key 2>/dev/null");
    // The doubled backslashes in the callers' strings reach the shell as \n, which printf turns
    // into line ends.
    scratch.must("printf '" + extensions + "' > " + name + ".ext");
    if (issuer.empty()) {
      // A private configuration keeps openssl's default extensions out, so a root has what the
      // test asked for.
      scratch.must("printf '[req]\\ndistinguished_name=dn\\n[dn]\\n[v3]\\n" + extensions + "' > " + name + ".cnf");
      scratch.must("openssl req -new -x509 -key " + name + ".key -subj '/CN=" + name + "' " + dates + " -config " +
                   name + ".cnf -extensions v3 -out " + name + ".pem");
    } else {
      scratch.must("openssl req -new -key " + name + ".key -subj '/CN=" + name + "' -out " + name + ".csr");
      scratch.must("openssl x509 -req -in " + name + ".csr -CA " + issuer + ".pem -CAkey " + issuer +
                   ".key -set_serial 7 " + dates + " -extfile " + name + ".ext -out " + name + ".pem");
    }
    scratch.must("openssl x509 -in " + name + ".pem -outform DER -out " + name + ".der");
    auto cert = parse_certificate(scratch.read(name + ".der"));
    EXPECT_TRUE(cert) << name;
    return *cert;
  }
};

TEST_F(PathValidation, OutcomesTable) {
  const std::string ca = "basicConstraints=critical,CA:TRUE\\nkeyUsage=keyCertSign,cRLSign\\n";
  const Certificate root = make("Root", "", ca, "-days 60");  // outlives Mid even when made a second earlier
  const Certificate good_mid = make("Mid", "Root", ca);
  const Certificate leaf = make("Leaf", "Mid", "keyUsage=digitalSignature\\n");
  {
    const Certificate candidates[] = {root, good_mid};
    // Without a time the validity dates are not checked.
    const auto path = validate_certificate_path(leaf, candidates, std::nullopt);
    // The chain starts with the leaf and ends with the self-signed root. The candidates are given
    // in another order, so the path is found by issuer and signature and not by position.
    ASSERT_EQ(path.chain.size(), 3u);
    EXPECT_EQ(path.chain[1]->display_name(), "Mid");
    EXPECT_EQ(path.chain[2]->display_name(), "Root");
    EXPECT_FALSE(path.problem);
    EXPECT_TRUE(root.is_signed_by(root));
    EXPECT_FALSE(leaf.is_signed_by(root));
  }
  const auto refused = [&](const Certificate& mid, const std::optional<UtcDateTime>& when) {
    const Certificate candidates[] = {root, mid};
    return validate_certificate_path(leaf, candidates, when);
  };
  struct Row {
    const char* what;
    std::string extensions;
    const char* reason;
  };
  // Each row breaks one condition for issuing: basic constraints present, the CA flag set, and
  // keyCertSign allowed when a key usage is given.
  const Row rows[] = {
      {"no basicConstraints", "keyUsage=keyCertSign\\n", "is not a CA certificate that may issue certificates"},
      {"CA flag false", "basicConstraints=CA:FALSE\\n", "is not a CA certificate that may issue certificates"},
      {"no keyCertSign", "basicConstraints=CA:TRUE\\nkeyUsage=digitalSignature\\n",
       "is not a CA certificate that may issue certificates"},
  };
  for (const Row& row : rows) {
    // The same subject and key as the good intermediate, so the leaf's signature verifies.
    scratch.must("printf '" + row.extensions +
                 "' > bad.ext && openssl x509 -req -in Mid.csr -CA Root.pem -CAkey "
                 "Root.key -set_serial 9 -days 30 -extfile bad.ext -outform DER -out bad.der");
    const Certificate bad = *parse_certificate(scratch.read("bad.der"));
    const auto path = refused(bad, std::nullopt);
    // The path stops at the leaf, and the problem names both the refused issuer and the
    // certificate it would have vouched for.
    EXPECT_EQ(path.chain.size(), 1u) << row.what;
    EXPECT_EQ(path.problem,
              "The certificate of Mid " + std::string(row.reason) + ", so it is not used to vouch for Leaf.")
        << row.what;
    // A refused candidate followed by a good one leaves no sentence.
    const Certificate both[] = {bad, good_mid, root};
    // The bad certificate is tried first, so the search has to go on after a refusal and drop the
    // sentence it had noted.
    const auto recovered = validate_certificate_path(leaf, both, std::nullopt);
    EXPECT_EQ(recovered.chain.size(), 3u);
    EXPECT_FALSE(recovered.problem);
  }
  // Validity at the time of signing: both ends inclusive, checked only with a time.
  const UtcDateTime at_end = good_mid.not_after;
  UtcDateTime after_end = at_end;
  after_end.second += 1;
  // The root was made to last 60 days, so at this moment it is the intermediate's end that
  // decides.
  EXPECT_EQ(refused(good_mid, at_end).chain.size(), 3u);
  const auto late = refused(good_mid, after_end);
  EXPECT_EQ(late.chain.size(), 1u);
  EXPECT_EQ(late.problem,
            "The certificate of Mid was not valid at the time of signing, so it is not used to vouch for Leaf.");
  UtcDateTime before_start = good_mid.not_before;
  before_start.year -= 1;
  EXPECT_EQ(refused(good_mid, before_start).chain.size(), 1u);
  // A wrong issuer (another key under the same name) is passed over without a sentence.
  scratch.must(
      "openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out other.key && "
      "openssl req -new -x509 -key other.key -subj '/CN=Mid' -days 30 -outform DER -out other.der");
  // It has the issuer name the leaf asks for, but the leaf's signature doesn't verify with its
  // key. It was not the issuer at all, so there is nothing to explain to the user.
  const Certificate impostor = *parse_certificate(scratch.read("other.der"));
  const Certificate wrong[] = {impostor};
  const auto unknown = validate_certificate_path(leaf, wrong, std::nullopt);
  EXPECT_EQ(unknown.chain.size(), 1u);
  EXPECT_FALSE(unknown.problem);
  // A self-signed start ends at once.
  EXPECT_EQ(validate_certificate_path(root, std::span<const Certificate>(), std::nullopt).chain.size(), 1u);
}

TEST_F(PathValidation, PathLength) {
  // A path length of 0 lets the root issue end certificates but allows no CA below it. I1 is such
  // a CA, so the path keeps the leaf and I1 and stops before the root.
  const Certificate root = make("Root", "", "basicConstraints=critical,CA:TRUE,pathlen:0\\n");
  const Certificate i1 = make("I1", "Root", "basicConstraints=critical,CA:TRUE\\n");
  const Certificate leaf = make("Leaf", "I1", "keyUsage=digitalSignature\\n");
  const Certificate candidates[] = {root, i1};
  const auto path = validate_certificate_path(leaf, candidates, std::nullopt);
  EXPECT_EQ(path.chain.size(), 2u);
  EXPECT_EQ(path.problem,
            "The certificate of Root does not allow this many CA certificates below it (path length), so "
            "it is not used to vouch for I1.");
  // This replaces Root.key and Root.pem, so the earlier I1 no longer verifies under the root of
  // that name. I1 is issued again from its old request, which keeps its key.
  const Certificate root1 = make("Root", "", "basicConstraints=critical,CA:TRUE,pathlen:1\\n");
  scratch.must(
      "openssl x509 -req -in I1.csr -CA Root.pem -CAkey Root.key -set_serial 8 -days 30 -extfile I1.ext "
      "-outform DER -out i1b.der");
  const Certificate i1b = *parse_certificate(scratch.read("i1b.der"));
  // I1.pem is still the first certificate, but its name and key equal those of i1b, so the new
  // leaf verifies under i1b as well.
  scratch.must(
      "openssl x509 -req -in Leaf.csr -CA I1.pem -CAkey I1.key -set_serial 8 -days 30 -outform DER -out l.der");
  const Certificate leaf_b = *parse_certificate(scratch.read("l.der"));
  const Certificate accepted[] = {root1, i1b};
  // With a path length of 1 the one intermediate fits, and all three certificates are in the
  // chain.
  EXPECT_EQ(validate_certificate_path(leaf_b, accepted, std::nullopt).chain.size(), 3u);
}

}  // namespace
}  // namespace quirelet::sign
