// Signing into signature fields and validating what was signed: our signatures checked by pdfsig
// and openssl cms, the reports and sentences of our validation, changes made after signing, and
// damaged byte ranges and values.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>

#include "pdf_fixture.hpp"
#include "pki.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/sign/pdf_signature_fields.hpp"
#include "quirelet/sign/signature_changes.hpp"
#include "quirelet/sign/signature_validation.hpp"
#include "quirelet/sign/time.hpp"

namespace quirelet::sign::test {
namespace {

std::vector<std::string> expected_untrusted_tail() {
  return {"This document has not been modified since this signature was applied.",
          "The signer's identity is unknown because it has not been included in your list of trusted certificates "
          "and none of its parent certificates are trusted certificates.",
          "Signing time is from the clock on the signer's computer."};
}

struct KeyCase {
  std::string key;
  std::string algorithm_text;
};

class SignWithKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SignWithKey, OurSignatureIsValidToPdfsigOpensslAndOurselves) {
  Scratch scratch;
  const DigitalId id = make_identity(scratch, GetParam().key, "Ann Lee");
  const cos::CosDocument document = load(form_document());
  const SignOptions options = visible_options();
  auto signed_file = sign_into_field(document, id, options);
  ASSERT_TRUE(signed_file) << signed_file.error().fmt();

  EXPECT_EQ(pdfsig_verdicts(scratch, *signed_file), std::vector<std::string>{"valid"}) << scratch.last_output;
  EXPECT_TRUE(openssl_verifies(scratch, *signed_file, last_byte_range(*signed_file))) << scratch.last_output;

  const cos::CosDocument reopened = load(*signed_file);
  auto reports = validate_uncached(reopened, *signed_file, {});
  ASSERT_EQ(reports.size(), 1U);
  const SignatureReport& report = reports.front();
  EXPECT_EQ(report.field_name, "Signature1");
  EXPECT_TRUE(report.is_signed);
  EXPECT_TRUE(report.visible);
  EXPECT_EQ(report.page_index, 0U);
  EXPECT_EQ(report.signer_name, "Ann Lee");
  EXPECT_EQ(report.reason, "approval");
  EXPECT_EQ(report.subfilter, "ETSI.CAdES.detached");
  EXPECT_EQ(report.algorithm_text, GetParam().algorithm_text);
  EXPECT_EQ(report.revision, 2U);
  EXPECT_EQ(report.signed_end, signed_file->size());
  EXPECT_EQ(report.status, SignatureStatus::Unknown);
  EXPECT_EQ(report.sentences, expected_untrusted_tail());
  EXPECT_EQ(report.claimed_signing_time, pdf_date_to_utc(options.date));

  // Trusting the signer's own certificate makes its identity valid.
  reports = validate_uncached(reopened, *signed_file, std::vector<Certificate>{id.certificate});
  EXPECT_EQ(reports.front().status, SignatureStatus::Valid);
  EXPECT_EQ(reports.front().sentences.at(1), "The signer's identity is valid.");
}

INSTANTIATE_TEST_SUITE_P(Keys, SignWithKey,
                         ::testing::Values(KeyCase{"rsa:2048", "RSA 2048-bit with SHA-256"},
                                           KeyCase{"ec -pkeyopt ec_paramgen_curve:P-256", "ECDSA P-256 with SHA-256"},
                                           KeyCase{"ec -pkeyopt ec_paramgen_curve:P-384", "ECDSA P-384 with SHA-384"}));

// An authority answering through the openssl command, as a real one answers over the wire.
class OpensslTimestampAuthority : public TimestampSource {
 public:
  explicit OpensslTimestampAuthority(Scratch& scratch) : scratch_(scratch) {
    make_ca(scratch_);
    scratch_.must("openssl req -newkey rsa:2048 -nodes -keyout tsa.key -subj '/CN=Test TSA' -out tsa.csr");
    scratch_.must(
        "openssl x509 -req -in tsa.csr -CA ca.pem -CAkey ca.key -set_serial 7 -days 10 -out tsa.pem "
        "-extfile ca.cnf -extensions tsa_ext");
    scratch_.write("tsa.cnf", view("[tsa]\ndefault_tsa=t\n[t]\nserial=tsaserial\nsigner_digest=sha256\n"
                                   "default_policy=1.2.3.4.1\ndigests=sha256\ncrypto_device=builtin\n"
                                   "ess_cert_id_alg=sha256\n"));
    scratch_.must("echo 0A > tsaserial");
  }
  Result<Bytes> request_timestamp(ByteView request) const override {
    ++requests;
    scratch_.write("request.tsq", request);
    if (scratch_.run("openssl ts -reply -queryfile request.tsq -config tsa.cnf -inkey tsa.key -signer tsa.pem "
                     "-out reply.tsr") != 0) {
      return std::unexpected(SignError::crypto("the authority refused the request"));
    }
    return scratch_.read("reply.tsr");
  }
  mutable int requests = 0;

