#include "quirelet/render/page_job.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <variant>

#include "../src/page_job_sizing.hpp"
#include "page_job_fixture.hpp"
#include "quirelet/pdf-interpret/font.hpp"
#include "quirelet/render/page_text.hpp"

namespace quirelet::render {
namespace {

using test::job_pdf;
using test::job_pdf_pages;

constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Opened {
  std::shared_ptr<const pdf_syntax::SyntaxDocument> document;
  pdf_raster::RenderCache cache = pdf_raster::new_render_cache();
};

Opened open(const std::string& file) {
  Opened opened{open_syntax_document(test::shared(file), {})};
  EXPECT_NE(opened.document, nullptr);
  return opened;
}

PageJobOutcome run(const std::string& file, const RenderRequest& request,
                   const pdf_interpret::InterpreterSettings& settings = make_interpreter_settings(nullptr, false)) {
  auto opened = open(file);
  if (!opened.document) return PageJobFailure{"unopened", false};
  return run_page_job(*opened.document, opened.cache, settings, request);
}

RenderRequest text_request(std::uint64_t page = 0) {
  RenderRequest request;
  request.page = page;
  request.text = true;
  return request;
}

std::string page_text_of(const PageJobOutcome& outcome) {
  const auto* success = std::get_if<PageJobSuccess>(&outcome);
  if (success == nullptr) return "failure: " + std::get<PageJobFailure>(outcome).message;
  if (!success->text) return "no text";
  return test::plain_text(*success->text);
}

// A font resolver that fails the way a broken font reader would: by throwing.
pdf_interpret::InterpreterSettings settings_with_crashing_fonts() {
  auto settings = make_interpreter_settings(nullptr, false);
  settings.font_resolver =
      pdf_interpret::FontResolver([](const pdf_interpret::FontQuery&) -> std::optional<pdf_interpret::FontProgram> {
        throw std::runtime_error("font program unreadable");
      });
  return settings;
}

TEST(PageJob, DrawsTheWholePageOpaqueAtItsPointSize) {
  const auto outcome = run(job_pdf({.content = "0 g 0 0 10 10 re f"}), RenderRequest{});
  const auto& success = std::get<PageJobSuccess>(outcome);
  const Pixmap& pixmap = success.pixmap;
  ASSERT_EQ(pixmap.width, 612U);  // ceil(611.99), not 613
  ASSERT_EQ(pixmap.height, 792U);
  ASSERT_EQ(pixmap.pixels.size(), 612U * 792U);
  EXPECT_EQ(success.text, nullptr);
  EXPECT_EQ(pixmap.pixels[300 * 612 + 300], kOpaqueWhite);
  const auto* corner = reinterpret_cast<const std::uint8_t*>(&pixmap.pixels[787 * 612 + 5]);
  EXPECT_EQ((std::array<int, 4>{corner[0], corner[1], corner[2], corner[3]}), (std::array<int, 4>{0, 0, 0, 255}));
}

struct SizeCase {
  const char* name;
  std::string boxes;
  RenderRequest request;
  std::uint32_t width;
  std::uint32_t height;
};

RenderRequest scaled(float scale) {
  RenderRequest request;
  request.scale = scale;
  return request;
}

RenderRequest tile(std::uint32_t width, std::uint32_t height, float scale = 1) {
  RenderRequest request;
  request.mode = RenderMode::Tile;
  request.tile = {3, 4, width, height};
  request.scale = scale;
  return request;
}

class PixmapSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PixmapSize, FollowsTheSizingRules) {
  const auto& c = GetParam();
  const auto outcome = run(job_pdf({.content = "", .boxes = c.boxes}), c.request);
  const auto& pixmap = std::get<PageJobSuccess>(outcome).pixmap;
  EXPECT_EQ(pixmap.width, c.width);
  EXPECT_EQ(pixmap.height, c.height);
  EXPECT_EQ(pixmap.pixels.size(), std::size_t{c.width} * c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PixmapSize,
    ::testing::Values(
        SizeCase{"LetterAtScaleOne", "/MediaBox [0 0 612 792]", scaled(1), 612, 792},
        SizeCase{"RotatedSwapsSides", "/MediaBox [0 0 200 100] /Rotate 90", scaled(1), 100, 200},
        SizeCase{"CropBoxCutsTheMediaBox", "/MediaBox [0 0 200 100] /CropBox [50 0 150 100]", scaled(2), 200, 200},
        // A crop box outside the media box leaves an empty box: the page is drawn as A4.
        SizeCase{"EmptyVisibleBoxBecomesA4", "/MediaBox [0 0 100 100] /CropBox [200 200 300 300]", scaled(1), 596, 842},
        SizeCase{"ThinSideRaisedToOnePoint", "/MediaBox [0 0 100 0.5]", scaled(1), 100, 1},
        SizeCase{"LongPageCappedAt8192", "/MediaBox [0 0 20000 100]", scaled(1), 8192, 41},
        SizeCase{"TileWidthZeroIsOnePixel", "/MediaBox [0 0 100 100]", tile(0, 7), 1, 7},
        SizeCase{"TileCappedAt4096", "/MediaBox [0 0 100 100]", tile(5000, 5000), 4096, 4096}),
    [](const auto& info) { return std::string(info.param.name); });

struct PlanCase {
  const char* name;
  RenderRequest request;
  float width;
  float height;
  PixmapPlan expected;
};

class PixmapPlanning : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PixmapPlanning, BoundsSizeAndScale) {
  const auto& c = GetParam();
  const PixmapPlan plan = plan_pixmap(c.request, c.width, c.height);
  EXPECT_EQ(plan.width, c.expected.width);
  EXPECT_EQ(plan.height, c.expected.height);
  EXPECT_FLOAT_EQ(plan.scale, c.expected.scale);
  EXPECT_EQ(plan.origin, c.expected.origin);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PixmapPlanning,
    ::testing::Values(PlanCase{"AreaCapReducesTheScale", scaled(1), 10000, 10000, {8000, 8000, 0.8F, {0, 0}}},
                      PlanCase{"SideCapReducesTheScale", scaled(1), 20000, 100, {8192, 41, 0.4096F, {0, 0}}},
                      // Unusable scales fall back to the largest that fits both caps.
                      PlanCase{"ZeroScale", scaled(0), 100, 100, {8000, 8000, 80, {0, 0}}},
                      PlanCase{"NegativeScale", scaled(-2), 100, 100, {8000, 8000, 80, {0, 0}}},
                      PlanCase{"NaNScale", scaled(kNaN), 100, 100, {8000, 8000, 80, {0, 0}}},
                      PlanCase{"TileScaleClampedHigh", tile(10, 10, 1000), 100, 100, {10, 10, 400, {3, 4}}},
                      PlanCase{"TileScaleClampedLow", tile(10, 10, 0), 100, 100, {10, 10, 0.01F, {3, 4}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PageJob, FailuresNameThePageCountedFromOne) {
  RenderRequest past_end;
  past_end.page = 1;
  const auto missing = std::get<PageJobFailure>(run(job_pdf({.content = ""}), past_end));
  EXPECT_EQ(missing.message, "page 2 does not exist");
  EXPECT_FALSE(missing.fresh_parser);

  // A box too large for a float has no usable size.
  const auto huge = std::get<PageJobFailure>(
      run(job_pdf({.content = "", .boxes = "/MediaBox [0 0 1000000000000000000000000000000000000000000 10]"}),
          RenderRequest{}));
  EXPECT_EQ(huge.message, "page 1 has an empty or invalid page box (inf\u00d710 pt)");
  EXPECT_FALSE(huge.fresh_parser);
}

TEST(PageJob, ContainsACrashAndAsksForAFreshParse) {
  const std::string file =
      job_pdf_pages({{.content = ""}, {.content = ""}, {.content = "BT /F1 12 Tf 10 10 Td (x) Tj ET"}});
  RenderRequest draw;
  draw.page = 2;
  const auto drawn = std::get<PageJobFailure>(run(file, draw, settings_with_crashing_fonts()));
  EXPECT_EQ(drawn.message, "renderer crashed on page 3: font program unreadable");
  EXPECT_TRUE(drawn.fresh_parser);
  const auto read = std::get<PageJobFailure>(run(file, text_request(2), settings_with_crashing_fonts()));
  EXPECT_EQ(read.message, "text extraction crashed on page 3: font program unreadable");
  EXPECT_TRUE(read.fresh_parser);
  // Pages that never ask for a font are unaffected.
  EXPECT_TRUE(std::holds_alternative<PageJobSuccess>(run(file, text_request(0), settings_with_crashing_fonts())));
}

TEST(PageJob, ExtractsTextWithAnEmptyPixmap) {
  const auto outcome = run(job_pdf({.content = "BT /F1 12 Tf 72 700 Td (Hello world) Tj ET"}), text_request());
  const auto& success = std::get<PageJobSuccess>(outcome);
  EXPECT_EQ(success.pixmap.width, 0U);
  EXPECT_EQ(success.pixmap.height, 0U);
  EXPECT_TRUE(success.pixmap.pixels.empty());
  ASSERT_NE(success.text, nullptr);
  EXPECT_EQ(test::plain_text(*success.text), "Hello world");
  // Display space: the line near the top of the page has a small y.
  EXPECT_LT(success.text->chars.front().y0, 100.0F);
}

// A worker hands every job its one render cache: drawing loads fonts into it, a text job into a
// cache of its own, so nothing a text job failed to load is held against a later page.
TEST(PageJob, TextJobsLoadFontsInACacheOfTheirOwn) {
  auto opened = open(job_pdf({.content = "BT /F1 12 Tf 72 700 Td (Hello) Tj ET"}));
  ASSERT_NE(opened.document, nullptr);
  const auto settings = make_interpreter_settings(nullptr, false);
  EXPECT_EQ(page_text_of(run_page_job(*opened.document, opened.cache, settings, text_request())), "Hello");
  EXPECT_EQ(opened.cache.interpreter_cache.fonts->size(), 0U) << "the text job used the caller's cache";
  ASSERT_TRUE(
      std::holds_alternative<PageJobSuccess>(run_page_job(*opened.document, opened.cache, settings, RenderRequest{})));
  EXPECT_EQ(opened.cache.interpreter_cache.fonts->size(), 1U) << "drawing loads into the caller's cache";
}

TEST(PageJob, TextOfAPageWithoutGlyphsIsEmptyNotAFailure) {
  EXPECT_EQ(page_text_of(run(job_pdf({.content = "0 g 0 0 10 10 re f"}), text_request())), "");
}

// Before any Tf, Tj and TJ show their text in the fallback font; ' and " show nothing until a
// font has been set, by Tf or by a Tj or TJ before them.
TEST(PageJob, TextShownBeforeAnyFontDependsOnTheShowingOperator) {
  const struct {
    std::string_view name;
    std::string content;
    std::string_view text;
  } cases[] = {
      {"Tj", "BT 20 130 Td (Hello World) Tj ET", "Hello World"},
      {"TJ", "BT 20 130 Td [(Hello) -250 (World)] TJ ET", "Hello World"},
      {"apostrophe", "BT 20 130 Td 30 TL (Hello World) ' ET", ""},
      {"quotation mark", "BT 20 130 Td 30 TL 0 0 (Hello World) \" ET", ""},
      {"apostrophe after Tj", "BT 20 130 Td 30 TL () Tj (Hello World) ' ET", "Hello World"},
      {"quotation mark after TJ", "BT 20 130 Td 30 TL [()] TJ 0 0 (Hello World) \" ET", "Hello World"},
      {"apostrophe after Tf", "BT /F1 12 Tf 20 130 Td 30 TL (Hello World) ' ET", "Hello World"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(page_text_of(run(job_pdf({.content = c.content}), text_request())), c.text);
  }
}

TEST(PageJob, TextBlocksOfEachDirectionFollowTopToBottom) {
  // Upright text low on the page, text turned a quarter turn higher up: the turned block
  // comes first and its line ids follow on from none.
  const auto outcome =
      run(job_pdf({.content = "BT /F1 12 Tf 72 100 Td (Low) Tj ET BT /F1 12 Tf 0 1 -1 0 300 600 Tm (Up) Tj ET"}),
          text_request());
  const auto& text = *std::get<PageJobSuccess>(outcome).text;
  EXPECT_EQ(test::plain_text(text), "Up\nLow");
  ASSERT_EQ(text.line_ids.size(), 5U);
  EXPECT_EQ(text.line_ids.front(), 0U);
  EXPECT_EQ(text.line_ids.back(), 1U);
}

std::string annotation(std::string_view subtype, std::string_view flags, std::string_view appearance) {
  return "<< /Type /Annot /Subtype /" + std::string(subtype) + " " + std::string(flags) +
         " /Rect [100 100 200 120] /AP << /N " + std::string(appearance) + " >> >>";
}

struct AnnotationCase {
  const char* name;
  std::string subtype;
  std::string flags;
  bool hide_comments;
  std::string expected;
};

class AnnotationText : public ::testing::TestWithParam<AnnotationCase> {};

TEST_P(AnnotationText, ComesFromVisibleAppearances) {
  const auto& c = GetParam();
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>");
  pdf.add(annotation(c.subtype, c.flags, "5 0 R"));
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 100 20] /Resources << /Font << /F1 6 0 R >> >>",
                 "BT /F1 10 Tf 2 5 Td (Note) Tj ET");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  EXPECT_EQ(
      page_text_of(run(pdf.build("/Root 1 0 R"), text_request(), make_interpreter_settings(nullptr, c.hide_comments))),
      c.expected);
}

INSTANTIATE_TEST_SUITE_P(Annotations, AnnotationText,
                         ::testing::Values(AnnotationCase{"FreeText", "FreeText", "", false, "Note"},
                                           AnnotationCase{"PrintFlagDoesNotHide", "FreeText", "/F 4", false, "Note"},
                                           AnnotationCase{"Hidden", "FreeText", "/F 2", false, ""},
                                           AnnotationCase{"NoView", "FreeText", "/F 32", false, ""},
                                           AnnotationCase{"CommentsHidden", "FreeText", "", true, ""},
                                           AnnotationCase{"WidgetWhileCommentsHidden", "Widget", "", true, "Note"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FinishRenderJob, CopiesTheOutcomeAndTimesTheJob) {
  RenderRequest request;
  request.page = 7;
  request.zoom_key = 1500;
  const auto start = std::chrono::steady_clock::now() - std::chrono::milliseconds(40);
  const auto failed = finish_render_job(request, start, PageJobFailure{"broken", true});
  EXPECT_EQ(failed.error, "broken");
  EXPECT_EQ(failed.request, request);
  EXPECT_TRUE(failed.pixels.empty());
  EXPECT_EQ(failed.width, 0U);
  EXPECT_EQ(failed.text, nullptr);
  EXPECT_GE(failed.elapsed_ms, 40U);

  auto text = std::make_shared<const PageText>();
  const auto rendered = finish_render_job(request, std::chrono::steady_clock::now() + std::chrono::hours(1),
                                          PageJobSuccess{Pixmap{{1, 2}, 2, 1}, text, 0});
  EXPECT_FALSE(rendered.error);
  EXPECT_EQ(rendered.pixels, (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(rendered.width, 2U);
  EXPECT_EQ(rendered.height, 1U);
  EXPECT_EQ(rendered.text, text);
  EXPECT_EQ(rendered.elapsed_ms, 0U);  // a start in the future counts as no time
}

TEST(OpenSyntaxDocument, GivesNothingForBytesThatAreNoPdf) {
  EXPECT_EQ(open_syntax_document(test::shared("not a pdf at all"), {}), nullptr);
  EXPECT_EQ(open_syntax_document(base::SharedBytes{}, {}), nullptr);
}

TEST(MakeInterpreterSettings, CarriesLayersAndTheCommentFlag) {
  auto layers = std::make_shared<const LayerOverrides>(LayerOverrides{{12, 0, false}});
  const auto settings = make_interpreter_settings(layers, true);
  EXPECT_EQ(settings.ocg_overrides, layers);
  EXPECT_TRUE(settings.links_and_widgets_only);
  EXPECT_TRUE(settings.render_annotations);  // annotations are drawn
  EXPECT_EQ(settings.cancel_flag, nullptr);
}

}  // namespace
}  // namespace quirelet::render
