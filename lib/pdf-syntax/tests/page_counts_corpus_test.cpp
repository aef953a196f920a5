// A page found through the page tree's counts is the very page the whole walk lists at that
// place, in every corpus file that opens; where the counts cannot be trusted the open falls back
// to the whole walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

// Opens each corpus file whole, then again for a few page indexes, and compares the two pages by
// object id, dictionary bytes, boxes, rotation and content. Both opens share one buffer, so a
// difference can only come from how the page was found. A file the whole open refuses must be
// refused by the single-page open too.
TEST(PageCountsCorpus, TheCountedPageIsTheWalksPage) {
  QUIRELET_REQUIRE_CORPUS();
  std::size_t opened = 0, counted = 0, walked = 0;
  for (const auto& path : quirelet::testing::corpus_pdfs()) {
    SCOPED_TRACE(path.string());
    const base::SharedBytes bytes(quirelet::testing::read_file(path));
    const auto whole = SyntaxDocument::open(bytes, {});
    if (!whole) {
      EXPECT_FALSE(SyntaxDocument::open_page(bytes, {}, 0).has_value()) << "fails as the whole open does";
      continue;
    }
    ++opened;
    const std::size_t count = whole->pages().size();
    // First, middle, last and one past the end: a file of 3 pages is asked for 0, 1, 2 and 3, and
    // the last must give null from both.
    for (const std::uint64_t index :
         {std::uint64_t{0}, std::uint64_t{count / 2}, std::uint64_t{count - 1}, std::uint64_t{count}}) {
      SCOPED_TRACE(index);
      const auto one = SyntaxDocument::open_page(bytes, {}, index);
      ASSERT_TRUE(one.has_value());
      const SyntaxPage* expected = whole->page_at(index);
      const SyntaxPage* found = one->page_at(index);
      // Stops on a mismatch, so past the null check below `found` can be dereferenced as well as
      // `expected`.
      ASSERT_EQ(found == nullptr, expected == nullptr);
      if (one->is_partial()) {
        ++counted;
      } else {
        ++walked;
        EXPECT_EQ(one->pages().size(), count);
      }
      if (expected == nullptr) continue;
      EXPECT_EQ(found->dict().context().current_id(), expected->dict().context().current_id());
      EXPECT_TRUE(std::ranges::equal(found->dict().bytes(), expected->dict().bytes()));
      EXPECT_EQ(found->media_box(), expected->media_box());
      EXPECT_EQ(found->crop_box(), expected->crop_box());
      EXPECT_EQ(found->rotation(), expected->rotation());
      const auto found_content = found->content();
      const auto expected_content = expected->content();
      ASSERT_EQ(found_content.has_value(), expected_content.has_value());
      if (found_content) {
        EXPECT_TRUE(std::ranges::equal(*found_content, *expected_content));
      }
    }
  }
  std::printf("files opened %zu, pages found by counts %zu, by the whole walk %zu\n", opened, counted, walked);
  // Without this the test would still pass if every open fell back to the walk.
  EXPECT_GT(counted, 0U);
}

}  // namespace
}  // namespace quirelet::pdf_syntax
