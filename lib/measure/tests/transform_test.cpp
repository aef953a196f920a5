/*
 * Checks the mapping between points on the page as shown, with y growing downwards from the
 * top-left corner, and PDF user space. Each mapping case goes forward and then back, so the two
 * functions must agree with each other as well as with the table. The second test pins the
 * refusals by their full error text.
 */
#include "quirelet/measure/transform.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "measure_fixture.hpp"

namespace quirelet::measure {
namespace {

using testing::document_with_pages;

TEST(TransformPagePoint, MapsDisplayPointsIntoUserSpaceAndBack) {
  const cos::CosDocument document = document_with_pages({
      "/MediaBox [0 0 612 792]",
      "/MediaBox [0 0 612 792] /Rotate 90",
      "/MediaBox [0 0 612 792] /CropBox [50 50 562 742]",
      "/MediaBox [0 0 612 792] /UserUnit 2",
      "/MediaBox [0 0 612 792] /Rotate 180",
      "/MediaBox [0 0 612 792] /Rotate 270",
      "/MediaBox [0 0 612 792] /UserUnit /Big",
  });
  struct Case {
    std::string name;
    std::uint64_t page;
    Point display, user;
  };
  // UserUnit multiplies display distances, so display x 200 on page 3 is user x 100. Page 1 is
  // shown 792 wide and 612 high, which puts its lower left corner at display (0, 612). A UserUnit
  // that is not a number counts as 1: display y 10 gives 792 - 10 = 782.
  const Case cases[] = {
      {"top-left corner", 0, {0, 0}, {0, 792}},
      {"inside", 0, {100, 692}, {100, 100}},
      {"rotated 90, bottom-left as shown", 1, {0, 612}, {612, 0}},
      {"rotated 90, top-left as shown", 1, {0, 0}, {0, 0}},
      {"crop box", 2, {0, 0}, {50, 742}},
      {"user unit 2", 3, {200, 0}, {100, 792}},
      {"rotated 180", 4, {0, 0}, {612, 0}},
      {"rotated 270", 5, {0, 0}, {612, 792}},
      {"user unit as a name", 6, {10, 10}, {10, 782}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto user = transform_page_point(document, c.page, c.display);
    ASSERT_TRUE(user.has_value()) << user.error().describe();
    EXPECT_NEAR(user->x, c.user.x, 1e-9);
    EXPECT_NEAR(user->y, c.user.y, 1e-9);
    const auto back = inverse_transform_page_point(document, c.page, *user);
    ASSERT_TRUE(back.has_value());
    EXPECT_NEAR(back->x, c.display.x, 1e-9);
    EXPECT_NEAR(back->y, c.display.y, 1e-9);
  }
}

TEST(TransformPagePoint, RefusesUnusableInput) {
  const cos::CosDocument document = document_with_pages({
      "/MediaBox [0 0 612 792] /UserUnit 75000",
      "/MediaBox [0 0 612 792] /UserUnit 75000.5",
      "/MediaBox [0 0 612 792] /UserUnit 0",
      "/MediaBox [0 0 612 792] /UserUnit -1",
  });
  EXPECT_TRUE(transform_page_point(document, 0, {1, 1}).has_value());
  // Page 0 has a unit of exactly 75000 and passes; half a unit more, zero and a negative unit fail
  // in both directions.
  for (const std::uint64_t page : {1, 2, 3}) {
    SCOPED_TRACE(page);
    EXPECT_EQ(transform_page_point(document, page, {1, 1}).error().describe(), "invalid page UserUnit");
    EXPECT_EQ(inverse_transform_page_point(document, page, {1, 1}).error().describe(), "invalid page UserUnit");
  }
  EXPECT_EQ(transform_page_point(document, 4, {1, 1}).error().describe(), "measurement page does not exist");
  const cos::CosDocument plain = document_with_pages({"/MediaBox [0 0 612 792]"});
  // The coordinate limit is inclusive: 1e9 passes and 100 units more is refused.
  EXPECT_TRUE(transform_page_point(plain, 0, {1e9, 0}).has_value());
  EXPECT_EQ(transform_page_point(plain, 0, {1.0000001e9, 0}).error().describe(), kGeometryMessage);
  EXPECT_EQ(inverse_transform_page_point(plain, 0, {0, NAN}).error().describe(), kGeometryMessage);
}

}  // namespace
}  // namespace quirelet::measure
