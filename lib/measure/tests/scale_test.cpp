/*
 * Checks how measurement scales are read from PDF Measure dictionaries, validated, written back
 * and built from a factor or from two calibration points. The reading tests assemble dictionary
 * text from small string helpers, place it in a one-page document and hand the reader a reference
 * to it. Failures are compared by their describe() text, so rewording a library message means
 * updating these tables. The writing tests go the other way and feed the written dictionary back
 * to the reader, which ties both directions together. No state is shared between tests.
 */
#include "quirelet/measure/scale.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "measure_fixture.hpp"
#include "quirelet/cos/parser.hpp"

namespace quirelet::measure {
namespace {

using testing::document_with_pages;

// Reads a Measure dictionary written inline as object 4 of a small document.
std::expected<MeasureScale, MeasureError> read_text(std::string_view measure) {
  // The document is destroyed on return, so the result has to own its text instead of viewing into
  // it.
  const cos::CosDocument document = document_with_pages({"/MediaBox [0 0 612 792]"}, {std::string(measure)});
  return read_measure_dictionary(document, cos::CosObject(cos::ObjectId{4, 0}));
}

// Folds success and failure into one string, so a table row can state either outcome in its want
// column.
std::string describe(const std::expected<MeasureScale, MeasureError>& result) {
  return result ? "ok" : result.error().describe();
}

// A number format is an array of dictionaries; this builds the one-element form, so "/C 1" becomes
// "[<< /C 1 >>]".
std::string nf(std::string_view entries) {
  return "[<< " + std::string(entries) + " >>]";
}

// x goes in verbatim, brackets included, so a row can pass a malformed X. D and A are fixed and
// valid with the unit in, so an X meant to be accepted must use that unit too.
std::string measure(std::string_view x, std::string_view extra = "") {
  return "<< /Type /Measure " + std::string(extra) + " /X " + std::string(x) + " /D " + nf("/U (in) /C 1") + " /A " +
         nf("/U (in^2) /C 1") + " >>";
}

TEST(MeasureDictionary, ReadsOrNamesTheFault) {
  struct Case {
    std::string name;
    std::string text;
    std::string want;
  };
  // The row without U leaves it out of X and D alike, so the two units still agree and the label
  // check is what answers. A factor given as a name counts as missing, while a factor of 0 is read
  // and then refused by the range check. Only a subtype that is a name counts: /GEO is refused,
  // the string (GEO) is ignored.
  const Case cases[] = {
      {"no subtype is rectilinear", measure(nf("/U (in) /C 0.5")), "ok"},
      {"subtype as a string is ignored", measure(nf("/U (in) /C 0.5"), "/Subtype (GEO)"), "ok"},
      {"geospatial refused", measure(nf("/U (in) /C 0.5"), "/Subtype /GEO"),
       "only rectilinear measurement scales are supported"},
      {"not a dictionary", "[1 2 3]", "invalid measure dictionary"},
      {"no X", "<< /D " + nf("/U (in) /C 1") + " /A " + nf("/U (in^2) /C 1") + " >>",
       "measurement scale lacks a number format"},
      {"X not an array", measure("<< /U (in) /C 1 >>"), "invalid measurement number format"},
      {"compound units", measure("[<< /U (ft) /C 1 >> << /U (in) /C 12 >>]"),
       "compound measurement units are not supported yet"},
      {"empty format array", measure("[]"), "compound measurement units are not supported yet"},
      {"element no dictionary", measure("[5]"), "invalid number format dictionary"},
      {"fractional F /T", measure(nf("/U (in) /C 1 /F /T")), "fractional measurement formats are not supported yet"},
      {"fractional F /F", measure(nf("/U (in) /C 1 /F /F")), "fractional measurement formats are not supported yet"},
      {"D 5 refused", measure(nf("/U (in) /C 1 /D 5")), "unsupported measurement precision"},
      {"no factor", measure(nf("/U (in)")), "missing conversion factor"},
      {"factor as a name", measure(nf("/U (in) /C /One")), "missing conversion factor"},
      {"no U fails the label check",
       "<< /X " + nf("/C 1") + " /D " + nf("/C 1") + " /A " + nf("/U (in^2) /C 1") + " >>",
       "unit labels must be 1 to 24 printable characters"},
      {"Y without CYX", measure(nf("/U (in) /C 1"), "/Y " + nf("/U (in) /C 1")),
       "Y scale requires CYX for lengths and areas"},
      {"D unit differs",
       "<< /X " + nf("/U (in) /C 1") + " /D " + nf("/U (ft) /C 1") + " /A " + nf("/U (in^2) /C 1") + " >>",
       "different coordinate and distance units are not supported yet"},
      {"zero factor", measure(nf("/U (in) /C 0")), "scale factors must be finite and between 1e-12 and 1e12"},
  };
  for (const Case& c : cases) {
    // All rows share one assertion, so the row's name has to be added to the failure output.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(describe(read_text(c.text)), c.want);
  }
}

TEST(MeasureDictionary, ReadsPrecisionFromFAndD) {
  struct Case {
    std::string name;
    std::string distance_format;
    std::uint8_t want;
  };
  // D is a denominator and the precision is its power of ten: 1000 gives 3, 1000000 gives 6 and 1
  // gives 0. F /R means whole numbers and overrides D. An absent or non-integral D falls back to 2
  // instead of failing, unlike the integer 5 in the table above.
  const Case cases[] = {
      {"F /R wins over D 100", "/U (in) /C 1 /F /R /D 100", 0},
      {"D 1000", "/U (in) /C 1 /D 1000", 3},
      {"D 100.0 real", "/U (in) /C 1 /D 100.0", 2},
      {"D 1000000 with F /D", "/U (in) /C 1 /D 1000000 /F /D", 6},
      {"non-integral D gives 2", "/U (in) /C 1 /D 100.5", 2},
      {"no D gives 2", "/U (in) /C 1", 2},
      {"D 1 gives 0", "/U (in) /C 1 /D 1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // X and A carry neither F nor D here, so a precision of 0, 3 or 6 can only have come from the
    // distance format.
    const auto scale = read_text("<< /X " + nf("/U (in) /C 1") + " /D " + nf(c.distance_format) + " /A " +
                                 nf("/U (in^2) /C 1") + " >>");
    ASSERT_TRUE(scale.has_value()) << scale.error().describe();
    EXPECT_EQ(scale->precision, c.want);
  }
}

TEST(MeasureDictionary, YFactorIsScaledByCyxAndRatioIsRead) {
  // The Y factor is multiplied by CYX, 0.5 * 2 = 1.0, and the Y unit may differ from that of X.
  // These values are exact in binary, so plain equality works, and the distinct 3 and 4 would
  // reveal swapped factors.
  const auto good = read_text("<< /X " + nf("/U (m) /C 0.25") + " /Y " + nf("/U (x) /C 0.5") + " /CYX 2 /D " +
                              nf("/U (m) /C 3") + " /A " + nf("/U (sq m) /C 4") + " /R (1:100) >>");
  ASSERT_TRUE(good.has_value()) << good.error().describe();
  EXPECT_EQ(good->x, 0.25);
  EXPECT_EQ(good->y, 1.0);
  EXPECT_EQ(good->distance_factor, 3);
  EXPECT_EQ(good->area_factor, 4);
  EXPECT_EQ(good->area_unit, "sq m");
  EXPECT_EQ(good->ratio, "1:100");
  // A ratio that is not a string is read as empty; it does not make the dictionary invalid.
  const auto no_ratio = read_text(measure(nf("/U (in) /C 1"), "/R 5"));
  ASSERT_TRUE(no_ratio.has_value());
  EXPECT_EQ(no_ratio->ratio, "");
}

TEST(MeasureDictionary, ReferencesAreFollowedForTheFormatsOnly) {
  // The texts become objects 4 upward. X of object 4 refers to a whole format array in object 5,
  // while D is a direct array whose element refers to object 6, so both levels of reference are
  // covered.
  const cos::CosDocument document = document_with_pages(
      {"/MediaBox [0 0 612 792]"},
      {"<< /X 5 0 R /D [6 0 R] /A [<< /U (in^2) /C 1 >>] >>", "[<< /U (in) /C 2 >>]", "<< /U (in) /C 1 >>",
       "<< /X [<< /U (in) /C 7 0 R >>] /D [<< /U (in) /C 1 >>] /A [<< /U (in^2) /C 1 >>] >>", "3"});
  const auto scale = read_measure_dictionary(document, cos::CosObject(cos::ObjectId{4, 0}));
  ASSERT_TRUE(scale.has_value()) << scale.error().describe();
  EXPECT_EQ(scale->x, 2);
  const auto referenced_factor = read_measure_dictionary(document, cos::CosObject(cos::ObjectId{7, 0}));
  ASSERT_FALSE(referenced_factor.has_value());
  EXPECT_EQ(referenced_factor.error().describe(), "missing conversion factor");
}

TEST(MeasureScaleValidation, ChecksLabelsRatioAndPrecision) {
  MeasureScale base = *MeasureScale::uniform("in", 1.0 / 72, 2);
  struct Case {
    std::string name;
    MeasureScale scale;
    std::string want;
  };
  // Each call changes a fresh copy of base, so a row differs from a valid scale only by its own
  // change and its message can be tied to that.
  auto with = [&](auto change) {
    MeasureScale s = base;
    change(s);
    return s;
  };
  std::string letters24;
  // Each letter takes two bytes in UTF-8, so the 24 letters fill 48 bytes. The label limit must
  // therefore count characters; a byte count would refuse this label.
  for (int i = 0; i < 24; ++i) letters24 += "\xc3\xa9";  // é
  // The ratio, unlike the labels, is limited in bytes. The bytes c2 85 decode to U+0085, a control
  // character outside ASCII, so checking for codes below 32 is not enough. NaN compares false with
  // both bounds, so a test for "too small or too large" alone would let it pass.
  const Case cases[] = {
      {"base", base, "ok"},
      {"24 non-ASCII letters", with([&](MeasureScale& s) { s.unit = letters24; }), "ok"},
      {"25 characters", with([&](MeasureScale& s) { s.unit = letters24 + "x"; }),
       "unit labels must be 1 to 24 printable characters"},
      {"blank label", with([](MeasureScale& s) { s.area_unit = "   "; }),
       "unit labels must be 1 to 24 printable characters"},
      {"label ending in a tab", with([](MeasureScale& s) { s.unit = "in\t"; }),
       "unit labels must be 1 to 24 printable characters"},
      {"C1 control", with([](MeasureScale& s) { s.unit = "i\xc2\x85n"; }),
       "unit labels must be 1 to 24 printable characters"},
      {"ratio 256 bytes", with([](MeasureScale& s) { s.ratio = std::string(256, 'r'); }), "ok"},
      {"ratio 257 bytes", with([](MeasureScale& s) { s.ratio = std::string(257, 'r'); }), "invalid scale ratio"},
      {"empty ratio", with([](MeasureScale& s) { s.ratio.clear(); }), "ok"},
      {"precision 7", with([](MeasureScale& s) { s.precision = 7; }),
       "precision must be between 0 and 6 decimal places"},
      {"factor 1e12", with([](MeasureScale& s) { s.area_factor = 1e12; }), "ok"},
      {"factor above 1e12", with([](MeasureScale& s) { s.area_factor = 1.0000001e12; }),
       "scale factors must be finite and between 1e-12 and 1e12"},
      {"NaN factor", with([](MeasureScale& s) { s.y = std::nan(""); }),
       "scale factors must be finite and between 1e-12 and 1e12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto valid = c.scale.validate();
    EXPECT_EQ(valid ? "ok" : valid.error().describe(), c.want);
  }
}

TEST(MeasureScaleWriting, RoundTripsAndWritesFormatsInOrder) {
  MeasureScale anisotropic = *MeasureScale::uniform("ft", 0.5, 3);
  // uniform gives both axes 0.5; changing y alone is what makes the writer add Y and CYX.
  anisotropic.y = 0.75;
  for (const MeasureScale& scale :
       {*MeasureScale::uniform("in", 1.0 / 72, 2), anisotropic, *MeasureScale::uniform("mm", 0.5, 0)}) {
    SCOPED_TRACE(scale.unit);
    const auto written = write_measure_dictionary(scale);
    ASSERT_TRUE(written.has_value());
    const cos::CosDictionary& dict = *written->as_dictionary();
    EXPECT_EQ(dict.contains("Y"), scale.y != scale.x);
    EXPECT_EQ(dict.contains("CYX"), scale.y != scale.x);
    // An empty document is enough, because the written dictionary is passed directly and not
    // looked up by object number.
    const cos::CosDocument document = cos::CosDocument::create();
    const auto read = read_measure_dictionary(document, *written);
    ASSERT_TRUE(read.has_value()) << read.error().describe();
    // Equality is exact, so for the anisotropic scale the written Y times CYX must give back
    // precisely 0.75.
    EXPECT_EQ(*read, scale);
  }
  std::vector<std::string> keys;
  // The object is kept in a variable because the loop walks entries that belong to it; looping
  // over a temporary would leave them dangling.
  const cos::CosObject written = *write_measure_dictionary(anisotropic);
  for (const auto& entry : written.as_dictionary()->entries()) keys.push_back(entry.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Type", "Subtype", "R", "X", "Y", "CYX", "D", "A"}));
}

TEST(MeasureScaleWriting, NumberFormatCarriesThePrecision) {
  const auto keys_of = [](const cos::CosObject& array) {
    std::vector<std::string> keys;
    for (const auto& entry : array.as_array()->front().as_dictionary()->entries()) keys.push_back(entry.key);
    return keys;
  };
  // Precision 3 is written as F /D with the denominator 10^3 = 1000. Precision 0 is written as F
  // /R without a D, the form the reader turns back into 0.
  const cos::CosObject three = write_number_format(3, "in", 2.5);
  EXPECT_EQ(keys_of(three), (std::vector<std::string>{"Type", "U", "C", "F", "D", "FD", "SS"}));
  const cos::CosDictionary& d = *three.as_array()->front().as_dictionary();
  EXPECT_EQ(d.get_name("F"), "D");
  EXPECT_EQ(d.get_integer("D"), 1000);
  const cos::CosObject zero = write_number_format(0, "in", 2.5);
  EXPECT_EQ(keys_of(zero), (std::vector<std::string>{"Type", "U", "C", "F", "FD", "SS"}));
  EXPECT_EQ(zero.as_array()->front().as_dictionary()->get_name("F"), "R");
}

TEST(MeasureScaleBuilding, UniformAndCalibrated) {
  const auto mm = MeasureScale::uniform("mm", 0.5, 1);
  ASSERT_TRUE(mm.has_value());
  EXPECT_EQ(mm->area_unit, "mm^2");
  EXPECT_EQ(mm->ratio, "1 pt = 0.5 mm");
  // The ratio text shows the factor in full digits, not rounded to the precision of 2, and a whole
  // factor gets no decimal point.
  EXPECT_EQ(MeasureScale::uniform("in", 1.0 / 72, 2)->ratio, "1 pt = 0.013888888888888888 in");
  EXPECT_EQ(MeasureScale::uniform("in", 2, 2)->ratio, "1 pt = 2 in");

  // The points are 50 apart, since 30, 40 and 50 form a right triangle, so the factor is 10 / 50 =
  // 0.2. y has to equal x exactly, because any difference would make the writer add Y and CYX.
  const auto calibrated = calibrate_scale({0, 0}, {30, 40}, 10, "ft", 1);
  ASSERT_TRUE(calibrated.has_value());
  EXPECT_DOUBLE_EQ(calibrated->x, 0.2);
  EXPECT_EQ(calibrated->y, calibrated->x);
  struct Case {
    std::string name;
    Point a, b;
    double distance;
    std::string want;
  };
  // Points 1e-7 apart would give a factor of 1e7, well within range, so the distinctness check
  // needs its own threshold. The small factor is 1e-7 / 1e6 = 1e-13, just below the lower bound of
  // 1e-12.
  const Case cases[] = {
      {"zero distance", {0, 0}, {1, 0}, 0, "calibration distance must be finite and positive"},
      {"negative distance", {0, 0}, {1, 0}, -1, "calibration distance must be finite and positive"},
      {"infinite distance", {0, 0}, {1, 0}, INFINITY, "calibration distance must be finite and positive"},
      {"equal points", {3, 3}, {3, 3}, 1, "calibration needs two distinct points"},
      {"points 1e-7 apart", {3, 3}, {3, 3 + 1e-7}, 1, "calibration needs two distinct points"},
      {"factor too small", {0, 0}, {1e6, 0}, 1e-7, "scale factors must be finite and between 1e-12 and 1e12"},
      {"coordinate beyond 1e9", {0, 0}, {2e9, 0}, 1, std::string(kGeometryMessage)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = calibrate_scale(c.a, c.b, c.distance, "in", 2);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().describe(), c.want);
  }
}

}  // namespace
}  // namespace quirelet::measure
