/*
 * Builds small PDFs object by object, loads them and runs the page and annotation functions on
 * them. Objects are numbered from 1 in the order they are added, so 5 0 R in a string means the
 * fifth add call, and inserting an object shifts the later numbers. Edits are made in the loaded
 * document and checked there by object number, while the last test also compares the saved bytes
 * of its source.
 */
#include "quirelet/annot/page_annots.hpp"

#include <gtest/gtest.h>

#include "annot_fixture.hpp"
#include "quirelet/annot/summaries.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::annot {
namespace {

cos::CosDocument load(const std::string& file) {
  return test::reload(testing::byte_vector(file));
}

std::vector<std::uint32_t> numbers(const std::vector<cos::ObjectId>& ids) {
  std::vector<std::uint32_t> out;
  for (const auto id : ids) out.push_back(id.number);
  return out;
}

// The pages every other command numbers: each listing of a page, the kids of a node whatever its
// /Type, nothing for a Pages node without kids.
TEST(PageIds, DepthFirstAsTheOtherCommandsNumberThem) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");                         // 1
  // Page 3 is listed twice; the integer 7, the string and the inline dictionary are not references
  // and yield no page.
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R 3 0 R 7 (x) << >>] >>");  // 2
  pdf.add("<< /Type /Page >>");                                         // 3
  pdf.add("<< /Type /Pages /Kids [5 0 R 2 0 R 6 0 R] >>");              // 4: names its ancestor
  pdf.add("<< /Type /Page /Kids [7 0 R] >>");                           // 5: a node typed /Page
  pdf.add("<< /Type /Pages >>");                                        // 6: no kids, no pages
  pdf.add("<< /Contents 8 0 R >>");                                     // 7: a page without /Type
  const auto doc = load(pdf.build("/Root 1 0 R"));
  const auto ids = annot_list_page_ids(doc);
  ASSERT_TRUE(ids);
  // 3 comes first, then 4 leads through 5 to 7; the link back to 2 and the empty node 6 add
  // nothing, and the second 3 closes the list. Object 5 isn't listed as a page despite its /Type,
  // because it has /Kids.
  EXPECT_EQ(numbers(*ids), (std::vector<std::uint32_t>{3, 7, 3}));
}

TEST(PageIds, MissingTreeIsAnError) {
  testing::PdfBuilder no_root;
  no_root.add("<< /Type /Catalog /Pages 2 0 R >>");
  no_root.add("<< /Type /Pages /Kids [] /Count 0 >>");
  auto doc = load(no_root.build("/Root 1 0 R"));
  // This document loses its /Root, and the one below has a catalog without /Pages; both give the
  // same error.
  doc.remove_trailer_entry("Root");
  EXPECT_EQ(annot_list_page_ids(doc).error().describe(), "the document has no page tree");
  testing::PdfBuilder no_pages;
  no_pages.add("<< /Type /Catalog >>");
  EXPECT_EQ(annot_list_page_ids(load(no_pages.build("/Root 1 0 R"))).error().describe(),
            "the document has no page tree");
  // The summaries turn that error into an empty list, so the result looks like that of a document
  // without comments.
  EXPECT_TRUE(collect_comment_summaries(doc).empty());
}

TEST(PageAnnots, WritingThroughAnArrayObject) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /Annots 4 0 R >>");
  pdf.add("[5 0 R]");
  pdf.add("<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] >>");
  auto doc = load(pdf.build("/Root 1 0 R"));
  const cos::ObjectId page{3, 0};
  const auto page_before = *doc.get_object(3);
  // /Annots is a reference to array object 4, so the write goes into that array. Even an empty
  // list leaves the page's entry in place, unlike a direct array, whose key is removed.
  ASSERT_TRUE(write_page_annots(doc, page, {}));
  EXPECT_EQ(*doc.get_object(3), page_before);
  EXPECT_TRUE(doc.get_object(4)->as_array()->empty());
  const cos::CosObject ref(cos::ObjectId{5, 0});
  // Repeated references are stored and read back as they are, without merging.
  ASSERT_TRUE(write_page_annots(doc, page, {ref, ref, ref}));
  EXPECT_EQ(doc.get_object(4)->as_array()->size(), 3U);
  EXPECT_EQ(read_page_annots(doc, page).size(), 3U);
}

