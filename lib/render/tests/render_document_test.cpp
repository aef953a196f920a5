/*
 * Runs drawing and text jobs on generated PDFs, opened whole or at a single page, and checks the
 * sizes, pixels, text and errors that come back. A parse is kept from job to job; its pointer or
 * its partial flag shows when a job replaced it, which happens after a crash or when a partial
 * parse is asked for another page. Requests count pages from 0, error messages from 1. Two tests
 * wrap the font resolver so that it throws or counts, which makes font loading visible from
 * outside.
 */
#include "quirelet/render/render_document.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "page_job_fixture.hpp"
#include "quirelet/render/page_job.hpp"

namespace quirelet::render {
namespace {

using test::job_pdf;
using test::job_pdf_pages;

// The fields not set here keep their defaults, so two calls with the same arguments compare equal;
// the first test relies on that to check the request handed back.
RenderRequest request_for(std::uint64_t page, bool text) {
  RenderRequest request;
  request.page = page;
  request.text = text;
  request.scale = 0.25F;
  return request;
}

TEST(RenderDocument, BytesThatAreNoPdfAnswerEveryJobWithTheParseError) {
  // Opening never reports the failure by itself: a document object still comes back, and is_parsed
  // and the error of each job tell that there is no parse behind it.
  auto document = RenderDocument::open(test::shared("%PDF-1.7 and then nothing usable"), {});
  EXPECT_FALSE(document.is_parsed());
  EXPECT_EQ(document.page_count(), 0U);
  for (const bool text : {false, true}) {
    const auto result = document.run_job(request_for(0, text));
    EXPECT_EQ(result.error, "the document could not be parsed");
    EXPECT_TRUE(result.pixels.empty());
    EXPECT_EQ(result.width, 0U);
    EXPECT_EQ(result.height, 0U);
    EXPECT_EQ(result.text, nullptr);
    EXPECT_EQ(result.request, request_for(0, text));
  }
}

TEST(RenderDocument, RunsDrawingAndTextJobsOnOneParse) {
  auto document = RenderDocument::open(test::shared(job_pdf({.content = "BT /F1 12 Tf 72 700 Td (Page) Tj ET"})), {});
  const auto parse = document.parsed();
  ASSERT_NE(parse, nullptr);
  EXPECT_EQ(document.page_count(), 1U);
  const auto drawn = document.run_job(request_for(0, false));
  EXPECT_FALSE(drawn.error);
  EXPECT_EQ(drawn.width, 153U);  // ceil(612 x 0.25 - 0.01)
  // A height of 792 points gives 198 by the same rule: 792 x 0.25 - 0.01 = 197.99, rounded up.
  EXPECT_EQ(drawn.height, 198U);
  EXPECT_EQ(drawn.pixels.size(), 153U * 198U);
  const auto read = document.run_job(request_for(0, true));
  ASSERT_NE(read.text, nullptr);
  EXPECT_EQ(test::plain_text(*read.text), "Page");
  EXPECT_EQ(document.parsed(), parse);  // no job re-opened the file
  EXPECT_EQ(document.run_job(request_for(1, false)).error, "page 2 does not exist");
}

TEST(RenderDocument, OpenedAtOnePageDrawsItAsTheWholeDocumentDoes) {
  const std::string file = job_pdf_pages({{.content = "0 0 1 rg 0 0 300 300 re f"},
                                          {.content = "1 0 0 rg 100 100 300 300 re f"},
                                          {.content = "0 1 0 rg 0 400 50 50 re f"}});
  // The reference: one full parse that draws all three pages.
  auto whole = RenderDocument::open(test::shared(file), {});
  ASSERT_EQ(whole.page_count(), 3U);
  for (std::uint64_t page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    // Opened anew for each page, so each comparison starts from a partial parse made for that very
    // page.
    auto one = RenderDocument::open_page(test::shared(file), {}, page);
    ASSERT_TRUE(one.is_parsed());
    EXPECT_TRUE(one.parsed()->is_partial()) << "the counts lead to the page";
    // A partial parse counts just the page it was opened at, yet jobs go on naming pages by their
    // index in the file: the last page is requested as 2, although the count is 1.
    EXPECT_EQ(one.page_count(), 1U);
    const auto expected = whole.run_job(request_for(page, false));
    const auto drawn = one.run_job(request_for(page, false));
    EXPECT_FALSE(drawn.error);
    EXPECT_EQ(drawn.width, expected.width);
    EXPECT_EQ(drawn.height, expected.height);
    EXPECT_EQ(drawn.pixels, expected.pixels);
  }
}

TEST(RenderDocument, OpenedAtOnePageListsEveryPageForAnotherPagesJob) {
  const std::string file =
      job_pdf_pages({{.content = "0 0 1 rg 0 0 300 300 re f"}, {.content = "BT /F1 12 Tf 72 700 Td (Second) Tj ET"}});
  auto document = RenderDocument::open_page(test::shared(file), {}, 0);
  ASSERT_TRUE(document.parsed()->is_partial());
  // The parse knows page 0 only, so this job has to list the whole tree before it can tell whether
  // page 1 exists.
  const auto read = document.run_job(request_for(1, true));
  ASSERT_NE(read.text, nullptr);
  EXPECT_EQ(test::plain_text(*read.text), "Second");
  // The full list stays in place after the job. Page 0 can still be drawn from it, and index 2 is
  // refused because the count is now 2.
  EXPECT_FALSE(document.parsed()->is_partial());
  EXPECT_EQ(document.page_count(), 2U);
  EXPECT_FALSE(document.run_job(request_for(0, false)).error);
  EXPECT_EQ(document.run_job(request_for(2, false)).error, "page 3 does not exist");

  // A root whose count its kids do not add up to is walked whole at once, and draws the walk's page.
  std::string miscounted = file;
  // In "/Count 2" the digit is at offset 7, after the six characters of the name and a space.
  const std::size_t count = miscounted.find("/Count 2");
  ASSERT_NE(count, std::string::npos);
  miscounted[count + 7] = '3';  // same length, so the cross-reference offsets still hold
  auto walked = RenderDocument::open_page(test::shared(miscounted), {}, 1);
  EXPECT_FALSE(walked.parsed()->is_partial());
  EXPECT_EQ(walked.page_count(), 2U);
  const auto walked_text = walked.run_job(request_for(1, true));
  ASSERT_NE(walked_text.text, nullptr);
  EXPECT_EQ(test::plain_text(*walked_text.text), "Second");

  // Past the root's count the whole tree is walked at once, and the page is missing as before.
  auto past = RenderDocument::open_page(test::shared(file), {}, 5);
  EXPECT_FALSE(past.parsed()->is_partial());
  EXPECT_EQ(past.page_count(), 2U);
  EXPECT_EQ(past.run_job(request_for(5, false)).error, "page 6 does not exist");
}

TEST(RenderDocument, ParsesAgainAfterACrash) {
  // The first font request fails as a broken font reader would; later ones are answered.
  auto crashes_left = std::make_shared<std::atomic<int>>(1);
  auto settings = make_interpreter_settings(nullptr, false);
  // Copied before the member is replaced, because the wrapper hands its queries on to this
  // resolver.
  const pdf_interpret::FontResolver working = settings.font_resolver;
  settings.font_resolver = pdf_interpret::FontResolver([crashes_left, working](const pdf_interpret::FontQuery& query) {
    // fetch_sub returns the old value: the first query sees 1 and throws, the second sees 0 and is
    // answered, and the negative values after that are answered too.
    if (crashes_left->fetch_sub(1) > 0) throw std::runtime_error("bad font");
    return working(query);
  });
  const std::string file = job_pdf_pages({{.content = ""}, {.content = "BT /F1 12 Tf 72 700 Td (Two) Tj ET"}});
  auto document = RenderDocument::open(test::shared(file), {}, settings);
  const auto first_parse = document.parsed();
  // Page 0 has no content, so the text job on page 1 is the one that meets the throwing resolver.
  const auto crashed = document.run_job(request_for(1, true));
  EXPECT_EQ(crashed.error, "text extraction crashed on page 2: bad font");
  EXPECT_EQ(crashed.text, nullptr);
  ASSERT_TRUE(document.is_parsed());
  // The replacement is already in place when run_job returns the error; the caller has nothing to
  // reopen.
  EXPECT_NE(document.parsed(), first_parse);
  const auto again = document.run_job(request_for(1, true));
  ASSERT_NE(again.text, nullptr);
  EXPECT_EQ(test::plain_text(*again.text), "Two");
}

// Every job, text or drawing, loads its fonts in a cache of its own, so nothing one page loaded
// (or failed to load) is kept for the next; after a crash the font is asked for again too.
TEST(RenderDocument, EveryJobLoadsFontsInACacheOfItsOwn) {
  // Held by shared pointer because the resolver captures by value: each copy of it still counts
  // in, and reads, the same two variables as the test.
  auto asked = std::make_shared<std::atomic<int>>(0);
  auto crash_next = std::make_shared<std::atomic<bool>>(false);
  auto settings = make_interpreter_settings(nullptr, false);
  const pdf_interpret::FontResolver working = settings.font_resolver;
  settings.font_resolver = pdf_interpret::FontResolver([=](const pdf_interpret::FontQuery& query) {
    // exchange reads and clears the flag in one step, so one store(true) makes exactly one query
    // throw. The throw comes before the count, so asked holds answered queries only.
    if (crash_next->exchange(false)) throw std::runtime_error("bad font");
    asked->fetch_add(1);
    return working(query);
  });
  const std::string show = "BT /F1 12 Tf 72 700 Td (Same font) Tj ET";
  auto document =
      RenderDocument::open(test::shared(job_pdf_pages({{.content = show}, {.content = show}})), {}, settings);
  // The order covers the ways a font could be carried over: to another page, back to a page
  // already read, from text to drawing, and from drawing to text on the same page.
  for (const auto& [page, text] : {std::pair{0U, true}, {1U, true}, {0U, true}, {1U, false}, {1U, true}}) {
    const int before = asked->load();
    const auto result = document.run_job(request_for(page, text));
    EXPECT_FALSE(result.error);
    if (text) {
      ASSERT_NE(result.text, nullptr);
      EXPECT_EQ(test::plain_text(*result.text), "Same font");
    }
    // Only growth is checked, since the number of queries one job makes is not part of the rule.
    EXPECT_GT(asked->load(), before) << "page " << page << (text ? " text" : " drawing");
  }

  crash_next->store(true);
  auto fresh = RenderDocument::open(test::shared(job_pdf_pages({{.content = show}, {.content = show}})), {}, settings);
  EXPECT_EQ(fresh.run_job(request_for(0, true)).error, "text extraction crashed on page 1: bad font");
  const int before_again = asked->load();
  const auto again = fresh.run_job(request_for(1, true));
  ASSERT_NE(again.text, nullptr);
  EXPECT_EQ(test::plain_text(*again.text), "Same font");
  EXPECT_GT(asked->load(), before_again);  // nothing of the crashed job was kept
}

TEST(RenderDocument, AnEmptyPasswordOpensLikeNone) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 50] >>");
  const auto file = pdf.build("/Root 1 0 R");
  // The trailer names no encryption, so the empty password has nothing to unlock and must not be
  // taken as a wrong one.
  auto document = RenderDocument::open(
      test::shared(file),
      {.layer_overrides = nullptr, .password = std::make_shared<const std::string>(""), .hide_comments = false});
  const auto result = document.run_job(request_for(0, false));
  EXPECT_FALSE(result.error);
  // 100 x 0.25 - 0.01 = 24.99, rounded up to 25.
  EXPECT_EQ(result.width, 25U);
}

}  // namespace
}  // namespace quirelet::render