 private:
  Scratch& scratch_;
};

class UnreachableAuthority : public TimestampSource {
 public:
  Result<Bytes> request_timestamp(ByteView) const override {
    return std::unexpected(SignError::crypto("no answer from the time-stamp authority"));
  }
};

TEST(PdfSignature, ATimestampSourceStampsTheSignatureValueInsideTheCms) {
  Scratch scratch;
  const DigitalId id = make_identity(scratch, "rsa:2048", "Ann Lee");
  const OpensslTimestampAuthority authority(scratch);
  const cos::CosDocument document = load(form_document());

  auto plain = sign_into_field(document, id, visible_options());
  auto stamped = sign_into_field(document, id, visible_options(), &authority);
  ASSERT_TRUE(plain) << plain.error().fmt();
  ASSERT_TRUE(stamped) << stamped.error().fmt();
  EXPECT_EQ(authority.requests, 1);
  // The placeholder grows by 16384 bytes (32768 hexadecimal digits) for the token.
  const auto contents_digits = [](const std::vector<std::uint8_t>& file) {
    const auto range = last_byte_range(file);
    return range[2] - range[1] - 2;
  };
  EXPECT_EQ(contents_digits(*stamped), contents_digits(*plain) + 2 * 16384);

  EXPECT_EQ(pdfsig_verdicts(scratch, *stamped), std::vector<std::string>{"valid"}) << scratch.last_output;
  EXPECT_TRUE(openssl_verifies(scratch, *stamped, last_byte_range(*stamped))) << scratch.last_output;
  // With the authority's issuer trusted, the token's time is the signing time we vouch for.
  const std::vector<Certificate> trusted{load_pem_certificate(scratch, "ca")};
  const auto reports = validate_uncached(load(*stamped), *stamped, trusted);
  ASSERT_EQ(reports.size(), 1U);
  EXPECT_TRUE(reports.front().has_timestamp_token);
  EXPECT_TRUE(reports.front().timestamp_time.has_value());
  EXPECT_FALSE(validate_uncached(load(*plain), *plain, {}).front().has_timestamp_token);

  // The authority's failure fails the signing with its own words.
  const UnreachableAuthority unreachable;
  auto refused = sign_into_field(document, id, visible_options(), &unreachable);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().fmt(), SignError::crypto("no answer from the time-stamp authority").fmt());
}

TEST(PdfSignature, SigningTwiceKeepsTheFirstSignatureValid) {
  Scratch scratch;
  const DigitalId id = make_identity(scratch, "rsa:2048", "Ann Lee");
  // The second signature comes a minute later, so its save also moves the information
  // dictionary's modification date; pinning both dates keeps the verdict off the clock.
  const auto now = static_cast<std::int64_t>(std::time(nullptr));
  SignOptions options = visible_options();
  options.date = cos::format_pdf_date(now);
  auto first = sign_into_field(load(form_document()), id, options);
  ASSERT_TRUE(first) << first.error().fmt();
  options.rect = {300, 500, 500, 560};
  options.date = cos::format_pdf_date(now + 60);
  auto second = sign_into_field(load(*first), id, options);
  ASSERT_TRUE(second) << second.error().fmt();
  // The first revision's bytes are untouched.
  ASSERT_TRUE(std::equal(first->begin(), first->end(), second->begin()));

  EXPECT_EQ(pdfsig_verdicts(scratch, *second), (std::vector<std::string>{"valid", "valid"})) << scratch.last_output;
  const auto reports = validate_uncached(load(*second), *second, {});
  ASSERT_EQ(reports.size(), 2U);
  EXPECT_EQ(reports[0].field_name, "Signature1");
  EXPECT_EQ(reports[1].field_name, "Signature2");
  EXPECT_EQ(reports[0].changes, (ChangeVerdict{ChangeVerdict::Kind::Permitted, {"signature", "metadata"}}));
  EXPECT_EQ(reports[0].sentences.front(),
            "The document has been modified since this signature was applied, but the changes are permitted "
            "(signature, metadata).");
  EXPECT_EQ(reports[0].status, SignatureStatus::Unknown);
  EXPECT_EQ(reports[1].changes.kind, ChangeVerdict::Kind::Unchanged);
  EXPECT_EQ(reports[1].revision, 3U);
}

