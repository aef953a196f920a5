/*
 * Compares the rectangle reader and a page's visible box, rotation, display size and display
 * matrix with tables of expected values. One small document supplies the objects that references
 * in the tables reach, and each row runs under its own trace name. The last test ties the
 * functions together: the display matrix must map the displayed page back onto the visible box.
 */
#include "quirelet/pagetree/page_geometry.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "document_fixture.hpp"

namespace quirelet::pagetree {
namespace {

using cos::CosArray;
using cos::CosDocument;
using cos::CosObject;

// PDF number syntax has no spelling for infinity or NaN, so rows that need them build the
// CosObject directly instead of parsing text.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Objects that page dictionaries in the tests below point at.
CosDocument geometry_document() {
  // Position in this list gives the object number, and the tables below write those numbers as
  // text such as "3 0 R". A new object therefore belongs at the end; one inserted earlier would
  // shift what the rows refer to.
  auto doc = fixture::load_objects({
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>",
      "[0 0 300 400]",  // 3: a whole box
      "612",            // 4: one coordinate
      "90",             // 5: a rotation
      "(90)",           // 6: a rotation of the wrong kind
      "7 0 R",          // 7: a reference to itself
  });
  EXPECT_TRUE(doc.has_value()) << doc.error().describe();
  // After a failed load the test has already been marked as failed; the empty document only lets
  // the caller run on without reading a missing value.
  return doc ? std::move(*doc) : CosDocument::create();
}

// Reduces a result to whether it holds a box. The loop asserts on this first, so *got is not read
// when a box was expected and none came back.
std::string_view describe(const std::optional<Rect>& rect) {
  return rect ? "box" : "none";
}

TEST(RectFromObject, ReadsNormalisedFiniteBoxes) {
  struct Case {
    std::string_view name;
    // nullopt makes the loop pass a null pointer, the case of a key that is absent from its
    // dictionary.
    std::optional<CosObject> value;
    std::optional<Rect> want;
  };
  const Case cases[] = {
      {"plain box", fixture::value("[0 0 612 792]"), Rect{0, 0, 612, 792}},
      {"reversed corners normalised", fixture::value("[612 792 0 0]"), Rect{0, 0, 612, 792}},
      {"mixed corners normalised", fixture::value("[10 792 0 5]"), Rect{0, 5, 10, 792}},
      {"reals", fixture::value("[0.5 -1.25 2 3.75]"), Rect{0.5, -1.25, 2, 3.75}},
      {"non-numbers skipped", fixture::value("[0 0 /X 612 792]"), Rect{0, 0, 612, 792}},
      {"box by reference", fixture::value("3 0 R"), Rect{0, 0, 300, 400}},
      {"item by reference", fixture::value("[0 0 4 0 R 792]"), Rect{0, 0, 612, 792}},
      {"item reference to a non-number skipped", fixture::value("[0 0 3 0 R 10 20]"), Rect{0, 0, 10, 20}},
      {"no value", std::nullopt, std::nullopt},
      {"three numbers", fixture::value("[0 0 612]"), std::nullopt},
      {"five numbers", fixture::value("[0 0 612 792 1]"), std::nullopt},
      {"not an array", fixture::value("(0 0 612 792)"), std::nullopt},
      {"reference to a missing object", fixture::value("99 0 R"), std::nullopt},
      {"reference to a reference is not followed further", fixture::value("7 0 R"), std::nullopt},
      {"infinite coordinate", CosObject(CosArray{0, 0, kInfinity, 792}), std::nullopt},
      {"NaN coordinate", CosObject(CosArray{0, kNaN, 612, 792}), std::nullopt},
  };
  const CosDocument doc = geometry_document();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = rect_from_object(doc, c.value ? &*c.value : nullptr);
    ASSERT_EQ(describe(got), describe(c.want));
    if (c.want) {
      EXPECT_EQ(*got, *c.want);
    }
  }
}

TEST(PageVisibleBox, ClipsTheMediaBoxByTheCropBox) {
  struct Case {
    std::string_view name;
    std::string_view page;
    // Not optional, unlike the rectangle reader's result: a page with missing or unusable boxes is
    // still expected to have a visible box.
    Rect want;
  };
  // The result is the overlap of both boxes: [-50 700 100 900] on a 612 by 792 page leaves 0, 700,
  // 100, 792. A crop box that starts at x = 612 overlaps with no width, so it is ignored like one
  // wholly outside. Without a media box the default page box is what gets clipped.
  const Case cases[] = {
      {"no boxes anywhere", "<< /Type /Page >>", kDefaultPageBox},
      {"media box only", "<< /MediaBox [0 0 300 500] >>", Rect{0, 0, 300, 500}},
      {"media box by reference", "<< /MediaBox 3 0 R >>", Rect{0, 0, 300, 400}},
      {"unusable media box", "<< /MediaBox [0 0 612] >>", kDefaultPageBox},
      {"crop box inside", "<< /MediaBox [0 0 612 792] /CropBox [10 20 300 400] >>", Rect{10, 20, 300, 400}},
      {"crop box overlapping", "<< /MediaBox [0 0 612 792] /CropBox [-50 700 100 900] >>", Rect{0, 700, 100, 792}},
      {"crop box outside", "<< /MediaBox [0 0 612 792] /CropBox [700 800 900 900] >>", Rect{0, 0, 612, 792}},
      {"crop box touching one edge", "<< /MediaBox [0 0 612 792] /CropBox [612 0 700 792] >>", Rect{0, 0, 612, 792}},
      {"crop box without media box", "<< /CropBox [100 100 1000 1000] >>", Rect{100, 100, 612, 792}},
      {"unusable crop box", "<< /MediaBox [0 0 200 200] /CropBox [0 0 /X 100] >>", Rect{0, 0, 200, 200}},
      {"Parent is not followed", "<< /Parent 3 0 R >>", kDefaultPageBox},
  };
  const CosDocument doc = geometry_document();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The page dictionary is parsed on its own and is not part of doc, which serves only to
    // resolve references such as 3 0 R.
    EXPECT_EQ(page_visible_box(doc, fixture::dictionary(c.page)), c.want);
  }
}

