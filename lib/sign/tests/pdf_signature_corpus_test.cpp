// Our validation of a few signed files of the corpus against pdfsig's report of the same files:
// the same signatures, the same signers, and no signature pdfsig finds intact that we call altered.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "pdf_fixture.hpp"
#include "quirelet/sign/signature_validation.hpp"

namespace quirelet::sign::test {
namespace {

struct PdfsigSignature {
  std::string signer;
  bool valid = false;
};

std::vector<PdfsigSignature> pdfsig_report(const std::filesystem::path& file) {
  const auto result = testing::run_program({"/usr/bin/pdfsig", "-nocert", file.string()}, true);
  std::vector<PdfsigSignature> signatures;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("Signature #")) signatures.emplace_back();
    if (signatures.empty()) continue;
    if (const auto at = line.find("Signer Certificate Common Name: "); at != std::string::npos) {
      signatures.back().signer = line.substr(at + 32);
    }
    if (line.find("Signature Validation: Signature is Valid.") != std::string::npos) signatures.back().valid = true;
  }
  return signatures;
}

TEST(PdfSignatureCorpus, AgreesWithPdfsigOnASample) {
  QUIRELET_REQUIRE_CORPUS();
  const std::vector<std::string> sample = {"signed/pdfium_two_signatures.pdf", "signed/pdfium_docmdp.pdf",
                                           "signed/pdfjs_signed_verified.pdf",
                                           "signed/pdfbox_preEnc_20141025_105451.pdf"};
  std::size_t compared = 0;
  for (const std::string& name : sample) {
    SCOPED_TRACE(name);
    const auto path = *testing::corpus_dir() / name;
    if (!std::filesystem::exists(path)) continue;
    const std::vector<std::uint8_t> bytes = testing::read_file(path);
    const cos::CosDocument document = load(bytes);
    std::vector<SignatureReport> reports;
    for (SignatureReport& report : validate_uncached(document, bytes, {})) {
      if (report.is_signed) reports.push_back(std::move(report));
    }
    const auto expected = pdfsig_report(path);
    ASSERT_EQ(reports.size(), expected.size());
    compared += reports.size();
    for (std::size_t i = 0; i < reports.size(); ++i) {
      const auto& sentences = reports[i].sentences;
      if (expected[i].valid) {
        EXPECT_EQ(std::ranges::find(sentences, std::string(kAlteredSentence)), sentences.end()) << i;
        EXPECT_NE(reports[i].status, SignatureStatus::Invalid) << i << ": " << sentences.front();
      }
      if (!expected[i].signer.empty() && reports[i].signer_certificate) {
        EXPECT_EQ(reports[i].signer_name, expected[i].signer) << i;
      }
    }
  }
  EXPECT_GT(compared, 0U);
}

}  // namespace
}  // namespace quirelet::sign::test