// A linearized file keeps two cross-reference sections in its first revision; the signatures
// are still numbered by saved revision, as the revision list counts them.
TEST(PdfSignature, SignaturesOfALinearizedFileAreNumberedBySavedRevision) {
  Scratch scratch;
  const DigitalId id = make_identity(scratch, "rsa:2048", "Ann Lee");
  const std::string plain = form_document();
  scratch.write("plain.pdf", view(plain));
  scratch.must("qpdf --linearize plain.pdf linear.pdf");
  const auto linear = scratch.read("linear.pdf");
  const std::string original(linear.begin(), linear.end());
  ASSERT_EQ(load(original).revision_ends().size(), 1U);
  ASSERT_GE(load(original).sections().size(), 2U);
  SignOptions options = visible_options();
  auto first = sign_into_field(load(original), id, options);
  ASSERT_TRUE(first) << first.error().fmt();
  options.rect = {300, 500, 500, 560};
  auto second = sign_into_field(load(*first), id, options);
  ASSERT_TRUE(second) << second.error().fmt();
  const cos::CosDocument reopened = load(*second);
  const auto reports = validate_uncached(reopened, *second, {});
  ASSERT_EQ(reports.size(), 2U);
  EXPECT_EQ(reports[0].revision, 2U);
  EXPECT_EQ(reports[1].revision, 3U);
  EXPECT_EQ(reopened.revision_ends().size(), 3U);
}

TEST(PdfSignature, SigningRefusesWhatItCannotSign) {
  Scratch scratch;
  const DigitalId id = make_identity(scratch, "rsa:2048", "Ann Lee");
  const cos::CosDocument document = load(form_document());
  SignOptions options = visible_options();
  options.page_index = 1;
  EXPECT_EQ(sign_into_field(document, id, options).error().fmt(), "page 2 does not exist");
  options = visible_options();
  options.field_name = "missing";
  EXPECT_EQ(sign_into_field(document, id, options).error().fmt(), "there is no signature field missing");

  auto signed_file = sign_into_field(document, id, visible_options());
  ASSERT_TRUE(signed_file);
  options.field_name = "Signature1";
  EXPECT_EQ(sign_into_field(load(*signed_file), id, options).error().fmt(), "the field Signature1 is already signed");
}

// Edits made after signing, applied to the signed document's change map.
struct EditCase {
  std::string name;
  void (*edit)(cos::CosDocument&);
  ChangeVerdict verdict;
};

cos::CosDictionary dictionary_at(const cos::CosDocument& document, std::uint32_t number) {
  return document.get_object(number)->as_dictionary()->clone();
}

void fill_text_field(cos::CosDocument& document) {
  cos::CosDictionary field = dictionary_at(document, 4);
  field.set("V", cos::CosString::from_text("Ann"));
  document.replace_object(4, std::move(field));
}

void add_annotation(cos::CosDocument& document, std::string_view subtype) {
  cos::CosDictionary note;
  note.set("Type", cos::CosName{"Annot"});
  note.set("Subtype", cos::CosName{std::string(subtype)});
  note.set("Rect", cos::CosArray{10.0, 10.0, 30.0, 30.0});
  const std::uint32_t number = document.add_object(std::move(note));
  cos::CosDictionary page = dictionary_at(document, 3);
  cos::CosArray annots = *page.get("Annots")->as_array();
  annots.emplace_back(cos::ObjectId{number, 0});
  page.set("Annots", std::move(annots));
  document.replace_object(3, std::move(page));
}

void add_page(cos::CosDocument& document) {
  cos::CosDictionary page;
  page.set("Type", cos::CosName{"Page"});
  page.set("Parent", cos::ObjectId{2, 0});
  page.set("MediaBox", cos::CosArray{0.0, 0.0, 612.0, 792.0});
  const std::uint32_t number = document.add_object(std::move(page));
  cos::CosDictionary pages = dictionary_at(document, 2);
  cos::CosArray kids = *pages.get("Kids")->as_array();
  kids.emplace_back(cos::ObjectId{number, 0});
  pages.set("Kids", std::move(kids));
  pages.set("Count", std::int64_t{2});
  document.replace_object(2, std::move(pages));
}

