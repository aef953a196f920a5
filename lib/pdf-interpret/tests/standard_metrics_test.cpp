/*
 * Pins advance widths looked up by standard font and glyph name, with no value for a name the font
 * lacks.
 */
#include "quirelet/pdf-interpret/standard_metrics.hpp"

#include <gtest/gtest.h>

namespace quirelet::pdf_interpret {
namespace {

TEST(StandardAdvanceWidth, GivesTheCoreMetricsByGlyphName) {
  struct Case {
    StandardFont font;
    std::string_view name;
    std::optional<float> want;
  };
  using enum StandardFont;
  // Aliases share a width, as nbspace has the 250 of space in TimesRoman. The .notdef width is 250
  // even in a Courier face, whose W is 600, and uni0041 is not translated to A.
  const Case cases[] = {
      {Helvetica, "space", 278},
      {TimesRoman, "space", 250},
      {Helvetica, "A", 667},
      {TimesRoman, "A", 722},
      {TimesRoman, "Euro", 500},
      {ZapfDingbats, "space", 278},
      {ZapfDingbats, "a1", 974},
      {Courier, "W", 600},
      {HelveticaBold, "A", 722},
      {Symbol, "alpha", 631},
      {TimesRoman, "nbspace", 250},
      {Helvetica, "sfthyphen", 333},
      {Symbol, ".notdef", 250},
      {CourierBoldOblique, ".notdef", 250},
      {Helvetica, "alpha", std::nullopt},
      {Helvetica, "uni0041", std::nullopt},
      {Helvetica, "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(standard_font_name(c.font)) + " " + std::string(c.name));
    EXPECT_EQ(standard_advance_width(c.font, c.name), c.want);
  }
}

}  // namespace
}  // namespace quirelet::pdf_interpret
