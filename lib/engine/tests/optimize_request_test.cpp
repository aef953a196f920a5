// The optimize request on an open document: its five stages, cancellation at each of them, and
// the open document left as it was whatever happens.
#include "quirelet/engine/optimize_request.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

// One page drawing a 300 x 300 gray ramp one inch wide: 300 ppi, so the image stage has work.
std::string image_document() {
  std::string pixels;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x) pixels.push_back(static_cast<char>((x + y) * 255 / 600));
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
      "/Resources << /XObject << /Im 5 0 R >> >> >>");
  pdf.add_stream("", "q 72 0 0 72 72 600 cm /Im Do Q");
  pdf.add_stream("/Type /XObject /Subtype /Image /Width 300 /Height 300 /ColorSpace /DeviceGray /BitsPerComponent 8",
                 pixels);
  return pdf.build("/Root 1 0 R");
}

class OptimizeRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.clock = [] { return std::uint64_t{1'700'000'000}; };
    const auto opened =
        engine_.open_bytes("image.pdf", base::SharedBytes(testing::byte_vector(image_document())), std::nullopt);
    ASSERT_TRUE(opened);
    id_ = *opened;
  }

  void expect_session_unchanged() {
    const DocumentSession* session = engine_.find(id_);
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(session->document);
    EXPECT_TRUE(session->document->changes().empty());
    EXPECT_FALSE(session->modified);
    EXPECT_TRUE(session->undo.empty());
  }

  Engine engine_;
  std::uint64_t id_ = 0;
};