void change_content(cos::CosDocument& document) {
  const std::string text = "BT /F1 12 Tf 72 720 Td (Changed) Tj ET";
  document.replace_object(5, cos::CosStream::make({}, std::vector<std::uint8_t>(text.begin(), text.end())));
}

void change_information(cos::CosDocument& document) {
  cos::CosDictionary info = dictionary_at(document, 6);
  info.set("Producer", cos::CosString::from_text("another"));
  document.replace_object(6, std::move(info));
}

TEST(PdfSignature, ChangesAfterSigningAreClassified) {
  Scratch scratch;
  const DigitalId id = make_identity(scratch, "ec -pkeyopt ec_paramgen_curve:P-256", "Ann Lee");
  using Kind = ChangeVerdict::Kind;
  const std::vector<EditCase> cases = {
      {"rewritten unchanged", [](cos::CosDocument&) {}, {Kind::Permitted, {}}},
      {"form fill", fill_text_field, {Kind::Permitted, {"form fill"}}},
      {"comment", [](cos::CosDocument& d) { add_annotation(d, "Text"); }, {Kind::Permitted, {"comments"}}},
      {"link", [](cos::CosDocument& d) { add_annotation(d, "Link"); }, {Kind::NotPermitted, {"links"}}},
      {"page added", add_page, {Kind::NotPermitted, {"pages added or removed"}}},
      {"content changed", change_content, {Kind::NotPermitted, {"page content"}}},
      {"information", change_information, {Kind::Permitted, {"metadata"}}},
  };
  auto signed_file = sign_into_field(load(form_document()), id, visible_options());
  ASSERT_TRUE(signed_file) << signed_file.error().fmt();
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    cos::CosDocument document = load(*signed_file);
    c.edit(document);
    // Saved as an update, the edit follows the signed bytes, which stay exactly as they were.
    auto saved = cos::save(document, {});
    ASSERT_TRUE(saved);
    ASSERT_TRUE(std::equal(signed_file->begin(), signed_file->end(), saved->begin()));
    const auto reports = validate_uncached(load(*saved), *saved, {});
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports.front().changes, c.verdict);
    EXPECT_EQ(reports.front().status,
              c.verdict.kind == Kind::NotPermitted ? SignatureStatus::Invalid : SignatureStatus::Unknown);
    EXPECT_EQ(pdfsig_verdicts(scratch, *saved), std::vector<std::string>{"valid"}) << scratch.last_output;
  }
}

