// The pictures a page draws and the edits of one of them: where each lands, what a transform,
// replacement or removal writes, and what is refused.
#include "quirelet/edit/page_images.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "quirelet/content/content.hpp"
#include "quirelet/edit/text_analysis.hpp"
#include "quirelet/edit/text_lines.hpp"
#include "text_fixture.hpp"

namespace quirelet::edit {
namespace {

using content::Matrix;
using content::Rect;

// Objects: 1 catalog, 2 pages, 3 the image Im0 (640 x 480), 4 the form Fm0 (box 0 0 100 100, scaled
// by 2), then `extra`, then the content streams and the page (whose resources are `resources`).
cos::CosDocument page_of(const std::vector<std::string>& streams,
                         const std::string& resources = "<< /XObject << /Im0 3 0 R /Fm0 4 0 R >> >>",
                         const std::vector<std::string>& extra = {}) {
  // The page comes last, yet /Kids must name it before it exists, so its number is worked out
  // first: one extra object and one stream give 4 + 1 + 1 + 1 = 7. The extras start at 5, which is
  // why tests refer to their own object as 5 0 R.
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  const std::size_t page_number = 4 + extra.size() + streams.size() + 1;
  pdf.add("<< /Type /Pages /Kids [" + std::to_string(page_number) + " 0 R] /Count 1 >>");
  pdf.add_stream("/Type /XObject /Subtype /Image /Width 640 /Height 480 /ColorSpace /DeviceGray /BitsPerComponent 8",
                 "x");
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Matrix [2 0 0 2 0 0]", "0 0 1 1 re f");
  for (const std::string& body : extra) pdf.add(body);
  std::string contents;
  for (const std::string& stream : streams) contents += std::to_string(pdf.add_stream("", stream)) + " 0 R ";
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources " + resources + " /Contents [" + contents +
          "] >>");
  return test::load(pdf.build("/Root 1 0 R"));
}

// A failed listing is reported and turned into an empty list, so the size checks in the tests
// still run.
std::vector<ImagePlacement> listed(const cos::CosDocument& doc) {
  auto placements = list_page_images(doc, 0);
  EXPECT_TRUE(placements.has_value());
  return placements ? std::move(*placements) : std::vector<ImagePlacement>{};
}

// The operators and operands of one page stream, as text.
std::string stream_text(const cos::CosDocument& doc, std::size_t stream) {
  // Parsing and writing the operations again puts one operation on each line, so expected strings
  // do not depend on the spacing of the source. The bracketed texts stand for a missing page or
  // stream and make a comparison fail with a readable reason.
  const auto page = page_entry_at(doc, 0);
  if (!page) return "(no page)";
  const std::vector<ContentEntry> entries = read_page_content(doc, page->dict);
  if (stream >= entries.size()) return "(no stream)";
  std::string text;
  for (const content::ContentOperation& op : content::parse_content(entries[stream].bytes)) {
    std::vector<std::uint8_t> bytes;
    op.write(bytes);
    text.append(bytes.begin(), bytes.end());
  }
  return text;
}

TEST(ListPageImages, ImagesAndFormsWithTheirPlaceInTheContent) {
  const auto one = listed(page_of({"q 100 0 0 50 10 20 cm /Im0 Do Q"}));
  ASSERT_EQ(one.size(), 1u);
  // An image fills the unit square, so its bounds are that square under the current matrix: 10 to
  // 10 + 100 across and 20 to 20 + 50 up.
  EXPECT_EQ(one[0].bounds, (Rect{10, 20, 110, 70}));
  EXPECT_EQ(one[0].matrix, (Matrix{100, 0, 0, 50, 10, 20}));
  EXPECT_EQ(one[0].ctm, one[0].matrix);
  EXPECT_EQ(one[0].width, 640u);
  EXPECT_EQ(one[0].height, 480u);
  EXPECT_EQ(one[0].kind, PlacementKind::Image);
  // Operations are counted from zero within their stream: q is 0, cm is 1, Do is 2.
  EXPECT_EQ(one[0].operation_index, 2u);
  EXPECT_EQ(one[0].object_id, (cos::ObjectId{3, 0}));
  EXPECT_EQ(one[0].name, "Im0");

  const auto form = listed(page_of({"/Fm0 Do"}));
  ASSERT_EQ(form.size(), 1u);
  EXPECT_EQ(form[0].kind, PlacementKind::Form);
  // The form's own /Matrix doubles its 100 by 100 box, which gives 200 by 200. The ctm checked
  // next leaves that matrix out and stays the identity, and a form has no pixel size, so its width
  // is 0.
  EXPECT_EQ(form[0].bounds, (Rect{0, 0, 200, 200}));
  EXPECT_EQ(form[0].ctm, Matrix{});
  EXPECT_EQ(form[0].width, 0u);

  // The CTM runs on across streams; a Q with nothing saved changes nothing.
  const auto carried = listed(page_of({"2 0 0 2 0 0 cm", "Q /Im0 Do /Im0 Do"}));
  // The unmatched Q still takes index 0 in the second stream, so the two images are operations 1
  // and 2, and the scale set in the first stream still doubles the unit square.
  ASSERT_EQ(carried.size(), 2u);
  EXPECT_EQ(carried[0].stream_index, 1u);
  EXPECT_EQ(carried[0].bounds, (Rect{0, 0, 2, 2}));
  EXPECT_EQ(carried[1].operation_index, 2u);
}

TEST(ListPageImages, WhatIsNotListed) {
  // A placement needs an area and a name operand that leads to an XObject in the resources. Inline
  // image data has no such object that an edit could point at.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"no area", {"0 0 0 0 0 0 cm /Im0 Do"}},
      {"inline image", {"BI /W 1 /H 1 /CS /G /BPC 8 ID x EI"}},
      {"unknown name", {"/Im9 Do"}},
      {"name not a Name", {"(Im0) Do"}},
  };
  for (const auto& [name, streams] : cases) EXPECT_TRUE(listed(page_of(streams)).empty()) << name;
  // Absent or mistyped resources mean an empty list, not an error.
  EXPECT_TRUE(listed(page_of({"/Im0 Do"}, "<< >>")).empty());
  EXPECT_TRUE(listed(page_of({"/Im0 Do"}, "<< /XObject 7 >>")).empty());

