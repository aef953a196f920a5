// Listing figures with their page, alternate text and drawn box, and setting alternate text.
#include <gtest/gtest.h>

#include "a11y_fixture.hpp"
#include "quirelet/a11y/alt.hpp"

namespace quirelet::a11y::test {
namespace {

// One figure (object 6, K 0) on the page, with an image XObject Im1 (object 7) and a form Fm1
// (object 8: BBox 0 0 10 10, Matrix 2 0 0 2 0 0).
TaggedFixture figure_page(std::string content,
                          std::string figure = "<< /Type /StructElem /S /Figure /Pg 3 0 R /K 0 >>") {
  // Objects are numbered from 6 in this order, and the resources below refer to 7 and 8, so the
  // order must not change.
  TaggedFixture fixture;
  fixture.objects = {std::move(figure),
                     "stream:",  // stands in for an image: any stream that is not a form
                     "stream:/Subtype /Form /BBox [0 0 10 10] /Matrix [2 0 0 2 0 0]|0 0 1 1 re f"};
  fixture.resources = "<< /XObject << /Im1 7 0 R /Fm1 8 0 R >> >>";
  fixture.content = std::move(content);
  return fixture;
}

// The count is checked with EXPECT because ASSERT can't be used in a function that returns a
// value, so an empty list needs its own way out before the index.
std::optional<content::Rect> bounds_of(const std::string& content) {
  const auto figures = list_figures(load_tagged(figure_page(content)));
  EXPECT_EQ(figures.size(), 1u);
  return figures.empty() ? std::nullopt : figures[0].bounds;
}

TEST(Figures, BoundsCoverTheFiguresMarkedContent) {
  using Box = std::optional<content::Rect>;
  // A box covers what is painted while MCID 0 is open, after the current matrix. An image fills
  // the unit square, so 100 0 0 50 10 20 spans 10 to 110 and 20 to 70; Fm1's 10 is doubled by its
  // Matrix and moved by 5, giving 5 to 25. The painting operator decides: a path painted after EMC
  // adds nothing, while one begun before BDC but painted inside counts whole. In the Span case the
  // second EMC closes the figure and the surplus one is ignored.
  const std::pair<std::string, Box> cases[] = {
      {"/Figure << /MCID 0 >> BDC q 100 0 0 50 10 20 cm /Im1 Do Q EMC", content::Rect{10, 20, 110, 70}},
      {"/Figure << /MCID 0 >> BDC 1 0 0 1 5 5 cm /Fm1 Do EMC", content::Rect{5, 5, 25, 25}},
      {"/Figure << /MCID 0 >> BDC 10 10 20 30 re f EMC", content::Rect{10, 10, 30, 40}},
      {"/Figure << /MCID 0 >> BDC 10 10 20 30 re W n EMC", std::nullopt},
      {"/Figure << /MCID 0 >> BDC 0 0 m 5 5 l EMC S", std::nullopt},
      {"0 0 m /Figure << /MCID 0 >> BDC 5 7 l S EMC", content::Rect{0, 0, 5, 7}},
      {"/Figure << /MCID 0 >> BDC BT (words) Tj ET EMC", std::nullopt},
      {"/Figure << /MCID 0 >> BDC /Span BMC 1 2 3 4 re f EMC EMC 50 50 1 1 re f EMC 0 0 1 1 re f",
       content::Rect{1, 2, 4, 6}},
      {"/Figure << /MCID 1 >> BDC 1 2 3 4 re f EMC", std::nullopt},
      {"/Figure << /MCID 0 >> BDC 0 0 m 1 1 2 2 9 8 c f EMC", content::Rect{0, 0, 9, 8}},
      {"/Figure << /MCID 0 >> BDC q 2 0 0 2 0 0 cm BI /W 1 /H 1 ID x EI Q EMC", content::Rect{0, 0, 2, 2}},
  };
  for (const auto& [content, expected] : cases) {
    SCOPED_TRACE(content);
    EXPECT_EQ(bounds_of(content), expected);
  }
}

TEST(Figures, ListingReadsAltAndPage) {
  TaggedFixture fixture;
  fixture.root_kids = "[6 0 R 7 0 R 8 0 R 9 0 R 10 0 R]";
  fixture.objects = {"<< /S /Figure /Alt (A chart) /Pg 3 0 R >>",
                     "<< /S /Figure /Alt /Name >>",
                     "<< /S /Image /Alt () >>",
                     "<< /S /P /Alt (paragraph) >>",
                     "<< /S /Figure /Alt 11 0 R /Pg 12 0 R >>",
                     "<FEFF00E9>",
                     "<< /Type /Page >>"};
  // Image reaches Figure through the map, so object 8 is listed; the entry for Figure itself is
  // not followed, so the other figures remain figures.
  fixture.root_extra = "/RoleMap << /Image /Figure /Figure /Span >>";
  const auto figures = list_figures(load_tagged(fixture));
  ASSERT_EQ(figures.size(), 4u);
  EXPECT_EQ(figures[0], (FigureInfo{{6, 0}, 0, "A chart", std::nullopt}));
  // An Alt of the wrong type reads as none, while the empty string of object 8 is kept as empty
  // text.
  EXPECT_EQ(figures[1], (FigureInfo{{7, 0}, std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ(figures[2], (FigureInfo{{8, 0}, std::nullopt, "", std::nullopt}));
  EXPECT_EQ(figures[3], (FigureInfo{{10, 0}, std::nullopt, "\u00e9", std::nullopt}));

  TaggedFixture untagged;
  untagged.tagged = false;
  EXPECT_TRUE(list_figures(load_tagged(untagged)).empty());
}

TEST(Figures, SetAlternateTextTrimsEncodesOrRemoves) {
  // Without a stored value, the Alt key must be gone afterwards.
  struct AltCase {
    std::optional<std::string_view> text;
    std::optional<cos::CosString> stored;
  };
  const AltCase cases[] = {
      {"  A red bar chart ", cos::CosString::from_text("A red bar chart")},
      {"Caf\u00e9", cos::CosString::from_text("Caf\u00e9")},
      {"   ", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const AltCase& c : cases) {
    SCOPED_TRACE(std::string(c.text.value_or("(none)")));
    cos::CosDocument doc = load_tagged(figure_page("", "<< /S /Figure /Alt (old) /K 0 >>"));
    ASSERT_TRUE(set_alternate_text(doc, {6, 0}, c.text));
    const cos::CosDictionary* figure = doc.get_object(6)->dictionary_of();
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->contains("Alt"), c.stored.has_value());
    if (c.stored) {
      EXPECT_EQ(*figure->get("Alt")->as_string(), *c.stored);
      // The entries are S, Alt, K, so removing Alt and adding it again would put it at index 2.
      EXPECT_EQ(figure->entries()[1].key, "Alt");  // replaced in its place
    }
  }
  EXPECT_EQ(cos::CosString::from_text("Caf\u00e9").bytes.front(), 0xFE);
}

TEST(Figures, SetAlternateTextRefusesWhatIsNoFigure) {
  cos::CosDocument doc = load_tagged(figure_page("", "<< /S /P >>"));
  const auto refused = set_alternate_text(doc, {6, 0}, "text");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().describe(), "object 6 is not a figure");
  EXPECT_EQ(set_alternate_text(doc, {99, 0}, "text").error().describe(), "object 99 is not a figure");
  // A refusal must leave no recorded change behind.
  EXPECT_TRUE(doc.changes().empty());

  // Object 6 is a Figure by its own entries here, so the error has to come from the missing tags.
  TaggedFixture untagged = figure_page("");
  untagged.tagged = false;
  cos::CosDocument plain = load_tagged(untagged);
  EXPECT_EQ(set_alternate_text(plain, {6, 0}, "text").error().describe(), "the document has no tags");
}

}  // namespace
}  // namespace quirelet::a11y::test
