// Document time-stamps: a token made by openssl ts over a file's byte range, found without a field
// naming it and checked against the file and the trusted certificates.
#include <gtest/gtest.h>

#include <algorithm>

#include "pdf_fixture.hpp"
#include "pki.hpp"
#include "quirelet/sign/pdf_signature_fields.hpp"
#include "quirelet/sign/pdf_signing.hpp"
#include "quirelet/sign/pkcs12.hpp"
#include "quirelet/sign/signature_validation.hpp"
#include "quirelet/testing/qpdf.hpp"

namespace quirelet::sign::test {
namespace {

// Builds PDF files that hold a time-stamp dictionary with no form field pointing at it, and checks
// what validation reports for them. Two tests need a real token: make_tsa must run first, because
// timestamped_file signs with the key, certificate and configuration it leaves in the scratch
// folder. Those tests then validate the file intact, altered, or with a later update on top. The
// last test needs no valid token, since it only checks that the dictionary is discovered.
constexpr std::uint64_t kContentsSize = 8192;
constexpr std::string_view kStampedTime = "D:20240101120000Z";

// The form document with a document time-stamp added as an update that no field names.
std::vector<std::uint8_t> timestamped_file(Scratch& scratch) {
  cos::CosDocument document = load(form_document());
  cos::CosDictionary dict;
  dict.set("Type", cos::CosName{"DocTimeStamp"});
  dict.set("SubFilter", cos::CosName{"ETSI.RFC3161"});
  // The three ten-digit numbers hold room for the real offsets: "0" plus three spaces and thirty
  // digits make 34 characters, the width to which the real range is padded below.
  dict.set("ByteRange", cos::CosArray{std::int64_t{0}, std::int64_t{1111111111}, std::int64_t{2222222222},
                                      std::int64_t{3333333333}});
  // The placeholder is 8192 bytes, written as 16384 hex digits. The token has to fit in it,
  // because its digits are copied over the zeros without moving anything in the file.
  dict.set("Contents", cos::CosObject::new_string(std::string(kContentsSize, '\0'), true));
  dict.set("M", cos::CosObject::new_string(std::string(kStampedTime)));
  static_cast<void>(document.add_object(std::move(dict)));
  auto saved = cos::save(document, {});
  EXPECT_TRUE(saved);
  auto at = locate_signature_placeholders(*saved, kContentsSize);
  EXPECT_TRUE(at) << at.error().fmt();
  // The range leaves out only the gap from `start`, the opening angle bracket, up to `end`, just
  // past the closing one. With start 1000, end 17386 and a file of 18000 bytes it reads "0 1000
  // 17386 614".
  std::string range =
      "0 " + std::to_string(at->start) + " " + std::to_string(at->end) + " " + std::to_string(saved->size() - at->end);
  range.resize(34, ' ');
  // This has to happen before the digest is taken, since the range itself lies in the covered
  // bytes.
  std::ranges::copy(range, saved->begin() + static_cast<std::ptrdiff_t>(at->byte_range));

  const std::span<const std::uint8_t> file(*saved);
  const std::array<std::span<const std::uint8_t>, 2> pieces{file.subspan(0, at->start), file.subspan(at->end)};
  // With -cert the token carries the authority's certificate, so its signer can be named even when
  // the list of trusted certificates is empty.
  scratch.must("openssl ts -query -digest " + to_hex(compute_digest(DigestAlgorithm::Sha256, pieces)) +
               " -sha256 -cert -no_nonce -out q.tsq");
  // -token_out writes the bare token, without the response wrapper around it, which is the form
  // /Contents takes.
  scratch.must(
      "openssl ts -reply -queryfile q.tsq -config tsa.cnf -inkey tsa.key -signer tsa.pem -token_out "
      "-out token.der");
  const std::string hex = hex_upper(scratch.read("token.der"));
  // The + 1 steps over the opening angle bracket. Writing here leaves the digest true, as the gap
  // is not covered; unused digits stay zero.
  std::ranges::copy(hex, saved->begin() + static_cast<std::ptrdiff_t>(at->start + 1));
  return std::move(*saved);
}

// A time-stamp authority issued by the test CA, and the openssl ts configuration it signs with.
void make_tsa(Scratch& scratch) {
  make_ca(scratch);
  scratch.must("openssl req -newkey rsa:2048 -nodes -keyout tsa.key -subj '/CN=Test TSA' -out tsa.csr");
  // openssl ts signs only with a certificate meant for time-stamping, so the extensions section
  // named here has to grant that usage.
  scratch.must(
      "openssl x509 -req -in tsa.csr -CA ca.pem -CAkey ca.key -set_serial 7 -days 10 -out tsa.pem "
      "-extfile ca.cnf -extensions tsa_ext");
  // The query names no policy, so default_policy supplies the one put in the token. The serial
  // file is a relative name, found because commands run inside the scratch folder.
  scratch.write("tsa.cnf", view("[tsa]\ndefault_tsa=t\n[t]\nserial=tsaserial\nsigner_digest=sha256\n"
                                "default_policy=1.2.3.4.1\ndigests=sha256\ncrypto_device=builtin\n"
                                "ess_cert_id_alg=sha256\n"));
  scratch.must("echo 01 > tsaserial");
}

// One file is validated three times: with no trusted certificates, with the issuing CA trusted,
// and with a covered byte changed. The expected status goes from Unknown to Valid to Invalid.
TEST(DocumentTimestamp, TokenFromOpensslIsFoundAndVerified) {
  Scratch scratch;
  make_tsa(scratch);
  const std::vector<std::uint8_t> file = timestamped_file(scratch);
  const cos::CosDocument document = load(file);

  auto reports = validate_uncached(document, file, {});
  ASSERT_EQ(reports.size(), 1U);
  const SignatureReport& report = reports.front();
  EXPECT_EQ(report.field_name, "DocumentTimestamp");
  EXPECT_TRUE(report.document_timestamp);
  EXPECT_EQ(report.subfilter, "ETSI.RFC3161");
  EXPECT_EQ(report.algorithm_text, "RFC 3161 timestamp (SHA-256)");
  EXPECT_EQ(report.signer_name, "Test TSA");
  EXPECT_TRUE(report.timestamp_time);
  EXPECT_EQ(report.modification_text, kStampedTime);
  // The form document is revision 1 and the update that added the time-stamp is revision 2.
  EXPECT_EQ(report.revision, 2U);
  EXPECT_EQ(report.status, SignatureStatus::Unknown);
  EXPECT_EQ(report.sentences,
            (std::vector<std::string>{"This document has not been modified since this timestamp was applied.",
                                      "The timestamp token is valid, but the timestamp authority is not in your list "
                                      "of trusted certificates."}));

  // Only the CA is trusted here, not the authority's own certificate, so a Valid status requires
  // the chain from one to the other.
  reports = validate_uncached(document, file, std::vector<Certificate>{load_pem_certificate(scratch, "ca")});
  EXPECT_EQ(reports.front().status, SignatureStatus::Valid);
  EXPECT_EQ(reports.front().sentences.back(), "The timestamp token is valid and its authority is trusted.");

  // A byte of the time-stamped part changed: the token no longer covers the file.
  std::vector<std::uint8_t> altered = file;
  const std::string text(file.begin(), file.end());
  // Changes the producer string of the original revision from "builder" to "Builder". The length
  // stays the same, so every offset still holds and the file loads; only the digest differs.
  altered[text.find("(builder)") + 1] = 'B';
  reports = validate_uncached(load(altered), altered, {});
  ASSERT_EQ(reports.size(), 1U);
  EXPECT_EQ(reports.front().status, SignatureStatus::Invalid);
  EXPECT_EQ(reports.front().sentences,
            std::vector<std::string>{"The document has been altered or corrupted since the timestamp was applied."});
}

// An update restates the time-stamp dictionary with another time: the report keeps the one that
// was time-stamped.
TEST(DocumentTimestamp, ClaimedTimeComesFromTheStampedDictionary) {
  Scratch scratch;
  make_tsa(scratch);
  const std::vector<std::uint8_t> file = timestamped_file(scratch);
  cos::CosDocument document = load(file);
  const std::vector<std::uint32_t> numbers = document.object_numbers();
  // The object number is not known here, so the objects are searched for it. Objects that are not
  // dictionaries give null and are passed over.
  const auto found = std::ranges::find_if(numbers, [&](std::uint32_t number) {
    const cos::CosDictionary* dict = dictionary_of(*document.get_object(number));
    return dict != nullptr && is_document_timestamp(*dict);
  });
  ASSERT_NE(found, numbers.end());
  const std::uint32_t stamp = *found;
  // The clone keeps /ByteRange and /Contents, so the restated dictionary still carries the
  // original token and only its /M differs.
  cos::CosDictionary forged = dictionary_of(*document.get_object(stamp))->clone();
  forged.set("M", cos::CosObject::new_string("D:20010101000000Z"));
  document.replace_object(stamp, std::move(forged));
  auto updated = cos::save(document, {});
  ASSERT_TRUE(updated) << updated.error().describe();

  const cos::CosDocument reloaded = load(*updated);
  // Makes sure the forged date is what a plain lookup now gives; otherwise the last check would
  // pass without proving anything.
  EXPECT_EQ(text_entry(reloaded, *dictionary_of(*reloaded.get_object(stamp)), "M"), "D:20010101000000Z");
  const auto reports = validate_uncached(reloaded, *updated, {});
  ASSERT_EQ(reports.size(), 1U);
  EXPECT_EQ(reports.front().field_name, "DocumentTimestamp");
  EXPECT_EQ(reports.front().modification_text, kStampedTime);
}

// A one-page file holding a time-stamp dictionary that no field names (the catalog points to it
// under a key of its own, so that rewriting tools keep it).
std::string unnamed_timestamp_file(const std::string& subfilter) {
  // Objects are numbered in the order they are added, so the time-stamp dictionary is object 4,
  // the one the catalog refers to. Its range and contents are dummies, enough for finding it but
  // not for verifying it.
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /QuireletStamp 4 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  pdf.add("<< /Type /DocTimeStamp /Filter /Adobe.PPKLite /SubFilter " + subfilter +
          " /ByteRange [0 10 20 10] /Contents <00> >>");
  return pdf.build("/Root 1 0 R");
}

// Checks the discovery only and leaves the status alone, since the dummy token cannot verify. The
// subfilter is compared in its decoded form, however the file spelled it.
void expect_one_unnamed_timestamp(const std::string& file, const std::string& label) {
  const std::vector<SignatureReport> reports = validate_uncached(load(file), quirelet::testing::byte_vector(file), {});
  ASSERT_EQ(reports.size(), 1U) << label;
  EXPECT_EQ(reports.front().field_name, "DocumentTimestamp") << label;
  EXPECT_TRUE(reports.front().document_timestamp) << label;
  EXPECT_EQ(reports.front().subfilter, "ETSI.RFC3161") << label;
}

// Found however its names are written, and wherever the object is stored: the bytes of the
// file need not spell out the subfilter.
TEST(DocumentTimestamp, AnUnnamedTimeStampIsFoundAmongTheParsedObjects) {
  // A # and two hex digits stand for one character in a PDF name: #33 is "3", #45 is "E", #2e is
  // "." and #31 is "1", so all three spellings decode to ETSI.RFC3161.
  for (const std::string subfilter : {"/ETSI.RFC3161", "/ETSI.RFC#33161", "/#45TSI#2eRFC3#3161"}) {
    expect_one_unnamed_timestamp(unnamed_timestamp_file(subfilter), subfilter);
  }
  QUIRELET_REQUIRE_QPDF();
  const std::string plain = unnamed_timestamp_file("/ETSI.RFC3161");
  const auto packed = quirelet::testing::run_qpdf("--object-streams=generate", quirelet::testing::bytes(plain));
  ASSERT_EQ(packed.exit_code, 0) << packed.messages;
  const std::string file(packed.output.begin(), packed.output.end());
  // If the name were still readable in the file, the check below would not show that compressed
  // objects are searched.
  ASSERT_EQ(file.find("RFC3161"), std::string::npos) << "the dictionary is not compressed in an object stream";
  expect_one_unnamed_timestamp(file, "inside an object stream");
}

}  // namespace
}  // namespace quirelet::sign::test
