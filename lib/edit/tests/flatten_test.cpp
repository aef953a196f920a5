/*
 * Flattens the annotations of a small hand-built document and checks what is left of it. Each test
 * loads a fresh copy of the same file, runs the flattening on page index 0 with a chosen mode,
 * then reads back the marked content, the remaining /Annots, the resource names and the form's
 * field list. The document is changed in place, so a case that needs the untouched annotations has
 * to load it again. The last test checks number arrays on their own and uses the document only to
 * resolve references.
 */
#include "quirelet/edit/flatten.hpp"

#include <gtest/gtest.h>

#include "edit_fixture.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::edit {
namespace {

cos::CosDocument load(const std::string& file) {
  auto loaded = cos::load_document(base::SharedBytes(testing::byte_vector(file)), std::nullopt, 1 << 30);
  EXPECT_TRUE(loaded.has_value());
  return std::move(*loaded);
}

// Page 3 carries a square comment with its popup and a reply, a hidden comment, a link, and a
// check box whose field is the form's only one.
std::string annotated() {
  // The references are written out by hand and rely on objects being numbered in the order they
  // are added. An object put in the middle shifts the later ones, so add new ones at the end.
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [8 0 R] >> >>");  // 1
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");                          // 2
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 11 0 R "
      "/Resources << /XObject << /QZFl0 12 0 R >> >> /Annots [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 10 0 R] >>");  // 3
  pdf.add("<< /Type /Annot /Subtype /Square /Rect [300 750 200 700] /Popup 5 0 R /AP << /N 9 0 R >> >>");  // 4
  pdf.add("<< /Type /Annot /Subtype /Popup /Parent 4 0 R /Rect [0 0 1 1] >>");                             // 5
  pdf.add("<< /Type /Annot /Subtype /Text /IRT 4 0 R /F 2 /Rect [0 0 1 1] >>");  // 6: hidden reply
  pdf.add("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] >>");                // 7
  pdf.add(
      "<< /Type /Annot /Subtype /Widget /FT /Btn /T (Agree) /AS /Off /Rect [10 10 110 60] "
      "/AP << /N << /Yes 9 0 R /Off 12 0 R >> >> >>");                                            // 8
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 100 50]", "0 0 100 50 re f");          // 9
  pdf.add("<< /Type /Annot /Subtype /Circle /F 32 /Rect [0 0 1 1] /AP << /N 9 0 R >> >>");        // 10: no view
  pdf.add_stream("", "0 0 m");                                                                    // 11
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 50 100] /Matrix [0 1 -1 0 0 0]", "");  // 12
  return pdf.build("/Root 1 0 R");
}

// Keeps the order of /Annots and gives an empty list when the key is gone. It reads each entry as
// a reference, so annotations written directly into the array would not work here.
std::vector<std::uint32_t> annot_numbers(const cos::CosDocument& doc) {
  std::vector<std::uint32_t> out;
  const cos::CosObject* annots = doc.get_object(3)->as_dictionary()->get("Annots");
  if (annots == nullptr) return out;
  for (const auto& entry : *annots->as_array()) out.push_back(entry.as_reference()->number);
  return out;
}

TEST(Flatten, AppearancesBecomeContentAndTheirAnnotationsGo) {
  auto doc = load(annotated());
  const auto drawn = flatten_page_annotations(doc, {0}, FlattenMode::Kinds{});
  ASSERT_TRUE(drawn);
  EXPECT_EQ(*drawn, 2u);
  // The square's /Rect has its corners swapped; put in order it starts at 200 700 and is 100 by 50
  // like the form's box, so only a move is written. The check box draws its /Off state, object 12,
  // whose matrix turns the 50 by 100 box into x -100 to 0, y 0 to 50; moving that to 10 10 takes
  // 110 10. Numbering starts at QZFl1 because the page already uses QZFl0.
  EXPECT_EQ(test::marked_text(doc, 0, "Flattened"),
            "q 1 0 0 1 200 700 cm /QZFl1 Do Q\nq 1 0 0 1 110 10 cm /QZFl2 Do Q\n");
  // The popup and the hidden reply go with their square though neither is drawn, hence two drawn
  // but four removed. The link and the no-view circle stay.
  EXPECT_EQ(annot_numbers(doc), (std::vector<std::uint32_t>{7, 10}));
  const auto& xobjects =
      *doc.get_object(3)->as_dictionary()->get("Resources")->as_dictionary()->get("XObject")->as_dictionary();
  EXPECT_EQ(xobjects.get_reference("QZFl1"), (cos::ObjectId{9, 0}));
  EXPECT_EQ(xobjects.get_reference("QZFl2"), (cos::ObjectId{12, 0}));
  const auto& form = *doc.get_object(1)->as_dictionary()->get("AcroForm")->as_dictionary();
  EXPECT_TRUE(form.get("Fields")->as_array()->empty());
  EXPECT_EQ(test::layout(doc, 0), "W C W Flattened");
}

TEST(Flatten, ModesChooseWhatIsTaken) {
  struct Case {
    FlattenMode mode;
    std::vector<std::uint32_t> left;
    std::uint64_t drawn;
  };
  // The first flag takes the comments and the second the form fields; with both off, nothing is
  // touched.
  const Case cases[] = {
      {FlattenMode::Kinds{false, false}, {4, 5, 6, 7, 8, 10}, 0},
      {FlattenMode::Kinds{true, false}, {7, 8, 10}, 1},
      {FlattenMode::Kinds{false, true}, {4, 5, 6, 7, 10}, 1},
      {FlattenMode::FillAndSign{}, {4, 5, 6, 7, 8, 10}, 0},
  };
  for (const Case& c : cases) {
    auto doc = load(annotated());
    const auto drawn = flatten_page_annotations(doc, {0}, c.mode);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(*drawn, c.drawn);
    EXPECT_EQ(annot_numbers(doc), c.left);
  }
  auto doc = load(annotated());
  EXPECT_EQ(flatten_page_annotations(doc, {1}, FlattenMode::Kinds{}).error().describe(), "page 1 does not exist");
}

TEST(Flatten, NumberArraysNeedNumbersOnly) {
  auto doc = load(annotated());
  const cos::CosObject good(cos::CosArray{cos::CosObject(1), cos::CosObject(2.5)});
  const cos::CosObject bad(cos::CosArray{cos::CosObject(1), cos::CosObject::new_name("X")});
  // Integers and reals may be mixed, but one element of another type rejects the whole array, as
  // does a null pointer.
  EXPECT_EQ(resolve_number_array(doc, &good), (std::vector<double>{1, 2.5}));
  EXPECT_FALSE(resolve_number_array(doc, &bad));
  EXPECT_FALSE(resolve_number_array(doc, nullptr));
}

}  // namespace
}  // namespace quirelet::edit