TEST(PageRotation, RoundsDownToAQuarterTurn) {
  struct Case {
    std::string_view name;
    std::optional<CosObject> rotate;
    int want;
  };
  // Rounding goes towards negative infinity within a full turn: -1 becomes 359 and then 270, not
  // 0. The smallest integer leaves -8 after division by 360, which is 352 and again 270; the
  // largest leaves 7, hence 0 for the huge positive real that saturates to it. A real with a
  // fraction is not rounded to a near quarter but counts as no rotation.
  const Case cases[] = {
      {"none", std::nullopt, 0},
      {"zero", CosObject(0), 0},
      {"quarter turn", CosObject(90), 90},
      {"half turn", CosObject(180), 180},
      {"three quarters", CosObject(270), 270},
      {"full turn", CosObject(360), 0},
      {"more than a turn", CosObject(450), 90},
      {"negative quarter", CosObject(-90), 270},
      {"negative one degree", CosObject(-1), 270},
      {"odd angle rounds down", CosObject(45), 0},
      {"odd angle above a quarter", CosObject(100), 90},
      {"integral real", CosObject(90.0), 90},
      {"fractional real", CosObject(90.5), 0},
      {"string", CosObject::new_string("90"), 0},
      {"null", CosObject(), 0},
      {"by reference", fixture::value("5 0 R"), 90},
      {"reference to a string", fixture::value("6 0 R"), 0},
      {"reference to a missing object", fixture::value("99 0 R"), 0},
      {"smallest integer", CosObject(std::numeric_limits<std::int64_t>::min()), 270},
      {"huge real saturates", CosObject(1e300), 0},
      {"huge negative real saturates", CosObject(-1e300), 270},
      {"infinite real", CosObject(kInfinity), 0},
  };
  const CosDocument doc = geometry_document();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cos::CosDictionary page;
    if (c.rotate) page.set("Rotate", *c.rotate);
    EXPECT_EQ(page_rotation(doc, page), c.want);
  }
}

TEST(PageDisplay, TurnsTheVisibleBoxUpright) {
  struct Case {
    std::string_view name;
    std::string_view page;
    // Width and height after turning: the 100 by 200 box becomes 200 by 100 for 90 and 270
    // degrees.
    DisplaySize size;
    Matrix matrix;
  };
  // The matrix leads from the displayed page to user space. For the quarter turn, display point
  // (0, 0) lands on (110, 20), and the far corner (200, 100) lands on (110 - 100, 20 + 200) = (10,
  // 220), the opposite corner of the media box. In the cropped row the corners land on (100, 700)
  // and (300, 50), so the offsets come from the crop box and not the media box.
  const Case cases[] = {
      {"upright", "<< /MediaBox [10 20 110 220] >>", {100, 200}, {1, 0, 0, 1, 10, 20}},
      {"quarter turn", "<< /MediaBox [10 20 110 220] /Rotate 90 >>", {200, 100}, {0, 1, -1, 0, 110, 20}},
      {"half turn", "<< /MediaBox [10 20 110 220] /Rotate 180 >>", {100, 200}, {-1, 0, 0, -1, 110, 220}},
      {"three quarters", "<< /MediaBox [10 20 110 220] /Rotate -90 >>", {200, 100}, {0, -1, 1, 0, 10, 220}},
      {"letter page turned", "<< /Rotate 90 >>", {792, 612}, {0, 1, -1, 0, 612, 0}},
      {"cropped and turned",
       "<< /MediaBox [0 0 612 792] /CropBox [100 50 300 700] /Rotate 270 >>",
       {650, 200},
       {0, -1, 1, 0, 100, 700}},
  };
  const CosDocument doc = geometry_document();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const cos::CosDictionary page = fixture::dictionary(c.page);
    EXPECT_EQ(page_display_size(doc, page), c.size);
    const Matrix matrix = page_display_matrix(doc, page);
    EXPECT_EQ(matrix, c.matrix);
    // The displayed page, mapped into user space, covers exactly the visible box.
    EXPECT_EQ(content::transform_rect_bounds(matrix, Rect{0, 0, c.size.width, c.size.height}),
              page_visible_box(doc, page));
  }
}

}  // namespace
}  // namespace quirelet::pagetree