TEST(PageAnnots, WritingADirectArrayAndReplacingABadOne) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /Annots [5 0 R] /Rotate 0 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /Annots 6 0 R >>");
  pdf.add("<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] >>");
  pdf.add("<< /NotAnArray true >>");
  auto doc = load(pdf.build("/Root 1 0 R"));
  const cos::CosObject ref(cos::ObjectId{5, 0});
  ASSERT_TRUE(write_page_annots(doc, {3, 0}, {ref, ref}));
  const auto& entries = doc.get_object(3)->as_dictionary()->entries();
  EXPECT_EQ(entries[2].key, "Annots");  // kept in its place
  EXPECT_EQ(entries[2].value.as_array()->size(), 2U);
  ASSERT_TRUE(write_page_annots(doc, {3, 0}, {}));
  EXPECT_FALSE(doc.get_object(3)->as_dictionary()->contains("Annots"));
  // /Annots points to a dictionary here. Reading treats it as no annotations, and writing puts a
  // direct array into the page instead.
  EXPECT_TRUE(read_page_annots(doc, {4, 0}).empty());
  ASSERT_TRUE(write_page_annots(doc, {4, 0}, {ref}));
  EXPECT_NE(doc.get_object(4)->as_dictionary()->get("Annots")->as_array(), nullptr);
  // Object 5 is an annotation, not a page: the write asks for a dictionary, not for /Type /Page.
  // Object 9 doesn't exist and gets the error.
  EXPECT_EQ(write_page_annots(doc, {5, 0}, {}).has_value(), true);
  EXPECT_EQ(write_page_annots(doc, {9, 0}, {}).error().describe(), "object 9 0 R is not a dictionary");
}

TEST(Regenerate, ReplacesTheNormalAppearanceAndKeepsOtherEntries) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /Annots [4 0 R 7 0 R 8 0 R] >>");
  pdf.add("<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /C [1 0 0] /AP 5 0 R /AS /On >>");  // 4
  pdf.add("<< /N 6 0 R /D 6 0 R /R 6 0 R /X 1 >>");                                               // 5
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Matrix [0 1 -1 0 0 0]", "");     // 6
  pdf.add(
      "<< /Type /Annot /Subtype /Stamp /Rect [0 0 10 10] /QZPicture 9 0 R /QZPictureImage true "
      "/AP << /N 6 0 R >> >>");                     // 7
  pdf.add("<< /Type /Annot /Rect [0 0 10 10] >>");  // 8
  auto doc = load(pdf.build("/Root 1 0 R"));
  // /AP is itself object 5, with entries for normal, down and rollover. Regeneration sets a new
  // /N, drops /D, /R and the /AS state, which belonged to the old look, and keeps the unknown /X.
  ASSERT_TRUE(regenerate_annotation_appearance(doc, {4, 0}));
  const auto& square = *doc.get_object(4)->as_dictionary();
  const auto* ap = square.get("AP")->as_dictionary();
  ASSERT_NE(ap, nullptr);
  EXPECT_FALSE(ap->contains("D"));
  EXPECT_FALSE(ap->contains("R"));
  EXPECT_TRUE(ap->contains("X"));
  // The file ends at object 8, so a higher number means a newly made object rather than the old
  // object 6.
  EXPECT_GT(ap->get_reference("N")->number, 8U);
  EXPECT_FALSE(square.contains("AS"));
  ASSERT_TRUE(regenerate_annotation_appearance(doc, {7, 0}));
  // The picture stamp's new appearance carries over the /Matrix 0 1 -1 0 0 0, a quarter turn, from
  // object 6.
  const auto stamp_ap = doc.get_object(7)->as_dictionary()->get("AP")->as_dictionary()->get_reference("N");
  EXPECT_EQ(test::numbers_of(doc.get_object(stamp_ap->number)->as_stream()->dict.get("Matrix")),
            (std::vector<double>{0, 1, -1, 0, 0, 0}));
  // Object 8 has no /Subtype, so no appearance can be made for it; the failed call must leave the
  // dictionary as it was.
  const auto before = *doc.get_object(8);
  const auto failed = regenerate_annotation_appearance(doc, {8, 0});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().describe(), " comments can't be restyled yet (their appearance can't be regenerated)");
  EXPECT_EQ(*doc.get_object(8), before);
}