  const std::pair<const char*, const char*> forms[] = {
      {"swapped box", "/Type /XObject /Subtype /Form /BBox [100 100 0 0]"},
      {"five matrix numbers", "/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Matrix [1 0 0 1 0]"},
      {"no subtype", "/Type /XObject /BBox [0 0 1 1]"},
  };
  // Each dictionary has a single defect. A box with its corners swapped is not put in order but
  // leaves the form out.
  for (const auto& [name, dict] : forms) {
    const std::string stream = std::string("<< ") + dict + " /Length 0 >>\nstream\n\nendstream";
    EXPECT_TRUE(listed(page_of({"/X Do"}, "<< /XObject << /X 5 0 R >> >>", {stream})).empty()) << name;
  }
  // The control case: the same kind of form with a proper box and no /Matrix is listed, so the
  // empty results above come from the defects and not from the way the object is written.
  const std::string plain = "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Length 0 >>\nstream\n\nendstream";
  EXPECT_EQ(listed(page_of({"/X Do"}, "<< /XObject << /X 5 0 R >> >>", {plain})).size(), 1u);

  // Pixel sizes are clamped to 32 unsigned bits: 5000000000 becomes 4294967295 and -3 becomes 0.
  // The image is listed all the same, since its place on the page comes from the current matrix
  // and not from its pixel count.
  const std::string huge = "<< /Subtype /Image /Width 5000000000 /Height -3 /Length 0 >>\nstream\n\nendstream";
  const auto sized = listed(page_of({"/X Do"}, "<< /XObject << /X 5 0 R >> >>", {huge}));
  ASSERT_EQ(sized.size(), 1u);
  EXPECT_EQ(sized[0].width, 4294967295u);
  EXPECT_EQ(sized[0].height, 0u);
  EXPECT_FALSE(list_page_images(page_of({""}), 1).has_value());
}

TEST(ApplyImageOperation, TransformWrapsTheDoAndMovesThePicture) {
  cos::CosDocument doc = page_of({"q 100 0 0 50 10 20 cm /Im0 Do Q"});
  ASSERT_TRUE(apply_image_operation(doc, 0, 0, {ImageEdit::Transform{{1, 0, 0, 1, 5, 5}}}));
  // The requested move is in page units, but the new cm acts inside the picture's own space, where
  // one unit is 100 wide and 50 high. The move by 5 5 is therefore written as 5/100 = 0.05 and
  // 5/50 = 0.1. The added q and Q keep it from reaching later operations.
  EXPECT_EQ(stream_text(doc, 0), "q\n100 0 0 50 10 20 cm\nq\n1 0 0 1 0.05 0.1 cm\n/Im0 Do\nQ\nQ\n");
  const auto moved = listed(doc);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].bounds, (Rect{15, 25, 115, 75}));

  // A quarter turn of a square about its centre maps the square onto itself, so the bounds must
  // come back unchanged.
  cos::CosDocument form = page_of({"/Fm0 Do"});
  ASSERT_TRUE(apply_image_operation(
      form, 0, 0, {ImageEdit::Transform{rotate_flip_about_center({0, 0, 200, 200}, 1, false, false)}}));
  EXPECT_EQ(listed(form).at(0).bounds, (Rect{0, 0, 200, 200}));
}

