/*
 * Runs the viewport lookup and setter on small documents built from page dictionary text. The
 * lookup test covers which viewport supplies the scale at a point, the default when none does, and
 * the errors. The setter tests read a stored scale back through the lookup and look at the objects
 * that were changed. Extra objects are numbered on from the pages, which start at object 3, and
 * the references in the page text rely on that.
 */
#include <gtest/gtest.h>

#include "measure_fixture.hpp"
#include "quirelet/measure/viewports.hpp"

namespace quirelet::measure {
namespace {

using testing::document_with_pages;

// The factor goes into X alone; the distance and area factors stay 1. The area label is the unit
// plus 2, so ft gives ft2.
std::string scale_measure(std::string_view unit, double factor) {
  const std::string u(unit);
  return "<< /X [<< /U (" + u + ") /C " + std::to_string(factor) + " >>] /D [<< /U (" + u + ") /C 1 >>] /A [<< /U (" +
         u + "2) /C 1 >>] >>";
}

// Folds a scale or an error into one string, so one table column can hold either. std::to_string
// prints six decimals, so 1/72 reads 0.013889.
std::string describe(const std::expected<MeasureScale, MeasureError>& scale) {
  return scale ? scale->unit + " " + std::to_string(scale->x) : scale.error().describe();
}

TEST(FindViewportScale, LastViewportHoldingThePointDecides) {
  // The second box names its larger corner first and covers 50 to 150 on both axes, so the two
  // overlap from 50 to 100.
  const std::string two = "/VP [<< /BBox [0 0 100 100] /Measure " + scale_measure("ft", 2) +
                          " >> << /BBox [150 150 50 50] /Measure " + scale_measure("m", 3) + " >>]";
  const cos::CosDocument document = document_with_pages(
      {
          "/MediaBox [0 0 612 792] " + two,
          "/MediaBox [0 0 612 792] /VP [<< /BBox [0 0 100 100] /Measure " + scale_measure("ft", 2) +
              " >> << /BBox [0 0 50 50] /Measure << /Subtype /GEO >> >>]",
          "/MediaBox [0 0 612 792] /VP [5 << /BBox [0 0 100] /Measure " + scale_measure("ft", 2) + " >>]",
          "/MediaBox [0 0 612 792] /UserUnit 2",
          "/MediaBox [0 0 612 792] /UserUnit 11 0 R",
          "/MediaBox [0 0 612 792] /UserUnit 0",
          "/MediaBox [0 0 612 792] /VP 5",
          "/MediaBox [0 0 612 792] /VP [<< /BBox [0 0 10 10] >>]",
      },
      {"2"});
  struct Case {
    std::string name;
    std::uint64_t page;
    Point point;
    std::string want;
  };
  // A later viewport decides even when its measure can't be read: page 1 gives an error at (10,
  // 10), not the ft scale beneath. An entry that is no dictionary, or whose box has only three
  // numbers, is passed over. Without a viewport the scale is UserUnit / 72 inches, so a unit of 2
  // gives 0.027778; the unit held in object 11 counts as 1.
  const Case cases[] = {
      {"only the first holds it", 0, {10, 10}, "ft 2.000000"},
      {"both hold it, the later wins", 0, {60, 60}, "m 3.000000"},
      {"on the edge of a reversed box", 0, {150, 150}, "m 3.000000"},
      {"outside both", 0, {300, 300}, "in 0.013889"},
      {"unreadable later viewport", 1, {10, 10}, "only rectilinear measurement scales are supported"},
      {"nothing usable", 2, {10, 10}, "in 0.013889"},
      {"user unit 2", 3, {10, 10}, "in 0.027778"},
      {"user unit by reference", 4, {10, 10}, "in 0.013889"},
      {"user unit 0", 5, {10, 10}, "scale factors must be finite and between 1e-12 and 1e12"},
      {"VP not an array", 6, {10, 10}, "invalid page viewports"},
      {"viewport without a scale", 7, {5, 5}, "viewport has no measurement scale"},
      {"point beyond 1e9", 0, {2e9, 0}, std::string(kGeometryMessage)},
      {"page past the end", 8, {0, 0}, "measurement page does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(describe(find_viewport_scale(document, c.page, c.point)), c.want);
  }
  const auto defaults = find_viewport_scale(document, 0, {300, 300});
  EXPECT_EQ(defaults->precision, 2);
  EXPECT_EQ(defaults->ratio, "1 pt = 0.013888888888888888 in");
}

TEST(SetViewportScale, AppendsToTheRightObject) {
  cos::CosDocument document = document_with_pages({"/MediaBox [0 0 612 792]", "/MediaBox [0 0 612 792] /VP 5 0 R"},
                                                  {"[<< /BBox [0 0 1 1] >>]"});
  const MeasureScale feet = *MeasureScale::uniform("ft", 0.5, 1);
  ASSERT_TRUE(set_viewport_scale(document, 0, {10, 10, 200, 300}, "Plan", feet).has_value());
  const cos::CosObject page = *document.get_object(3);
  const cos::CosArray* vp = page.as_dictionary()->get("VP")->as_array();
  ASSERT_NE(vp, nullptr);
  // This has to stop the test on a mismatch, because front() on an empty array is undefined.
  ASSERT_EQ(vp->size(), 1U);
  std::vector<std::string> keys;
  for (const auto& entry : vp->front().as_dictionary()->entries()) keys.push_back(entry.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Type", "BBox", "Name", "Measure"}));
  EXPECT_EQ(*find_viewport_scale(document, 0, {100, 100}), feet);

  // The array of page 1 is object 5, so the new entry must land there, taking it from one entry to
  // two. The old box ends at (1, 1), so the scale found at (25, 25) can only come from the new
  // one.
  ASSERT_TRUE(set_viewport_scale(document, 1, {0, 0, 50, 50}, "", feet).has_value());
  EXPECT_FALSE(document.changes().contains(4));  // the page keeps pointing at its array
  EXPECT_EQ(document.get_object(5)->as_array()->size(), 2U);
  EXPECT_EQ(*find_viewport_scale(document, 1, {25, 25}), feet);
}

TEST(SetViewportScale, RefusesBadRequests) {
  const MeasureScale feet = *MeasureScale::uniform("ft", 0.5, 1);
  // The unit is changed after uniform() built the scale, so set_viewport_scale has to check the
  // scale it is given.
  MeasureScale broken = feet;
  broken.unit = "";
  std::string full = "/MediaBox [0 0 612 792] /VP [";
  // Empty dictionaries count towards the limit of 1024 too: a page with 1023 takes one more, a
  // page with 1024 takes none.
  for (int i = 0; i < 1024; ++i) full += "<< >> ";
  full += "]";
  std::string almost = "/MediaBox [0 0 612 792] /VP [";
  for (int i = 0; i < 1023; ++i) almost += "<< >> ";
  almost += "]";
  struct Case {
    std::string name;
    std::uint64_t page;
    ViewportRect rect;
    std::string name_text;
    MeasureScale scale;
    std::string want;
  };
  const Case cases[] = {
      {"zero width",
       0,
       {10, 10, 10, 20},
       "",
       feet,
       "viewport needs a positive rectangle and a name of at most 256 bytes"},
      {"name of 257 bytes",
       0,
       {0, 0, 1, 1},
       std::string(257, 'n'),
       feet,
       "viewport needs a positive rectangle and a name of at most 256 bytes"},
      {"name of 256 bytes", 0, {0, 0, 1, 1}, std::string(256, 'n'), feet, "ok"},
      {"coordinate beyond 1e9", 0, {0, 0, 2e9, 1}, "", feet, std::string(kGeometryMessage)},
      {"invalid scale", 0, {0, 0, 1, 1}, "", broken, "unit labels must be 1 to 24 printable characters"},
      {"VP not an array", 1, {0, 0, 1, 1}, "", feet, "invalid page viewports"},
      {"1024 already", 2, {0, 0, 1, 1}, "", feet, "page has too many measurement viewports"},
      {"1023 already", 3, {0, 0, 1, 1}, "", feet, "ok"},
      {"page past the end", 4, {0, 0, 1, 1}, "", feet, "measurement page does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built afresh for each case, since the accepted requests change the document and would
    // disturb the check for an empty change set.
    cos::CosDocument document =
        document_with_pages({"/MediaBox [0 0 612 792]", "/MediaBox [0 0 612 792] /VP (x)", full, almost});
    const auto result = set_viewport_scale(document, c.page, c.rect, c.name_text, c.scale);
    EXPECT_EQ(result ? "ok" : result.error().describe(), c.want);
    if (!result) {
      EXPECT_TRUE(document.changes().empty());
    }
  }
}

}  // namespace
}  // namespace quirelet::measure