TEST(PdfSignature, CertificationNarrowsWhatMayChange) {
  Scratch scratch;
  const DigitalId id = make_identity(scratch, "rsa:2048", "Ann Lee");
  using Kind = ChangeVerdict::Kind;
  struct Case {
    std::uint8_t level;
    void (*edit)(cos::CosDocument&);
    ChangeVerdict verdict;
  };
  const std::vector<Case> cases = {
      {1, fill_text_field, {Kind::NotPermitted, {"form fill"}}},
      {2, fill_text_field, {Kind::Permitted, {"form fill"}}},
      {2, [](cos::CosDocument& d) { add_annotation(d, "Text"); }, {Kind::NotPermitted, {"comments"}}},
      {3, [](cos::CosDocument& d) { add_annotation(d, "Text"); }, {Kind::Permitted, {"comments"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.level));
    SignOptions options = visible_options();
    options.certify = true;
    options.mdp_permission = c.level;
    auto signed_file = sign_into_field(load(form_document()), id, options);
    ASSERT_TRUE(signed_file) << signed_file.error().fmt();
    cos::CosDocument document = load(*signed_file);
    c.edit(document);
    auto saved = cos::save(document, {});
    ASSERT_TRUE(saved);
    const auto reports = validate_uncached(load(*saved), *saved, {});
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_TRUE(reports.front().certified);
    EXPECT_EQ(reports.front().permission, c.level);
    EXPECT_EQ(reports.front().changes, c.verdict);
  }
}

// Damage written over the signed file without moving a byte.
struct DamageCase {
  std::string name;
  std::string byte_range;  // the new /ByteRange text; s, e and L stand for the real numbers
  std::string sentence;
};

std::string fill_range(std::string text, std::uint64_t s, std::uint64_t e, std::uint64_t length) {
  const auto replace = [&](const std::string& key, std::int64_t value) {
    for (std::size_t at; (at = text.find(key)) != std::string::npos;)
      text.replace(at, key.size(), std::to_string(value));
  };
  const auto signed_s = static_cast<std::int64_t>(s);
  const auto signed_e = static_cast<std::int64_t>(e);
  const auto signed_l = static_cast<std::int64_t>(length - e);
  replace("s+1", signed_s + 1);
  replace("e+2", signed_e + 2);
  replace("L+1", signed_l + 1);
  replace("L-2", signed_l - 2);
  replace("s", signed_s);
  replace("e", signed_e);
  replace("L", signed_l);
  return text;
}

TEST(PdfSignature, DamagedByteRangesAndValuesGetTheirSentence) {
  Scratch scratch;
  const DigitalId id = make_identity(scratch, "rsa:2048", "Ann Lee");
  auto signed_file = sign_into_field(load(form_document()), id, visible_options());
  ASSERT_TRUE(signed_file);
  const auto range = last_byte_range(*signed_file);
  const std::string text(signed_file->begin(), signed_file->end());
  const std::size_t range_at = text.rfind("/ByteRange [") + 12;
  const std::vector<DamageCase> cases = {
      {"three numbers", "0 s e", "The signature has no valid byte range."},
      {"negative", "0 s -5 L", "The signature has no valid byte range."},
      {"not from the start", "1 s e L", "The signature's byte range does not match the file."},
      {"beyond the end", "0 s e L+1", "The signature's byte range does not match the file."},
      {"overlapping", "0 e s L", "The signature's byte range does not match the file."},
      {"gap not at the value", "0 s+1 e L", "The signature's byte range does not exclude exactly its contents."},
      {"gap past the value", "0 s e+2 L-2", "The signature's byte range does not exclude exactly its contents."},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string damaged = text;
    std::string written = fill_range(c.byte_range, range[1], range[2], signed_file->size());
    written.resize(34, ' ');
    damaged.replace(range_at, 34, written);
    const std::vector<std::uint8_t> file(damaged.begin(), damaged.end());
    const auto reports = validate_uncached(load(file), file, {});
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports.front().status, SignatureStatus::Invalid);
    EXPECT_EQ(reports.front().sentences, std::vector<std::string>{c.sentence});
  }

  struct ValueCase {
    std::string name;
    std::size_t offset;
    char byte;
    std::string sentence_start;
  };
  const std::size_t m_at = text.rfind("/M (D:") + 6;
  const std::vector<ValueCase> values = {
      {"not a CMS value", range[1] + 1, '1', "The signature could not be read (malformed data: "},
      {"signed bytes altered", m_at, '3',
       "The document has been altered or corrupted since the signature was applied."},
  };
  for (const ValueCase& c : values) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> file(signed_file->begin(), signed_file->end());
    file[c.offset] = static_cast<std::uint8_t>(c.byte);
    const auto reports = validate_uncached(load(file), file, {});
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports.front().status, SignatureStatus::Invalid);
    ASSERT_EQ(reports.front().sentences.size(), 1U);
    EXPECT_TRUE(reports.front().sentences.front().starts_with(c.sentence_start)) << reports.front().sentences.front();
  }

  // A CMS value under the legacy SubFilter is read as the legacy form, which needs /Cert.
  std::string legacy = text;
  const std::size_t subfilter = legacy.rfind("/ETSI.CAdES.detached");
  legacy.replace(subfilter, 20, "/adbe.x509.rsa_sha1 ");
  const std::vector<std::uint8_t> file(legacy.begin(), legacy.end());
  const auto reports = validate_uncached(load(file), file, {});
  EXPECT_EQ(reports.front().sentences, std::vector<std::string>{"The signer's certificate is not in the signature."});
}