// A picture drawn under a clip of its own is moved with that clip, so that it is not cut at its
// old box; a clip that also holds other painting stays, and only the Do is wrapped.
TEST(ApplyImageOperation, TransformCarriesTheClipDrawnForThePicture) {
  // All five contents draw the picture at 10 20 to 110 70, so one expected box serves them all.
  // Where the clip moves too, the cm goes before the clip's q and is written in the units in force
  // there: 5 5 on the plain page, 2.5 2.5 under the scale of 2. In the third and last cases the
  // clip also covers text or a form, so the cm sits at the Do and is 0.05 0.1 again. The fourth
  // nests both kinds, and only the inner clip is moved.
  const std::pair<const char*, const char*> cases[] = {
      {"q 10 20 100 50 re W n q 100 0 0 50 10 20 cm /Im0 Do Q Q",
       "q\n1 0 0 1 5 5 cm\nq\n10 20 100 50 re\nW\nn\nq\n100 0 0 50 10 20 cm\n/Im0 Do\nQ\nQ\nQ\n"},
      {"2 0 0 2 0 0 cm q 5 10 50 25 re W* n q 50 0 0 25 5 10 cm /Im0 Do Q Q",
       "2 0 0 2 0 0 cm\nq\n1 0 0 1 2.5 2.5 cm\nq\n5 10 50 25 re\nW*\nn\nq\n50 0 0 25 5 10 cm\n/Im0 Do\nQ\nQ\nQ\n"},
      {"q 0 0 300 300 re W n (a) Tj q 100 0 0 50 10 20 cm /Im0 Do Q Q",
       "(a) Tj\nq\n100 0 0 50 10 20 cm\nq\n1 0 0 1 0.05 0.1 cm\n/Im0 Do\nQ\nQ\nQ\n"},
      {"q 0 0 300 300 re W n (a) Tj q 10 20 100 50 re W n q 100 0 0 50 10 20 cm /Im0 Do Q Q Q",
       "(a) Tj\nq\n1 0 0 1 5 5 cm\nq\n10 20 100 50 re\nW\nn\nq\n100 0 0 50 10 20 cm\n/Im0 Do\nQ\nQ\nQ\nQ\n"},
      {"q 10 20 100 50 re W n q 100 0 0 50 10 20 cm /Im0 Do Q /Fm0 Do Q",
       "q\n100 0 0 50 10 20 cm\nq\n1 0 0 1 0.05 0.1 cm\n/Im0 Do\nQ\nQ\n/Fm0 Do\n"},
  };
  // The expected text is a part of the stream, so that the untouched operations before it need not
  // be repeated. Listing the page again checks that the written matrix has the intended effect,
  // not just the intended form.
  for (const auto& [content, written] : cases) {
    cos::CosDocument doc = page_of({content});
    ASSERT_TRUE(apply_image_operation(doc, 0, 0, {ImageEdit::Transform{{1, 0, 0, 1, 5, 5}}})) << content;
    EXPECT_NE(stream_text(doc, 0).find(written), std::string::npos) << content << "\n" << stream_text(doc, 0);
    EXPECT_EQ(listed(doc).at(0).bounds, (Rect{15, 25, 115, 75})) << content;
  }
}

