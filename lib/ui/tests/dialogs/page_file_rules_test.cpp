// What the extract, split and replace dialogs decide before anything is written: file names,
// the parts a split choice makes, and the page runs of a replacement.
#include "dialogs/page_file_rules.hpp"

#include <gtest/gtest.h>

namespace quirelet::gui {
namespace {

TEST(PageFileRules, StemsAndTitlesMakeFileNames) {
  EXPECT_EQ(document_stem("Report.PDF"), "Report");
  EXPECT_EQ(document_stem("report.pdf"), "report");
  EXPECT_EQ(document_stem("notes.Pdf"), "notes.Pdf") << "only the two usual spellings are cut";
  // The stem comes out empty for a name that is nothing but the extension; without the dot there
  // is no extension to cut, so "pdf" stays whole.
  EXPECT_EQ(document_stem(".pdf"), "");
  EXPECT_EQ(document_stem("pdf"), "pdf");
  // Slash, colon, quotes and question mark each turn into an underscore of their own; nothing is
  // merged or dropped, so different titles can end up equal.
  EXPECT_EQ(file_name_safe_title("Part A/B: \"x\"?"), "Part A_B_ _x__");
  // The dash takes three bytes in UTF-8 but gives one underscore: replacement works on characters,
  // not bytes.
  EXPECT_EQ(file_name_safe_title("Kapitel 1 – Über (neu), v2.0_final"), "Kapitel 1 _ Über (neu), v2.0_final")
      << "letters of any script stay; a dash that is not ASCII does not";
  EXPECT_EQ(file_name_safe_title("第一章"), "第一章");
  EXPECT_EQ(file_name_safe_title(""), "");
  EXPECT_EQ(file_name_safe_title("bad\xff"), "bad_") << "a broken byte becomes one replacement";
}

TEST(PageFileRules, TheSplitPreviewCountsThePartsAndOffersOnlyRealSplits) {
  const std::vector<TopBookmark> none;
  // Bookmark and selected pages count from 0, so index 3 is page 4.
  const std::vector<TopBookmark> two = {{0, "Intro"}, {3, "Part A/B"}};
  struct Case {
    const char* name;
    SplitForm form;
    std::uint64_t pages;
    std::vector<std::uint64_t> selected;
    const std::vector<TopBookmark>* bookmarks;
    std::string text;
    bool pending;
  };
  // Ten pages at three per file give 3 + 3 + 3 + 1, so 4 files. A cut at index 0 starts no new
  // part, while cuts at 2 and 6 give pages 1-2, 3-6 and 7-10. A choice that leaves one file has
  // nothing pending; by size the number of files is not stated, yet the split is still offered.
  const Case cases[] = {
      {"three per file of ten", {SplitMode::PageCount, 3, 2}, 10, {}, &none, "Creates 4 files from 10 pages.", true},
      {"as many per file as pages",
       {SplitMode::PageCount, 10, 2},
       10,
       {},
       &none,
       "Creates 1 file from 10 pages.",
       false},
      {"before the first page only",
       {SplitMode::SelectedPages, 1, 2},
       10,
       {0},
       &none,
       "Creates 1 file from 10 pages.",
       false},
      {"before pages 3 and 7",
       {SplitMode::SelectedPages, 1, 2},
       10,
       {2, 6},
       &none,
       "Creates 3 files from 10 pages.",
       true},
      {"no bookmarks", {SplitMode::Bookmarks, 1, 2}, 6, {}, &none, "Creates 1 file from 6 pages.", false},
      {"bookmarks on pages 1 and 4", {SplitMode::Bookmarks, 1, 2}, 6, {}, &two, "Creates 2 files from 6 pages.", true},
      {"by size", {SplitMode::FileSize, 1, 0.05}, 6, {}, &none, "Each file holds as many of the 6 pages as fit.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SplitPreview preview = split_preview(c.form, c.pages, c.selected, *c.bookmarks);
    EXPECT_EQ(preview.text, c.text);
    EXPECT_EQ(preview.pending.has_value(), c.pending);
  }
  const auto by_size = split_preview({SplitMode::FileSize, 1, 0.05}, 6, {}, none).pending;
  ASSERT_TRUE(by_size);
  // The size is read in units of 1048576 bytes: 0.05 * 1048576 = 52428.8, cut to whole bytes. A
  // negative size becomes 0 and a huge one stops at the largest value, as converting a double
  // outside the integer's range is undefined.
  EXPECT_EQ(std::get<SplitMaxBytes>(by_size->how).bytes, 52428U);
  EXPECT_EQ(split_byte_limit(-1), 0U);
  EXPECT_EQ(split_byte_limit(1e300), std::numeric_limits<std::uint64_t>::max());
}

TEST(PageFileRules, PartsAreNamedAfterTheirPagesOrTheBookmarkTheyStartAt) {
  using Parts = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
  EXPECT_EQ(
      split_part_names("X", Parts{{1, 3}, {4, 6}, {7, 9}, {10, 10}}, {}),
      (std::vector<std::string>{"X (pages 1-3).pdf", "X (pages 4-6).pdf", "X (pages 7-9).pdf", "X (page 10).pdf"}));
  // Parts hold first and last page counted from 1, bookmarks an index from 0: index 3 names the
  // part that starts at page 4.
  const std::vector<TopBookmark> bookmarks = {{0, "Intro"}, {3, "Part A/B"}};
  EXPECT_EQ(split_part_names("X", Parts{{1, 3}, {4, 6}}, bookmarks),
            (std::vector<std::string>{"X - Intro.pdf", "X - Part A_B.pdf"}));
  const std::vector<TopBookmark> late = {{2, "Start"}};
  EXPECT_EQ(split_part_names("X", Parts{{1, 2}, {3, 6}}, late),
            (std::vector<std::string>{"X (pages 1-2).pdf", "X - Start.pdf"}));
  // Titles that clean to the same name must not overwrite each other's file.
  const std::vector<TopBookmark> alike = {{0, "A/B"}, {2, "A:B"}};
  EXPECT_EQ(split_part_names("X", Parts{{1, 2}, {3, 4}}, alike),
            (std::vector<std::string>{"X - A_B.pdf", "X - A_B (2).pdf"}));
}

TEST(PageFileRules, ReplacementRunsStayWithinBothDocuments) {
  struct Case {
    const char* name;
    ReplaceRanges in;
    std::uint64_t pages;
    std::uint64_t replacement_pages;
    ReplaceRanges out;
    std::uint64_t last_start;
  };
  // The three numbers are first page, last page and first source page, all from 1. Replacing 1-3
  // takes three source pages, so the last start in a 10-page file is 10 - 3 + 1 = 8 and a start of
  // 9 is pulled back to it. A run longer than the source holds the last start at 1.
  const Case cases[] = {
      {"pages 4-6 from a 2-page file", {4, 6, 1}, 10, 2, {4, 6, 1}, 1},
      {"pages 1-3 from a 10-page file", {1, 3, 9}, 10, 10, {1, 3, 8}, 8},
      {"an end past the document", {3, 40, 1}, 10, 10, {3, 10, 1}, 3},
      {"a start past the end", {9, 5, 1}, 10, 10, {5, 5, 1}, 10},
      {"zero pages reads as one", {0, 0, 0}, 0, 1, {1, 1, 1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReplaceRanges r = clamp_replace_ranges(c.in, c.pages, c.replacement_pages);
    EXPECT_EQ(r.replace_first_page, c.out.replace_first_page);
    EXPECT_EQ(r.replace_last_page, c.out.replace_last_page);
    EXPECT_EQ(r.replace_source_first_page, c.out.replace_source_first_page);
    // The count is that of the clamped run: 3-40 becomes 3-10, eight pages, and 10 - 8 + 1 = 3.
    EXPECT_EQ(last_replacement_start(r.count(), c.replacement_pages), c.last_start);
  }
}

}  // namespace
}  // namespace quirelet::gui
