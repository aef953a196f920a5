#pragma once
// Documents and digital IDs for the signing and validation tests: a one-page form made with the
// PDF builder, identities made with the openssl command, and the independent checks of a signed
// file by pdfsig and openssl cms.
#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <string>

#include "oracle.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/sign/pdf_signing.hpp"
#include "quirelet/sign/pkcs12.hpp"
#include "quirelet/sign/signature_validation.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::sign::test {

// Catalog 1 with a direct form naming the text field 4, pages 2, page 3 (direct /Annots [4 0 R],
// contents 5), information dictionary 6.
inline std::string form_document() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Annots [4 0 R] >>");
  pdf.add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [50 700 250 720] /P 3 0 R >>");
  pdf.add_stream("", "BT /F1 12 Tf 72 720 Td (Hello) Tj ET");
  pdf.add("<< /Producer (builder) >>");
  return pdf.build("/Root 1 0 R /Info 6 0 R");
}

inline cos::CosDocument load(const std::string& bytes) {
  auto loaded = cos::load_document(base::SharedBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end())),
                                   std::nullopt, 1ULL << 30);
  EXPECT_TRUE(loaded) << loaded.error().describe();
  return loaded ? std::move(*loaded) : cos::CosDocument();
}

inline cos::CosDocument load(const std::vector<std::uint8_t>& bytes) {
  return load(std::string(bytes.begin(), bytes.end()));
}

// Validation as on a document's first open, with nothing cached yet.
inline std::vector<SignatureReport> validate_uncached(const cos::CosDocument& document,
                                                      std::span<const std::uint8_t> file,
                                                      std::span<const Certificate> trusted) {
  ValidationCache cache;
  return validate_signatures(document, file, trusted, cache);
}

// `key` is an openssl -newkey argument followed by options, e.g. "rsa:2048".
inline DigitalId make_identity(Scratch& scratch, const std::string& key, const std::string& name) {
  scratch.must("openssl req -x509 -newkey " + key + " -nodes -keyout id.key -subj '/CN=" + name +
               "' -days 30 -out id.pem");
  scratch.must("openssl pkcs12 -export -inkey id.key -in id.pem -out id.p12 -passout pass:secret");
  auto id = read_digital_id(scratch.read("id.p12"), "secret");
  EXPECT_TRUE(id) << id.error().fmt();
  return std::move(*id);
}

inline SignOptions visible_options() {
  SignOptions options;
  options.visible = true;
  options.rect = {300, 600, 500, 660};
  options.date = cos::format_pdf_date(static_cast<std::int64_t>(std::time(nullptr)));
  options.reason = "approval";
  return options;
}

// The numbers of the last /ByteRange of the file.
inline std::array<std::uint64_t, 4> last_byte_range(const std::vector<std::uint8_t>& file) {
  const std::string text(file.begin(), file.end());
  const std::regex pattern(R"(/ByteRange\s*\[\s*(\d+) (\d+) (\d+) (\d+)\s*\])");
  std::array<std::uint64_t, 4> range{};
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
    for (std::size_t i = 0; i < 4; ++i) range[i] = std::stoull((*it)[i + 1].str());
  }
  return range;
}

// openssl cms -verify of the value in the gap of `range` over the two signed pieces.
inline bool openssl_verifies(Scratch& scratch, const std::vector<std::uint8_t>& file,
                             const std::array<std::uint64_t, 4>& range) {
  std::vector<std::uint8_t> signed_bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(range[1]));
  signed_bytes.insert(signed_bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(range[2]),
                      file.begin() + static_cast<std::ptrdiff_t>(range[2] + range[3]));
  std::string hex(file.begin() + static_cast<std::ptrdiff_t>(range[1] + 1),
                  file.begin() + static_cast<std::ptrdiff_t>(range[2] - 1));
  Bytes der = test::hex(hex);
  // The value is one DER element followed by the zero padding of its placeholder.
  auto element = read_element(der, false);
  if (!element) return false;
  der.resize(element->first.encoding.size());
  scratch.write("content.bin", signed_bytes);
  scratch.write("sig.der", der);
  return scratch.run(
             "openssl cms -verify -binary -inform DER -in sig.der -content content.bin -noverify "
             "-out /dev/null") == 0;
}

// pdfsig's verdict of each signature: "valid" for "Signature is Valid.", else its line.
inline std::vector<std::string> pdfsig_verdicts(Scratch& scratch, const std::vector<std::uint8_t>& file) {
  scratch.write("signed.pdf", file);
  scratch.run("pdfsig -nocert signed.pdf");
  std::vector<std::string> verdicts;
  const std::regex pattern(R"(Signature Validation: ([^\n]*))");
  const std::string& out = scratch.last_output;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), pattern); it != std::sregex_iterator(); ++it) {
    verdicts.push_back((*it)[1].str() == "Signature is Valid." ? "valid" : (*it)[1].str());
  }
  return verdicts;
}

}  // namespace quirelet::sign::test
