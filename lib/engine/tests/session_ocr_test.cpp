// Text recognition requests through the engine: the pages a job chooses, the resolution of a
// page's images, and recognised words written as an invisible text layer in one undo step.
#include <gtest/gtest.h>

#include <atomic>

#include "quirelet/engine/document_compare.hpp"
#include "quirelet/engine/text_recognition.hpp"
#include "quirelet/render/render_document.hpp"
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

// One page of lines of Helvetica drawn by our renderer at `scale` pixels per point, as grey bytes.
std::string drawn_grey_text(const std::vector<std::string>& lines, float scale, std::uint32_t& width,
                            std::uint32_t& height) {
  PdfBuilder text;
  text.add("<< /Type /Catalog /Pages 2 0 R >>");
  text.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  text.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 306 396] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>");
  std::string content = "BT /F1 18 Tf 24 TL 36 340 Td\n";
  for (const std::string& line : lines) content += "(" + line + ") Tj T*\n";
  text.add_stream("", content + "ET\n");
  text.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  auto document =
      render::RenderDocument::open(base::SharedBytes(quirelet::testing::byte_vector(text.build("/Root 1 0 R"))), {});
  render::RenderRequest request;
  request.scale = scale;
  const render::RenderResult drawn = document.run_job(request);
  EXPECT_FALSE(drawn.pixels.empty()) << drawn.error.value_or("");
  width = drawn.width;
  height = drawn.height;
  const auto* rgba = reinterpret_cast<const std::uint8_t*>(drawn.pixels.data());
  std::string grey(std::size_t{width} * height, '\0');
  for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = char(rgba[i * 4 + 1]);
  return grey;
}

// A scan: each half-letter page holds one grey image of its lines at 2.5 pixels per point and no
// text of its own.
std::string scanned_pages(const std::vector<std::vector<std::string>>& pages) {
  PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (std::size_t i = 0; i < pages.size(); ++i) kids += std::to_string(3 + i * 3) + " 0 R ";
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    std::uint32_t width = 0, height = 0;
    const std::string grey = drawn_grey_text(pages[i], 2.5F, width, height);
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 306 396] /Contents " + std::to_string(4 + i * 3) +
            " 0 R /Resources << /XObject << /Scan " + std::to_string(5 + i * 3) + " 0 R >> >> >>");
    pdf.add_stream("", "q 306 0 0 396 0 0 cm /Scan Do Q\n");
    pdf.add_stream("/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                       std::to_string(height) + " /ColorSpace /DeviceGray /BitsPerComponent 8",
                   grey);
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
  std::vector<OcrPageResult> results(3);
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

const std::vector<std::vector<std::string>> kScanPages = {
    {"Harbour lights glow over", "seven quiet boats"},      {"The keeper writes numbers", "in his logbook"},
    {"every evening before dark", "and again at dawn"},     {"Gulls circle the breakwater", "while nets are mended"},
    {"A ferry leaves at noon", "for the northern islands"}, {"Rain comes in from the west", "over grey water"},
};

std::vector<std::string> texts_of(const OcrPageResult& result) {
  std::vector<std::string> texts;
  for (const PlacedWord& word : result.words) texts.push_back(word.text);
  return texts;
}

TEST(SessionOcr, PagesRecognisedSideBySideGiveTheWordsOfOneAtATime) {
  const auto recognizer = ocr::load_text_recognizer();
  if (!recognizer) GTEST_SKIP() << recognizer.error();
  Session s(scanned_pages(kScanPages));
  const auto job = prepare_ocr_job(s.engine, s.id, {}, {});
  ASSERT_TRUE(job);
  ASSERT_EQ(job->selected.size(), kScanPages.size());
  // On one thread each page is announced before it is begun, and the end once.
  std::vector<std::uint64_t> announced;
  const auto announce = [&](std::uint64_t done, std::uint64_t) {
    announced.push_back(done);
    return true;
  };
  const std::vector<OcrPageResult> one = run_ocr_job(*job, **recognizer, announce, 1);
  EXPECT_EQ(announced, (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5, 6}));

  // The report is never entered twice at once and counts the finished pages one by one.
  std::atomic<bool> inside{false};
  bool overlapped = false;
  std::vector<std::uint64_t> reported;
  const auto record = [&](std::uint64_t done, std::uint64_t total) {
    overlapped = overlapped || inside.exchange(true);
    EXPECT_EQ(total, kScanPages.size());
    reported.push_back(done);
    inside = false;
    return true;
  };
  const std::vector<OcrPageResult> side_by_side = run_ocr_job(*job, **recognizer, record, 4);
  EXPECT_FALSE(overlapped);
  EXPECT_EQ(reported, (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5, 6, 6}));

  ASSERT_EQ(one.size(), kScanPages.size());
  ASSERT_EQ(side_by_side.size(), kScanPages.size());
  for (std::size_t i = 0; i < one.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    EXPECT_EQ(one[i].page, i);
    EXPECT_EQ(side_by_side[i].page, i);
    EXPECT_FALSE(one[i].error) << *one[i].error;
    // The words are the page's own, and the same wherever they were recognised.
    const std::vector<std::string> texts = texts_of(one[i]);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), kScanPages[i][0].substr(0, kScanPages[i][0].find(' ')));
    EXPECT_EQ(texts_of(side_by_side[i]), texts);
    for (std::size_t w = 0; w < texts.size() && w < side_by_side[i].words.size(); ++w) {
      EXPECT_EQ(side_by_side[i].words[w].origin.x, one[i].words[w].origin.x);
      EXPECT_EQ(side_by_side[i].words[w].origin.y, one[i].words[w].origin.y);
      EXPECT_EQ(side_by_side[i].words[w].baseline.x, one[i].words[w].baseline.x);
      EXPECT_EQ(side_by_side[i].words[w].up.y, one[i].words[w].up.y);
    }
  }
}

TEST(SessionOcr, AStoppedRunFinishesThePagesItBegan) {
  const auto recognizer = ocr::load_text_recognizer();
  if (!recognizer) GTEST_SKIP() << recognizer.error();
  Session s(scanned_pages(kScanPages));
  const auto job = prepare_ocr_job(s.engine, s.id, {}, {});
  ASSERT_TRUE(job);
  // Stopped as the first page is done: only the four pages begun by then are finished, and they
  // come back in their order.
  const auto stop_after_one = [](std::uint64_t done, std::uint64_t) { return done < 1; };
  const std::vector<OcrPageResult> results = run_ocr_job(*job, **recognizer, stop_after_one, 4);
  ASSERT_GE(results.size(), 1u);
  EXPECT_LT(results.size(), kScanPages.size());
  for (std::size_t i = 1; i < results.size(); ++i) EXPECT_LT(results[i - 1].page, results[i].page);
  for (const OcrPageResult& result : results) EXPECT_FALSE(result.words.empty());
  // On one thread, a stop answered before the third page leaves exactly the first two.
  const auto stop_at_two = [](std::uint64_t done, std::uint64_t) { return done < 2; };
  const std::vector<OcrPageResult> two = run_ocr_job(*job, **recognizer, stop_at_two, 1);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].page, 0u);
  EXPECT_EQ(two[1].page, 1u);
  // Stopped before the first page, nothing is drawn.
  EXPECT_TRUE(run_ocr_job(*job, **recognizer, [](std::uint64_t, std::uint64_t) { return false; }, 4).empty());
}

}  // namespace
}  // namespace quirelet::engine
