// Files handed to the combine list, opened from real corpus files: the load's answer for each
// kind of protection, and a page count that agrees with qpdf's wherever the file opens.
#include <gtest/gtest.h>

#include "quirelet/engine/combine_sources.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

struct SourceCase {
  const char* file;
  std::optional<std::string> password;
  CombineSourceKind kind;
};

TEST(CombineSources, LoadAnswersAndPageCountsFollowTheFilesProtection) {
  QUIRELET_REQUIRE_CORPUS();
  QUIRELET_REQUIRE_QPDF();
  const SourceCase cases[] = {
      {"text/deb-asymptote_asy-latex.pdf", std::nullopt, CombineSourceKind::Opened},
      {"encrypted/opf_pdf-features_simple-open-password.pdf", std::nullopt, CombineSourceKind::NeedsPassword},
      {"encrypted/opf_pdf-features_simple-open-password.pdf", "not it", CombineSourceKind::WrongPassword},
      {"encrypted/opf_pdf-features_simple-open-password.pdf", "password", CombineSourceKind::Opened},
      // Opened with its user password, whose permissions allow neither changes nor assembly.
      {"encrypted/pdfjs_print_protection.pdf", "password", CombineSourceKind::NotPermitted},
      // Assembly is forbidden but other changes are allowed: its pages may still be taken.
      {"encrypted/opf-horrors_encryption_nocopy.pdf", std::nullopt, CombineSourceKind::Opened},
  };
  for (const SourceCase& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " with " + c.password.value_or("no password"));
    const base::SharedBytes bytes(quirelet::testing::read_file(*quirelet::testing::corpus_dir() / c.file));
    const CombineSourceAnswer answer = load_combine_source(bytes, c.password);
    EXPECT_EQ(answer.kind, c.kind) << answer.message;
    const auto counted = count_pages_in_bytes(bytes, c.password);
    if (c.kind == CombineSourceKind::NeedsPassword || c.kind == CombineSourceKind::WrongPassword) {
      EXPECT_FALSE(counted.has_value());
      continue;
    }
    const std::string options = (c.password ? "--password=" + *c.password + " " : std::string()) + "--show-npages";
    const auto qpdf = quirelet::testing::run_qpdf(options, bytes.span(), quirelet::testing::QpdfOutput::None);
    ASSERT_EQ(qpdf.exit_code, 0) << qpdf.messages;
    ASSERT_TRUE(counted.has_value());
    EXPECT_EQ(*counted, std::stoull(qpdf.messages));
  }
}

TEST(CombineSources, BytesThatAreNoPdfFailWithTheLoadersReason) {
  const std::string text = "this is a plain text file, not a document";
  const base::SharedBytes bytes(std::vector<std::uint8_t>(text.begin(), text.end()));
  const CombineSourceAnswer answer = load_combine_source(bytes, std::nullopt);
  EXPECT_EQ(answer.kind, CombineSourceKind::Failed);
  EXPECT_FALSE(answer.message.empty());
  EXPECT_FALSE(count_pages_in_bytes(bytes, std::nullopt).has_value());
}

}  // namespace
}  // namespace quirelet::engine
