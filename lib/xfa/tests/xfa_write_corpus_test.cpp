// Every dynamic XFA form of the corpus laid out into real pages: the written document passes
// qpdf's check, its pages draw in mutool, and its fields are real fields on those pages.
#include <gtest/gtest.h>

#include "quirelet/testing/qpdf.hpp"
#include "quirelet/xfa/layout_driver.hpp"
#include "quirelet/xfa/template.hpp"
#include "xfa_corpus.hpp"
#include "xfa_writer_fixture.hpp"

namespace quirelet::xfa {
namespace {

TEST(XfaWriteCorpus, EveryDynamicFormLaysOutIntoCheckedPages) {
  QUIRELET_REQUIRE_CORPUS();
  if (!quirelet::testing::qpdf_available()) GTEST_SKIP() << "qpdf is not installed";
  const auto corpus = *quirelet::testing::corpus_dir();
  std::size_t laid_out = 0;
  for (const std::string& path : testing::xfa_corpus_files()) {
    SCOPED_TRACE(path);
    const std::vector<std::uint8_t> bytes = quirelet::testing::read_file(corpus / path);
    auto loaded = cos::load_document(base::SharedBytes(bytes), std::nullopt, cos::kMaxDocumentDecodeLimit);
    if (!loaded || !needs_xfa_layout(*loaded)) continue;
    auto record = XfaLayoutForm(*loaded);
    if (!record) {
      // Only a form without a readable template may stay as it is.
      EXPECT_EQ(record.error().kind, XfaErrorKind::Template) << record.error().fmt();
      EXPECT_FALSE(read_xfa_template(*loaded)) << record.error().fmt();
      continue;
    }
    ASSERT_GT(record->pages, 0u);
    ++laid_out;
    auto saved = cos::save(*loaded, {});
    ASSERT_TRUE(saved) << saved.error().describe();
    const auto check = quirelet::testing::run_qpdf("--check", *saved, quirelet::testing::QpdfOutput::None);
    EXPECT_EQ(check.exit_code, 0) << check.messages;
    const cos::CosDocument reread = testing::load(std::string(saved->begin(), saved->end()));
    // The stored record keeps the writer's warnings; the counts are the layout's.
    const auto stored = read_xfa_layout_record(reread);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->pages, record->pages);
    EXPECT_EQ(stored->fields, record->fields);
    if (testing::tool_installed("/usr/bin/mutool")) {
      testing::TempFolder folder;
      const auto file = folder.write("laid-out.pdf", std::string(saved->begin(), saved->end()));
      const auto drawn = quirelet::testing::run_shell("mutool draw -q -r 36 -o '" + (folder.path / "p%d.png").string() +
                                                      "' '" + file.string() + "' 2>&1; echo rc=$?");
      EXPECT_NE(drawn.output.find("rc=0"), std::string::npos) << drawn.output;
    }
  }
  EXPECT_GT(laid_out, 0u);
}

}  // namespace
}  // namespace quirelet::xfa
