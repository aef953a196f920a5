// Text recognition requests through the engine: the pages a job chooses, the resolution of a
// page's images, and recognised words written as an invisible text layer in one undo step.
#include <gtest/gtest.h>

#include "quirelet/engine/document_compare.hpp"
#include "quirelet/engine/text_recognition.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

using quirelet::testing::PdfBuilder;

// `count` blank pages; the first draws a 200 × 100 image over 100 × 50 points and a 1 × 40 image
// over 10 × 10 points.
std::string pages_with_images(int count) {
  PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < count; ++i) kids += std::to_string(6 + i) + " 0 R ";
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
  pdf.add_stream("/Type /XObject /Subtype /Image /Width 200 /Height 100 /ColorSpace /DeviceGray /BitsPerComponent 8",
                 std::string(20000, '\x80'));
  pdf.add_stream("/Type /XObject /Subtype /Image /Width 1 /Height 40 /ColorSpace /DeviceGray /BitsPerComponent 8",
                 std::string(40, '\x10'));
  pdf.add_stream("", "q 100 0 0 50 72 600 cm /Im1 Do Q q 10 0 0 10 300 300 cm /Im2 Do Q\n");
  for (int i = 0; i < count; ++i) {
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]" +
            std::string(i == 0 ? " /Contents 5 0 R /Resources << /XObject << /Im1 3 0 R /Im2 4 0 R >> >>" : "") +
            " >>");
  }
  return pdf.build("/Root 1 0 R");
}

struct Session {
  Engine engine;
  std::uint64_t id = 0;
  explicit Session(const std::string& pdf) {
    engine.clock = [] { return std::uint64_t{1700000000}; };
    auto opened = engine.open_bytes("scan.pdf", base::SharedBytes(quirelet::testing::byte_vector(pdf)), std::nullopt);
    EXPECT_TRUE(opened) << opened.error().describe();
    id = opened.value_or(0);
  }
};

TEST(SessionOcr, JobChoosesPagesAndReadsImageScales) {
  Session s(pages_with_images(5));
  const auto some = prepare_ocr_job(s.engine, s.id, {7, 2, 2}, {});
  ASSERT_TRUE(some);
  EXPECT_EQ(some->selected, (std::vector<std::uint64_t>{2, 2}));
  EXPECT_EQ(some->image_scale, std::vector<std::optional<float>>(5));
  const auto all = prepare_ocr_job(s.engine, s.id, {}, {});
  ASSERT_TRUE(all);
  EXPECT_EQ(all->selected, (std::vector<std::uint64_t>{0, 1, 2, 3, 4}));
  ASSERT_EQ(all->image_scale.size(), 5u);
  // The 1-pixel-wide image does not count; the other has 2 pixels per point.
  EXPECT_EQ(all->image_scale[0], std::optional<float>(2.0f));
  EXPECT_FALSE(all->image_scale[1]);
  EXPECT_EQ(all->pages.size(), 5u);
  EXPECT_FALSE(prepare_ocr_job(s.engine, 99, {}, {}));
  EXPECT_EQ(recognize_document_text(s.engine, 99, {}, {}).error(), "no such document");
}

TEST(SessionOcr, WordsBecomeAnInvisibleLayerInOneStep) {
  Session s(pages_with_images(2));
  std::vector<PageOcrResult> results(3);
  results[0].page = 0;
  results[0].words = {{"Harbour", {72, 700}, {80, 0}, {0, 20}}, {"(lights)", {160, 700}, {60, 0}, {0, 20}}};
  results[1].page = 1;
  results[1].error = "the page already contains text";
  results[2].page = 1;
  results[2].words = {{"boats", {72, 500}, {50, 0}, {0, 14}}};

  const auto none = apply_ocr_results(s.engine, s.id, std::span(results).subspan(1, 1));
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, 0u);
  EXPECT_TRUE(s.engine.find(s.id)->undo.empty());

  render::RenderRequest request;
  request.scale = 1;
  auto drawn_before = open_session_render_document(*s.engine.find(s.id)).run_job(request);
  const auto total = apply_ocr_results(s.engine, s.id, results);
  ASSERT_TRUE(total) << total.error().describe();
  EXPECT_EQ(*total, 3u);
  const DocumentSession& session = *s.engine.find(s.id);
  ASSERT_EQ(session.undo.size(), 1u);
  EXPECT_EQ(session.undo.back().label, "Recognize text");

  const auto words = document_words(session);
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0].text, "Harbour");
  EXPECT_EQ(words[1].text, "(lights)");
  EXPECT_EQ(words[2].page, 1u);
  // The text spans its box: from the origin along the baseline, over the box height.
  EXPECT_NEAR(words[0].box.x0, 72, 1.5);
  EXPECT_NEAR(words[0].box.x1, 152, 1.5);
  EXPECT_NEAR(words[0].box.y0, 700, 3);
  EXPECT_NEAR(words[0].box.y1, 720, 3);
  auto drawn_after = open_session_render_document(session).run_job(request);
  ASSERT_FALSE(drawn_after.pixels.empty());
  EXPECT_EQ(drawn_after.pixels, drawn_before.pixels);
}

}  // namespace
}  // namespace quirelet::engine
