// The older signature form: an RSA value over the SHA-1 digest of the signed bytes, made here
// with the openssl command, and the signer's certificates in /Cert in each form a file may give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "pdf_fixture.hpp"

namespace quirelet::sign::test {
namespace {

// Signs a small PDF in the older form, where /Contents holds a bare RSA value and the certificate
// sits apart in /Cert, then validates it. The test makes one identity and, for each way of writing
// /Cert, has legacy_signed_file build and sign a new file. Signing uses the key that make_identity
// leaves in the scratch folder, so the identity has to exist first. The same certificate is passed
// as trusted, so the outcome depends on whether /Cert yields it.
constexpr std::string_view kLegacySentence = "The signature uses the legacy adbe.x509.rsa_sha1 format.";

// Puts each sentence on its own line for failure messages.
std::string lines(const std::vector<std::string>& sentences) {
  std::string out;
  for (const std::string& sentence : sentences) out += sentence + "\n";
  return out;
}

// A signed file whose value dictionary carries `cert_entry` (a whole "/Cert ..." entry or
// nothing) and, as object 7, `extra_object`. The RSA value is openssl's over the byte range.
std::vector<std::uint8_t> legacy_signed_file(Scratch& scratch, const std::string& cert_entry,
                                             const std::string& extra_object) {
  // Numbers follow the order of adding: the field is object 4, its signature value 5, the
  // information dictionary 6 and `extra_object` 7, which /Cert may refer to.
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /SigFlags 3 >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>");
  pdf.add("<< /Type /Annot /Subtype /Widget /FT /Sig /T (legacy) /Rect [0 0 0 0] /P 3 0 R /V 5 0 R >>");
  pdf.add("<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.x509.rsa_sha1 " + cert_entry +
          " /ByteRange [0 0000000000 0000000000 0000000000] /Contents <" + std::string(1024, '0') + "> >>");
  pdf.add("<< /Producer (builder) >>");
  pdf.add(extra_object);
  std::string file = pdf.build("/Root 1 0 R /Info 6 0 R");

  // "/Contents " is ten characters long, so `gap` is the offset of the opening angle bracket, and
  // `after` is one past the closing one.
  const std::size_t gap = file.find("/Contents <") + 10;
  const std::size_t after = file.find('>', gap) + 1;
  char range[48];
  // Zero padding gives the text the same 36 characters as its placeholder, so replacing it moves
  // no offset. It must be in place before signing because the range is among the signed bytes.
  std::snprintf(range, sizeof range, "[0 %010zu %010zu %010zu]", gap, after, file.size() - after);
  file.replace(file.find("[0 0000000000"), std::string_view(range).size(), range);

  const std::string signed_bytes = file.substr(0, gap) + file.substr(after);
  scratch.write("signed.bin", view(signed_bytes));
  scratch.must("openssl dgst -sha1 -sign id.key -out value.bin signed.bin");
  // A 2048-bit key gives 256 bytes, so the header below is 04 82 01 00. The 260 bytes become 520
  // of the 1024 hex digits reserved. The two-byte length form suits values of 256 bytes or more.
  const Bytes value = scratch.read("value.bin");
  // DER OCTET STRING with a two-byte length, then the placeholder's zero padding.
  Bytes octets{0x04, 0x82, static_cast<std::uint8_t>(value.size() >> 8), static_cast<std::uint8_t>(value.size())};
  octets.insert(octets.end(), value.begin(), value.end());
  const std::string hex_value = to_hex(octets);
  file.replace(gap + 1, hex_value.size(), hex_value);
  return {file.begin(), file.end()};
}

TEST(LegacySignature, CertificatesAreReadFromAStringOrTheStringsOfAnArray) {
  Scratch scratch;
  const DigitalId id = make_identity(scratch, "rsa:2048", "Legacy Signer");
  scratch.must("openssl x509 -in id.pem -outform DER -out id.der");
  const std::string der = "<" + to_hex(scratch.read("id.der")) + ">";
  const std::vector<Certificate> trusted{id.certificate};

  struct Case {
    std::string name;
    std::string cert_entry;
    std::string extra_object;
    bool signer_found;
  };
  // In the cases that use the reference 7 0 R, the certificate is in object 7; elsewhere that
  // object is null. The last two cases offer no string at all.
  const Case cases[] = {
      {"a single string", "/Cert " + der, "null", true},
      {"an array of one string", "/Cert [" + der + "]", "null", true},
      {"other elements before the string", "/Cert [5 /Name 3 0 R " + der + "]", "null", true},
      {"an element that refers to a string", "/Cert [7 0 R]", der, true},
      {"the entry itself a reference", "/Cert 7 0 R", "[" + der + "]", true},
      {"no string in the array", "/Cert [1 2 3 0 R]", "null", false},
      {"no entry", "", "null", false},
  };
  // /Cert is part of the signed bytes and its length shifts the offsets, so each case needs a
  // signature of its own.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> file = legacy_signed_file(scratch, c.cert_entry, c.extra_object);
    const auto reports = validate_uncached(load(file), file, trusted);
    ASSERT_EQ(reports.size(), 1U);
    const SignatureReport& report = reports.front();
    // The RSA value is correct here too, but without a certificate there is no key to check it
    // with, so the status is Invalid.
    if (!c.signer_found) {
      EXPECT_EQ(report.status, SignatureStatus::Invalid);
      EXPECT_EQ(report.sentences, std::vector<std::string>{"The signer's certificate is not in the signature."});
      continue;
    }
    ASSERT_TRUE(report.signer_certificate);
    EXPECT_EQ(report.signer_certificate->der, id.certificate.der);
    EXPECT_EQ(report.algorithm_text, "RSA 2048-bit with SHA-1");
    // The legacy notice is one sentence among others, so it is searched for rather than compared
    // with the whole list.
    EXPECT_NE(std::ranges::find(report.sentences, kLegacySentence), report.sentences.end()) << lines(report.sentences);
    EXPECT_EQ(report.status, SignatureStatus::Valid) << lines(report.sentences);
  }
}

}  // namespace
}  // namespace quirelet::sign::test