TEST_F(OptimizeRequestTest, RunsFiveStagesAndWritesASmallerCopy) {
  auto request = optimization_job(engine_, id_, optimize::OptimizeOptions{}, {});
  ASSERT_TRUE(request);
  EXPECT_EQ(request->save_options.modification_date, cos::format_pdf_date(1'700'000'000));
  std::vector<OptimizeProgress> seen;
  auto outcome = run_optimize(std::move(*request), [&](const OptimizeProgress& p) {
    seen.push_back(p);
    return true;
  });
  ASSERT_TRUE(outcome) << outcome.error().describe();
  const std::vector<OptimizeProgress> expected = {{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(outcome->report.images_resampled, 1u);
  EXPECT_LT(outcome->bytes.size(), engine_.find(id_)->file_bytes.size());
  auto copy = cos::load_document(outcome->bytes, std::nullopt, cos::kMaxDocumentDecodeLimit);
  ASSERT_TRUE(copy);
  EXPECT_EQ(pagetree::flatten_page_tree(*copy).size(), 1u);
  expect_session_unchanged();
}

// The page tree's node is gone from the file; the reader finds the page by scanning, and the
// optimised copy, written from the catalog down, holds it.
TEST_F(OptimizeRequestTest, APageOnlyTheScanFindsIsInTheCopy) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>");
  pdf.add_stream("", "0 0 m 10 10 l S");
  std::string file = pdf.build("/Root 1 0 R");
  testing::blank_object(file, 2);
  const auto opened = engine_.open_bytes("lost-node.pdf", base::SharedBytes(testing::byte_vector(file)), std::nullopt);
  ASSERT_TRUE(opened);
  auto request = optimization_job(engine_, *opened, optimize::OptimizeOptions{}, {});
  ASSERT_TRUE(request);
  auto outcome = run_optimize(std::move(*request), [](const OptimizeProgress&) { return true; });
  ASSERT_TRUE(outcome) << outcome.error().describe();
  auto copy = cos::load_document(outcome->bytes, std::nullopt, cos::kMaxDocumentDecodeLimit);
  ASSERT_TRUE(copy);
  EXPECT_EQ(pagetree::flatten_page_tree(*copy).size(), 1u);
  EXPECT_TRUE(copy->repair_notes().empty()) << "the copy is the rewrite, which mends the tree";
}

TEST_F(OptimizeRequestTest, CancellingAtAnyStageLeavesTheDocumentAlone) {
  for (std::uint64_t stage = 0; stage <= 4; ++stage) {
    auto request = optimization_job(engine_, id_, optimize::OptimizeOptions{}, {});
    ASSERT_TRUE(request);
    std::uint64_t last = 0;
    auto outcome = run_optimize(std::move(*request), [&](const OptimizeProgress& p) {
      last = p.stage;
      return p.stage != stage;
    });
    ASSERT_FALSE(outcome) << stage;
    EXPECT_TRUE(std::holds_alternative<EngineError::Cancelled>(outcome.error().kind())) << stage;
    EXPECT_EQ(last, stage);
    expect_session_unchanged();
  }
}

// A tight small file with a two-pixel image: rewriting it adds an identifier and a date, and
// nothing is left to shrink, so the optimised file is larger than the input.
std::string tight_document() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] /Contents 4 0 R /Resources << /XObject << /I 5 0 R >> "
      ">> >>");
  pdf.add_stream("", "q 72 0 0 72 0 0 cm /I Do Q");
  pdf.add_stream("/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                 "\x10\xf0");
  pdf.add("<< /Title (Tiny) >>");
  return pdf.build("/Root 1 0 R /Info 6 0 R");
}

// The copy is the optimiser's own file whatever its size: a copy that grows is still the rewrite
// (dated by the engine's clock), never the input handed back.
TEST_F(OptimizeRequestTest, ACopyThatGrowsIsStillTheOptimisedRewrite) {
  Engine engine;
  engine.clock = [] { return std::uint64_t{1'700'000'000}; };
  const auto opened =
      engine.open_bytes("tight.pdf", base::SharedBytes(testing::byte_vector(tight_document())), std::nullopt);
  ASSERT_TRUE(opened);
  const base::SharedBytes& input = engine.find(*opened)->file_bytes;
  const auto grown = engine.optimize_document_now(*opened, optimize::OptimizeOptions{}, {});
  ASSERT_TRUE(grown) << grown.error().describe();
  EXPECT_GT(grown->bytes.size(), input.size());
  EXPECT_FALSE(std::ranges::equal(grown->bytes.span(), input.span()));

  // The rewrite opens again and, run once more at the same instant, writes the same bytes.
  Engine again;
  again.clock = engine.clock;
  const auto reopened = again.open_bytes("copy.pdf", grown->bytes, std::nullopt);
  ASSERT_TRUE(reopened);
  EXPECT_TRUE(again.find(*reopened)->document->repair_notes().empty());
  const auto second = again.optimize_document_now(*reopened, optimize::OptimizeOptions{}, {});
  ASSERT_TRUE(second) << second.error().describe();
  EXPECT_TRUE(std::ranges::equal(second->bytes.span(), grown->bytes.span()));

  // Removing the title reaches the copy.
  const auto stripped =
      engine.optimize_document_now(*opened, optimize::OptimizeOptions{}, {HiddenInfoCategory::Metadata});
  ASSERT_TRUE(stripped) << stripped.error().describe();
  const std::string_view written(reinterpret_cast<const char*>(stripped->bytes.span().data()), stripped->bytes.size());
  EXPECT_EQ(written.find("Tiny"), std::string_view::npos);
}

// A rewrite would break a signature the validation found even when the document did not load
// for editing: that refusal comes before the one for a document that cannot be edited.
TEST_F(OptimizeRequestTest, SignedSessionsAreRefusedBeforeUnloadedOnes) {
  struct Case {
    const char* name;
    bool loaded;
    bool reported_signed;
    bool refused_as_signed;
  };
  for (const Case& c : {Case{"read-only, signed", false, true, true}, Case{"read-only, unsigned", false, false, false},
                        Case{"loaded, signed", true, true, true}}) {
    SCOPED_TRACE(c.name);
    const auto id =
        engine_.open_bytes("image.pdf", base::SharedBytes(testing::byte_vector(image_document())), std::nullopt);
    ASSERT_TRUE(id);
    DocumentSession* session = engine_.find(*id);
    ASSERT_NE(session, nullptr);
    sign::SignatureReport report;
    report.is_signed = c.reported_signed;
    session->features.signatures = std::make_shared<const std::vector<sign::SignatureReport>>(1, report);
    if (!c.loaded) {
      session->document.reset();
      session->read_only_reason = "the document structure could not be read for editing";
    }
    const auto request = optimization_job(engine_, *id, optimize::OptimizeOptions{}, {});
    ASSERT_FALSE(request);
    if (c.refused_as_signed) {
      EXPECT_TRUE(std::holds_alternative<EngineError::SignedDocumentRewrite>(request.error().kind()))
          << request.error().describe();
    } else {
      const auto* cannot = std::get_if<EngineError::CannotEdit>(&request.error().kind());
      ASSERT_NE(cannot, nullptr) << request.error().describe();
      EXPECT_EQ(cannot->reason, "the document structure could not be read for editing");
    }
  }
}

TEST_F(OptimizeRequestTest, UnknownDocument) {
  const auto request = optimization_job(engine_, id_ + 1, optimize::OptimizeOptions{}, {});
  ASSERT_FALSE(request);
  EXPECT_TRUE(std::holds_alternative<EngineError::NoSuchDocument>(request.error().kind()));
  const auto now = engine_.optimize_document_now(id_ + 1, optimize::OptimizeOptions{}, {});
  ASSERT_FALSE(now);
}

}  // namespace
}  // namespace quirelet::engine
