/*
 * Checks how a page's annotation array becomes a list of comment summaries, and how the editable
 * properties of one comment are read. The tests hand document_with the text of the array and the
 * objects it refers to, which are numbered from 4 in the order written. collect_comment_summaries
 * filters and sorts the array, while read_comment_properties picks one entry by page index and
 * array position, both counted from 0.
 */
#include "quirelet/annot/summaries.hpp"

#include <gtest/gtest.h>

#include "annot_fixture.hpp"

namespace quirelet::annot {
namespace {

using test::document_with;

TEST(Summaries, OnlyCommentsWithTheirPositionInTheList) {
  const auto doc =
      document_with("[4 0 R 5 0 R 6 0 R 7 0 R]",
                    {"<< /Subtype /Link /Rect [0 0 1 1] >>", "<< /Subtype /Widget /Rect [0 0 1 1] >>",
                     "<< /Subtype /Popup /Rect [0 0 1 1] >>",
                     "<< /Subtype /Highlight /Rect [100 200 50 150] /QuadPoints [1 2 3 4 5 6 7 8 9 10 11 12] "
                     "/C [0 0 1] /T <FEFF0041006E006E> /Contents (   ) /F 132 /IT /HighlightNote >>"});
  const auto list = collect_comment_summaries(doc);
  ASSERT_EQ(list.size(), 1U);
  const auto& s = list[0];
  EXPECT_EQ(s.kind, "Highlight");
  // The position counts the whole annotation array: the link, widget and popup ahead of the
  // highlight are left out of the list but still counted.
  EXPECT_EQ(s.index, 3U);
  // The corners [100 200 50 150] are reordered to left, bottom, right, top.
  EXPECT_EQ(s.rect, (std::array<float, 4>{50, 150, 100, 200}));
  // Twelve numbers hold one whole quadrilateral of eight; the four left over are dropped.
  EXPECT_EQ(s.quads.size(), 1U);
  EXPECT_EQ(s.color, (std::array<float, 3>{0, 0, 1}));
  EXPECT_EQ(s.author, std::optional<std::string>("Ann"));
  EXPECT_FALSE(s.contents);
  // /F 132 is 128 + 4, and 128 is the Locked bit.
  EXPECT_TRUE(s.locked);
  EXPECT_EQ(s.intent, std::optional<std::string>("HighlightNote"));
}

TEST(Summaries, SortedByTopEdgeThenListOrder) {
  const auto doc = document_with("[4 0 R 5 0 R 6 0 R]", {"<< /Subtype /Square /Rect [0 400 10 500] /NM (a) >>",
                                                         "<< /Subtype /Square /Rect [0 600 10 700] /NM (b) >>",
                                                         "<< /Subtype /Square /Rect [0 0 10 500] /NM (c) >>"});
  const auto list = collect_comment_summaries(doc);
  ASSERT_EQ(list.size(), 3U);
  // The top edges are 700 for b and 500 for both a and c, so b leads and the tie keeps array
  // order. The bottom edges, 400 for a and 0 for c, play no part.
  EXPECT_EQ(list[0].name, std::optional<std::string>("b"));
  EXPECT_EQ(list[1].name, std::optional<std::string>("a"));
  EXPECT_EQ(list[2].name, std::optional<std::string>("c"));
}

TEST(Summaries, ColoursFlagsAndReplies) {
  const auto doc =
      document_with("[4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R]",
                    {"<< /Subtype /Square /Rect [0 0 1 1] /C [1 0] /F 4.5 >>",
                     "<< /Subtype /FreeText /Rect [0 0 1 1] /C [0 0 1] /DA (0 1 0 rg /Helv 12 Tf) /F 128.0 >>",
                     "<< /Subtype /FreeText /Rect [0 0 1 1] /C [0 0 1] /DA (/Helv 12 Tf 0 g) >>",
                     "<< /Subtype /Text /Rect [0 0 1 1] /IRT 8 0 R >>",  // 7 answers 8, which has no /NM
                     "<< /Subtype /Text /Rect [0 0 1 1] >>",
                     "<< /Subtype /Text /Rect [0 0 1 1] /IRT 9 0 R /NM (r) /State (Accepted) >>",
                     "<< /Subtype /Text /Rect [0 0 1 1] /IRT 9 0 R >>"});
  const auto list = collect_comment_summaries(doc);
  ASSERT_EQ(list.size(), 7U);
  // Two components make no colour, so /C [1 0] is listed as none.
  EXPECT_FALSE(list[0].color);
  EXPECT_FALSE(list[0].locked);
  // For free text the rg colour in /DA wins over /C. The next comment's /DA has only a g operator,
  // and there /C stands.
  EXPECT_EQ(list[1].color, (std::array<float, 3>{0, 1, 0}));
  EXPECT_TRUE(list[1].locked);
  EXPECT_EQ(list[2].color, (std::array<float, 3>{0, 0, 1}));
  EXPECT_FALSE(list[3].reply_to);
  // A reply carries the /NM of the comment it answers: object 10 points at 9, whose /NM is r.
  EXPECT_EQ(list[6].reply_to, std::optional<std::string>("r"));
  EXPECT_EQ(list[5].state, std::optional<std::string>("Accepted"));
}

// The contents keep the white space they begin with; every other text entry is trimmed at both ends.
TEST(Summaries, ContentsKeepTheirLeadingWhiteSpace) {
  struct Case {
    const char* contents;
    std::optional<std::string> listed;
  };
  const Case cases[] = {{"(  three)", "  three"},
                        {"(\t\tindented  \n)", "\t\tindented"},
                        {"<FEFF0000002000410000>", " A"},  // NUL padding goes first
                        {"<FEFF3000004200A0>", "\u3000B"},
                        {"( \n )", std::nullopt},
                        {"/Named", "Named"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    const auto doc = document_with(
        "[4 0 R]",
        {std::string("<< /Subtype /Text /Rect [0 0 1 1] /T (  Ann  ) /NM ( n1 ) /Contents ") + c.contents + " >>"});
    const auto list = collect_comment_summaries(doc);
    ASSERT_EQ(list.size(), 1U);
    // Trimming the end takes U+00A0 as well as ASCII white space, and contents with nothing left
    // become none.
    EXPECT_EQ(list[0].contents, c.listed);
    EXPECT_EQ(list[0].author, std::optional<std::string>("Ann"));
    EXPECT_EQ(list[0].name, std::optional<std::string>("n1"));
  }
}

TEST(Properties, EditableValuesOfOneComment) {
  const auto doc = document_with(
      "[4 0 R 5 0 R 6 0 R 7 0 R]",
      {"<< /Subtype /Square /Rect [0 0 10 10] /C [1 0 0] /CA 0.5 /T (Ann) /Subj (Box) >>",
       "<< /Subtype /Highlight /Rect [0 0 10 10] /CA 8 0 R >>", "<< /Subtype /Text /Rect [0 0 10 10] /Name /Key >>",
       "<< /Subtype /Text /Rect [0 0 10 10] /Name /key >>", "0.3"});
  const auto square = read_comment_properties(doc, 0, 0);
  ASSERT_TRUE(square);
  EXPECT_EQ(square->kind, "Square");
  EXPECT_EQ(square->border_width, 1.0);
  EXPECT_EQ(square->opacity, 0.5);
  EXPECT_EQ(square->author, "Ann");
  EXPECT_EQ(square->subject, "Box");
  EXPECT_TRUE(square->can_restyle);
  EXPECT_FALSE(square->note_icon);
  const auto highlight = read_comment_properties(doc, 0, 1);
  ASSERT_TRUE(highlight);
  EXPECT_FALSE(highlight->border_width);
  // /CA is the reference 8 0 R; the 0.3 it points at is not used, and the opacity stays at 1.
  EXPECT_EQ(highlight->opacity, 1.0);
  EXPECT_FALSE(highlight->can_restyle);  // no /C, no /QuadPoints
  EXPECT_EQ(read_comment_properties(doc, 0, 2)->note_icon, NoteIcon::Key);
  // Icon names are matched by case, so /key falls back to Note.
  EXPECT_EQ(read_comment_properties(doc, 0, 3)->note_icon, NoteIcon::Note);
  // The array has four entries, so position 4 is one past its end.
  EXPECT_FALSE(read_comment_properties(doc, 0, 4));
  EXPECT_FALSE(read_comment_properties(doc, 1, 0));
  EXPECT_TRUE(is_comment_subtype("Square"));
  EXPECT_FALSE(is_comment_subtype("PrinterMark"));
}

}  // namespace
}  // namespace quirelet::annot