TEST(PdfSignature, UnsignedAndNestedSignatureFieldsAreListed) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 6 0 R] >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 7 0 R] >>");
  pdf.add("<< /FT /Sig /T (empty) /Subtype /Widget /Rect [50 60 10 20] /P 3 0 R >>");
  pdf.add("<< /Producer (x) >>");
  pdf.add("<< /T (parent) /FT /Sig /Kids [7 0 R] >>");
  pdf.add("<< /T (child) /Kids [8 0 R] >>");
  pdf.add("<< /Subtype /Widget /Rect [0 0 10 0.4] >>");
  const std::string bytes = pdf.build("/Root 1 0 R");
  const cos::CosDocument document = load(bytes);
  const auto fields = list_signature_fields(document);
  ASSERT_EQ(fields.size(), 3U);
  EXPECT_EQ(fields[0].name, "empty");
  EXPECT_EQ(fields[0].widgets.size(), 1U);
  EXPECT_EQ(fields[1].name, "parent");
  EXPECT_TRUE(fields[1].widgets.empty());
  EXPECT_EQ(fields[2].name, "parent.child");
  EXPECT_EQ(fields[2].widgets.size(), 1U);

  const auto reports = validate_uncached(document, base::byte_view(bytes), {});
  ASSERT_EQ(reports.size(), 3U);
  EXPECT_FALSE(reports[0].is_signed);
  EXPECT_EQ(reports[0].status, SignatureStatus::Unknown);
  EXPECT_TRUE(reports[0].sentences.empty());
  EXPECT_EQ(reports[0].page_index, 0U);
  ASSERT_TRUE(reports[0].rect);
  EXPECT_EQ(reports[0].rect->x0, 10);
  EXPECT_EQ(reports[0].rect->y1, 60);
  EXPECT_TRUE(reports[0].visible);
  EXPECT_FALSE(reports[2].visible);
}

// The values a signed form carries, found at any depth: under an inherited /FT, in a nameless
// kid, past a cycle in /Kids; a value that is not a dictionary, or of a field of another type,
// is no signature.
TEST(PdfSignature, SignatureValuesAreFoundAnywhereInTheFieldTree) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [3 0 R 6 0 R 7 0 R] >> >>");
  pdf.add("<< /Type /Pages /Kids [] /Count 0 >>");
  pdf.add("<< /T (outer) /FT /Sig /Kids [4 0 R 3 0 R] >>");
  pdf.add("<< /T (inner) /V 5 0 R /Kids [8 0 R] >>");
  pdf.add("<< /Type /Sig /ByteRange [0 1 2 3] >>");
  pdf.add("<< /T (text) /FT /Tx /V << /Type /Sig >> >>");
  pdf.add("<< /T (plain) /FT /Sig /V (not a dictionary) >>");
  pdf.add("<< /V << /Type /Sig >> >>");
  const cos::CosDocument document = load(pdf.build("/Root 1 0 R"));
  const std::vector<SignatureValue> values = signature_values(document);
  ASSERT_EQ(values.size(), 2U);
  EXPECT_EQ(values[0].field, "outer.inner");
  EXPECT_EQ(values[0].dictionary->as_dictionary()->get_name("Type"), "Sig");
  EXPECT_NE(values[0].dictionary->as_dictionary()->get("ByteRange"), nullptr);
  EXPECT_EQ(values[1].field, "outer.inner");
  EXPECT_EQ(values[1].dictionary->as_dictionary()->get("ByteRange"), nullptr);
}

TEST(PdfSignature, HexadecimalContentsAndTextEntries) {
  const std::string text = "3a 0B\n4";
  EXPECT_EQ(decode_hex_contents(testing::bytes(text)), (std::vector<std::uint8_t>{0x3A, 0x0B, 0x40}));
  EXPECT_FALSE(decode_hex_contents(testing::bytes("3G")));
  EXPECT_EQ(decode_hex_contents(testing::bytes("   ")), std::vector<std::uint8_t>{});

  const cos::CosDocument document = cos::CosDocument::create();
  cos::CosDictionary dict;
  dict.set("A", cos::CosObject::new_string(std::string("\0\0", 2)));
  dict.set("B", cos::CosObject::new_string(std::string("\0 x \0", 5)));
  dict.set("C", cos::CosName{"Ann"});
  dict.set("R", cos::CosArray{std::int64_t{0}, cos::CosObject::new_string("x"), 960.0, std::int64_t{1200}});
  EXPECT_EQ(text_entry(document, dict, "A"), std::nullopt);
  EXPECT_EQ(text_entry(document, dict, "B"), "x");
  EXPECT_EQ(text_entry(document, dict, "C"), "Ann");
  EXPECT_EQ(number_array_entry(document, dict, "R"), (std::vector<double>{0, 960, 1200}));
  EXPECT_EQ(format_signature_date("D:2024"), "2024.00.00 00:00:00");
  EXPECT_EQ(format_signature_date("D:20240115103000Z"), "2024.01.15 10:30:00 Z");
  EXPECT_EQ(format_signature_date("D:20240115103000+01'00'"), "2024.01.15 10:30:00 +01'00'");
}

}  // namespace
}  // namespace quirelet::sign::test