TEST(ApplyImageOperation, DeleteAndReplace) {
  // Only the Do is taken out; the q, cm and Q around it stay, which keeps the saves and restores
  // balanced.
  cos::CosDocument deleted = page_of({"q 100 0 0 50 10 20 cm /Im0 Do Q"});
  ASSERT_TRUE(apply_image_operation(deleted, 0, 0, {ImageEdit::Delete{}}));
  EXPECT_EQ(stream_text(deleted, 0), "q\n100 0 0 50 10 20 cm\nQ\n");
  EXPECT_TRUE(listed(deleted).empty());
  // One content stream, listed in an array, becomes a single reference to the new stream.
  const auto deleted_page = page_entry_at(deleted, 0).value();
  const cos::CosObject* single = deleted_page.dict.get("Contents");
  ASSERT_NE(single, nullptr);
  EXPECT_NE(single->as_reference(), nullptr) << "an array was kept";

  // The picture is in the second of three streams: only that element of /Contents changes.
  cos::CosDocument replaced = page_of({"q", "100 0 0 50 10 20 cm /Im0 Do", "Q"});
  // The array is copied before the edit, so that it can be compared element by element with the
  // one written afterwards.
  const auto page_before = page_entry_at(replaced, 0).value();
  const cos::CosArray before = *page_before.dict.get("Contents")->as_array();
  // Object 57 does not exist in this document. The test needs only its number, from which the
  // resource name QZImg57 is made, and the reference stored under that name.
  ASSERT_TRUE(apply_image_operation(replaced, 0, 0, {ImageEdit::Replace{{57, 0}}}));
  EXPECT_EQ(stream_text(replaced, 1), "100 0 0 50 10 20 cm\n/QZImg57 Do\n");
  const auto page = page_entry_at(replaced, 0).value();
  const cos::CosArray* contents = page.dict.get("Contents")->as_array();
  ASSERT_NE(contents, nullptr);
  ASSERT_EQ(contents->size(), 3u);
  EXPECT_EQ((*contents)[0], before[0]);
  EXPECT_NE((*contents)[1], before[1]);
  EXPECT_EQ((*contents)[2], before[2]);
  const cos::CosDictionary* resources = page.dict.get("Resources")->as_dictionary();
  ASSERT_NE(resources, nullptr);
  const cos::CosDictionary* xobjects = resources->get("XObject")->as_dictionary();
  ASSERT_NE(xobjects, nullptr);
  EXPECT_EQ(*xobjects->get("QZImg57"), cos::CosObject(cos::ObjectId{57, 0}));
  // The old name stays in the resources, so another Do that uses Im0 would still find its image.
  EXPECT_EQ(*xobjects->get("Im0"), cos::CosObject(cos::ObjectId{3, 0}));
}

// Each case must fail with its exact message. The first message counts from one: image index 3 on
// page index 0 is reported as image 4 of page 1.
TEST(ApplyImageOperation, Refusals) {
  struct Case {
    const char* name;
    std::string content;
    std::uint64_t image;
    ImageEdit edit;
    std::string message;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The numeric cases sit at the limits of a double. The tiny picture has an area of about 1e-14,
  // the huge one overflows when 1e300 is multiplied by 1e300, and 1e150 still has a finite area of
  // 1e300 but overflows once it is scaled by 1e200. The form case names an image that does exist,
  // so it is the kind of the placement that is refused.
  const Case cases[] = {
      {"past the last image", "/Im0 Do /Im0 Do /Im0 Do", 3, {ImageEdit::Delete{}}, "page 1 has no image 4"},
      {"not finite", "/Im0 Do", 0, {ImageEdit::Transform{{inf, 0, 0, 1, 0, 0}}}, "the image transform must be finite"},
      {"tiny picture",
       "0.0000001 0 0 0.0000001 0 0 cm /Im0 Do",
       0,
       {ImageEdit::Transform{{1, 0, 0, 1, 1, 1}}},
       "the image has no area"},
      {"huge picture",
       "1e300 0 0 1e300 0 0 cm /Im0 Do",
       0,
       {ImageEdit::Transform{{1, 0, 0, 1, 0, 0}}},
       "the image has no area"},
      {"too large",
       "1e150 0 0 1e150 0 0 cm /Im0 Do",
       0,
       {ImageEdit::Transform{{1e200, 0, 0, 1e200, 0, 0}}},
       "the image transform is too large"},
      {"form replaced",
       "/Fm0 Do",
       0,
       {ImageEdit::Replace{{3, 0}}},
       "grouped Form artwork can be moved, resized, rotated, flipped or deleted; replacing it with a bitmap is not "
       "supported"},
  };
  for (const Case& c : cases) {
    cos::CosDocument doc = page_of({c.content});
    const auto result = apply_image_operation(doc, 0, c.image, c.edit);
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error().describe(), c.message) << c.name;
  }
  // A missing page is refused too, even for an edit that carries no values of its own.
  cos::CosDocument doc = page_of({"/Im0 Do"});
  EXPECT_FALSE(apply_image_operation(doc, 1, 0, {ImageEdit::Delete{}}).has_value());
}

TEST(RotateFlipAboutCenter, TurnsAndMirrorsAboutTheCentre) {
  // The matrix sends x y to y + 25, 75 - x. The centre 50 25 stays where it is and the corner 0 0
  // goes to 25 75, so a positive turn is clockwise.
  EXPECT_EQ(rotate_flip_about_center({0, 0, 100, 50}, 1, false, false), (Matrix{0, -1, 1, 0, 25, 75}));
  EXPECT_EQ(rotate_flip_about_center({0, 0, 100, 50}, 0, true, false), (Matrix{-1, 0, 0, 1, 100, 0}));
  // Turns are taken modulo four, negative ones included: three quarters back equal one quarter
  // forward.
  EXPECT_EQ(rotate_flip_about_center({0, 0, 100, 50}, -3, false, false),
            rotate_flip_about_center({0, 0, 100, 50}, 1, false, false));
}

}  // namespace
}  // namespace quirelet::edit
