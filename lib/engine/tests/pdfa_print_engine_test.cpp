// Conversion to PDF/A as an edit of the session, and the print-ready file the engine builds,
// including the print permission of encrypted documents.
#include <gtest/gtest.h>

#include "quirelet/engine/engine.hpp"
#include "quirelet/preflight/verify.hpp"
#include "quirelet/preflight/xmp.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

using Op = EditOperation;

// The builder's objects are referred to by the order in which they are added, so the catalog is 1,
// the page tree 2 and the pages 3 and 4. `catalog_extra` goes into the catalog as raw PDF syntax.
std::string document(const std::string& catalog_extra = "") {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /AA << >> >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  return pdf.build("/Root 1 0 R");
}

// Opens the bytes in an engine of its own. A failed open is reported as a test failure and leaves
// `id` at 0.
struct Fixture {
  Engine engine;
  std::uint64_t id = 0;
  explicit Fixture(const std::string& bytes, const std::optional<std::string>& password = std::nullopt) {
    // The clock is pinned before the open, so whatever the session reads from it is the same on
    // every run.
    engine.clock = [] { return std::uint64_t{1700000000}; };
    auto opened = engine.open_bytes("doc.pdf", base::SharedBytes(quirelet::testing::byte_vector(bytes)), password);
    EXPECT_TRUE(opened) << opened.error().describe();
    id = opened.value_or(0);
  }
  // Looks the session up on each call instead of keeping a reference, so a test sees the document
  // as it stands after an edit or an undo.
  const cos::CosDocument& cos() { return *engine.find(id)->document; }
};

// The plain document must have findings first, or the empty result after the conversion would
// prove nothing. One undo then has to return the step's label and take the PDF/A identification
// away again.
TEST(PdfaEngine, ConversionIsOneUndoableStep) {
  Fixture f(document());
  ASSERT_FALSE(preflight::verify_pdfa(f.cos(), false).empty());
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::ConvertToPdfA{1}));
  EXPECT_TRUE(preflight::verify_pdfa(f.cos(), true).empty());
  const auto ids = preflight::read_conformance_ids(f.cos());
  ASSERT_TRUE(ids.pdfa);
  EXPECT_EQ(ids.pdfa->first, 3);
  auto undone = f.engine.undo(f.id);
  ASSERT_TRUE(undone);
  EXPECT_EQ(*undone, "Save as PDF/A-3b");
  EXPECT_FALSE(preflight::read_conformance_ids(f.cos()).pdfa);
}

// The file has only four objects, so the reference to object 9 leads to nothing and the conversion
// fails. A failure must leave neither an undo step nor a PDF/A identification behind.
TEST(PdfaEngine, FailedConversionLeavesTheDocument) {
  Fixture f(document("/AcroForm 9 0 R"));
  const auto failed = apply_session_edit(f.engine, f.id, Op::ConvertToPdfA{0});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().describe(), "object 9 0 R is not a dictionary");
  EXPECT_TRUE(f.engine.find(f.id)->undo.empty());
  EXPECT_FALSE(preflight::read_conformance_ids(f.cos()).pdfa);
}

// Building a print file reads the session without marking it modified. Page index 5 of a two-page
// document leaves nothing to print, and an id that was not opened is an error too.
TEST(PrintEngine, PrintReadyFileAndItsErrors) {
  Fixture f(document());
  print::PrintOptions options;
  options.pages = {0, 1};
  options.layout = print::PrintLayout::multiple(2);
  const auto bytes = f.engine.build_print_file(f.id, options);
  ASSERT_TRUE(bytes) << bytes.error().describe();
  // Only the outside check of the file's structure depends on qpdf; the remaining expectations run
  // without it.
  if (quirelet::testing::qpdf_available()) {
    const auto check = quirelet::testing::run_qpdf("--check", bytes->span(), quirelet::testing::QpdfOutput::None);
    EXPECT_EQ(check.exit_code, 0) << check.messages;
  }
  EXPECT_FALSE(f.engine.find(f.id)->modified);
  options.pages = {5};
  const auto none = f.engine.build_print_file(f.id, options);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().describe(), "there are no pages to print");
  EXPECT_FALSE(f.engine.build_print_file(f.id + 100, options));
}

// The same encrypted bytes are opened twice. The user password opens the file but is bound by its
// print=none setting, so the build ends in NotPermitted; the owner password lifts that limit.
TEST(PrintEngine, PrintingNeedsThePermissionWithoutTheOwnerPassword) {
  if (!quirelet::testing::qpdf_available()) GTEST_SKIP() << "qpdf is not installed";
  const auto locked =
      quirelet::testing::run_qpdf("--encrypt user owner 256 --print=none --", quirelet::testing::bytes(document()));
  ASSERT_EQ(locked.exit_code, 0) << locked.messages;
  const std::string encrypted(locked.output.begin(), locked.output.end());
  print::PrintOptions options;
  options.pages = {0};
  Fixture as_user(encrypted, "user");
  const auto refused = as_user.engine.build_print_file(as_user.id, options);
  ASSERT_FALSE(refused);
  // Compares the kind of error and not its text, so that a refusal cannot be confused with some
  // other failure to build.
  EXPECT_TRUE(std::holds_alternative<EngineError::NotPermitted>(refused.error().kind()));
  Fixture as_owner(encrypted, "owner");
  const auto printed = as_owner.engine.build_print_file(as_owner.id, options);
  ASSERT_TRUE(printed) << printed.error().describe();
  // The print-ready file is never encrypted.
  const auto shown =
      quirelet::testing::run_qpdf("--show-encryption", printed->span(), quirelet::testing::QpdfOutput::None);
  EXPECT_NE(shown.messages.find("File is not encrypted"), std::string::npos) << shown.messages;
}

}  // namespace
}  // namespace quirelet::engine