TEST(Destinations, PageOfAnExplicitDestination) {
  auto doc = test::new_document(3);
  const auto pages = *annot_list_page_ids(doc);
  const auto dest = [](cos::CosArray items) { return cos::CosObject(std::move(items)); };
  // A page reference is looked up in the list, but a page number is handed back without a check
  // against it: 4 comes out of a document of three pages, so a caller must test the range. -1, a
  // name and an empty array give nothing.
  EXPECT_EQ(destination_page_index(doc, pages, dest({cos::CosObject(pages[2]), cos::CosObject::new_name("Fit")})), 2U);
  EXPECT_EQ(destination_page_index(doc, pages, dest({cos::CosObject(4), cos::CosObject::new_name("XYZ")})), 4U);
  EXPECT_FALSE(destination_page_index(doc, pages, dest({cos::CosObject(-1), cos::CosObject::new_name("Fit")})));
  EXPECT_FALSE(destination_page_index(doc, pages, cos::CosObject::new_name("chapter")));
  EXPECT_FALSE(destination_page_index(doc, pages, dest({})));
}

// Comments the renderer draws from their dictionaries: only those without a normal appearance
// get one, by reference or written directly in /Annots; links, pop-ups and comments that have
// one (a stream or a dictionary of states) are left as they are, and the original is untouched.
TEST(MissingAppearances, OnlyCommentsWithoutANormalAppearanceGetOne) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");          // 1
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");  // 2
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R 5 0 R 6 0 R 7 0 R "
      "<< /Type /Annot /Subtype /Circle /Rect [10 100 60 150] /C [0 0 1] >>] >>");                   // 3
  // /AP exists but holds just a down state, so /N counts as missing.
  pdf.add("<< /Type /Annot /Subtype /Square /Rect [10 10 60 60] /C [1 0 0] /AP << /D 8 0 R >> >>");  // 4
  pdf.add("<< /Type /Annot /Subtype /Square /Rect [70 10 120 60] /AP << /N 8 0 R >> >>");            // 5
  pdf.add("<< /Type /Annot /Subtype /Link /Rect [130 10 180 60] >>");                                // 6
  pdf.add("<< /Type /Annot /Subtype /Ink /Rect [0 0 1 1] /AP << /N << /On 8 0 R >> >> >>");          // 7
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 1 1]", "");                               // 8
  const auto doc = load(pdf.build("/Root 1 0 R"));
  const auto before = test::save_bytes(doc);
  const auto drawn = comments_with_appearances(doc);
  ASSERT_TRUE(drawn);
  EXPECT_EQ(test::save_bytes(doc), before);
  // The normal appearance named by the comment's /AP, copied out of the document.
  const auto normal_of = [&](const cos::CosDictionary& dict) -> std::optional<cos::CosObject> {
    // /AP may be written in the comment or be a reference, so it is resolved in the drawn copy
    // before /N is read.
    const cos::CosObject* ap_entry = dict.get("AP");
    if (ap_entry == nullptr) return std::nullopt;
    const cos::ObjectRef ap = drawn->resolve(*ap_entry);
    if (ap->dictionary_of() == nullptr || ap->dictionary_of()->get("N") == nullptr) return std::nullopt;
    return *ap->dictionary_of()->get("N");
  };
  const cos::CosDictionary square = test::annotation(*drawn, 0, 0);
  ASSERT_TRUE(normal_of(square));
  EXPECT_TRUE(drawn->resolve(*normal_of(square))->as_stream() != nullptr);
  // Object 8 was the down state and serves other comments too, so the new /N must be an object of
  // its own.
  EXPECT_NE(normal_of(square)->as_reference()->number, 8U);
  EXPECT_NE(square.get("AP")->dictionary_of()->get("D"), nullptr) << "the other states stay";
  const cos::CosDictionary circle = test::annotation(*drawn, 0, 4);
  ASSERT_NE(circle.get("AP"), nullptr) << "a comment written in /Annots itself";
  EXPECT_TRUE(drawn->resolve(*normal_of(circle))->as_stream() != nullptr);
  EXPECT_EQ(normal_of(test::annotation(*drawn, 0, 1))->as_reference()->number, 8U);
  EXPECT_EQ(test::annotation(*drawn, 0, 2).get("AP"), nullptr);
  EXPECT_EQ(test::annotation(*drawn, 0, 3), test::annotation(doc, 0, 3));
  // Run on its own result the function finds no gap and returns nothing, which also shows that the
  // first run left no comment waiting.
  EXPECT_FALSE(comments_with_appearances(*drawn)) << "nothing is left to draw";
}

}  // namespace
}  // namespace quirelet::annot
