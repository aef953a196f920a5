/*
 * Checks the conversion between ISO dates and the text a date picture describes, in both
 * directions, and the lookup of that picture in a PDF field's format script.
 */
#include "quirelet/xfa/date_picture.hpp"

#include <gtest/gtest.h>

#include "xfa_fixture.hpp"

namespace quirelet::xfa {
namespace {

// Text that is not a plain year-month-day date is returned unchanged. Digits are only rearranged,
// not checked, so month 13 goes through. Picture parts that are not understood, such as "mmm" or
// "THH", are copied as they are.
TEST(FormatDateByPicture, ShowsIsoDatesThroughThePicture) {
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"2024-03-05", "mm/dd/yyyy", "03/05/2024"},
      {"2024-03-05", "d.m.yy", "5.3.24"},
      {"2024-03-05", "YYYY-MM-DD", "2024-03-05"},
      {"2024-03-05", "mmm d, yyyy", "mmm 5, 2024"},
      {"2024-03-05", "", ""},
      {"2024-3-5", "mm/dd/yyyy", "03/05/2024"},
      {"987-1-2", "yyyy", "0987"},
      {"2024-13-45", "mm/dd", "13/45"},
      {"2024-03-05T10:00", "mm/dd", "2024-03-05T10:00"},
      {"05.03.2024", "mm/dd", "05.03.2024"},
      {"", "mm/dd", ""},
      {"2024-03-05", "yyyy-mm-ddTHH", "2024-03-05THH"},
  };
  for (const auto& [text, picture, expected] : cases)
    EXPECT_EQ(format_date_by_picture(text, picture), expected) << text << " " << picture;
}

// Parsing is stricter: the whole text must fit, a year is required and month 13 fails. Days are
// not checked against the month, so 2/30 passes. Two-digit years go to either century: 24 gives
// 2024, 75 gives 1975.
TEST(ParseDateByPicture, ReadsDatesBackToIso) {
  const std::vector<std::tuple<std::string, std::string, std::optional<std::string>>> cases = {
      {"03/05/2024", "mm/dd/yyyy", "2024-03-05"},
      {"3/5/24", "m/d/yy", "2024-03-05"},
      {"3/5/75", "m/d/yy", "1975-03-05"},
      {"12/31/2024", "m/d/yyyy", "2024-12-31"},
      {"2/30/2024", "m/d/yyyy", "2024-02-30"},
      {"13/01/2024", "mm/dd/yyyy", std::nullopt},
      {"03/05/2024x", "mm/dd/yyyy", std::nullopt},
      {"03-05-2024", "mm/dd/yyyy", std::nullopt},
      {"3/5", "m/d", std::nullopt},
      {"2024-03-05T10", "yyyy-mm-ddTHH", std::nullopt},
      {"2024-03-05THH", "yyyy-mm-ddTHH", "2024-03-05"},
      {"x", "", std::nullopt},
  };
  for (const auto& [text, picture, expected] : cases)
    EXPECT_EQ(parse_date_by_picture(text, picture), expected) << text << " " << picture;
}

TEST(FieldDatePicture, FindsThePictureOfTheFormatAction) {
  // Only the double-quoted argument of AFDate_FormatEx is recognised; single quotes and
  // AFDate_Format give nothing.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"<< /AA << /F << /S /JavaScript /JS (AFDate_FormatEx\\(\"mm/dd/yyyy\"\\);) >> >> >>", "mm/dd/yyyy"},
      {"<< /AA << /F << /JS (AFDate_FormatEx\\('mm/dd'\\)) >> >> >>", std::nullopt},
      {"<< /AA << /F << /JS (AFDate_Format\\(2\\)) >> >> >>", std::nullopt},
      {"<< /T (a) >>", std::nullopt},
  };
  for (const auto& [field, expected] : cases) {
    quirelet::testing::PdfBuilder b;
    // The references rely on the order of the add() calls: the catalog is object 1 and the page
    // tree object 2.
    b.add("<< /Type /Catalog /Pages 2 0 R >>");
    b.add("<< /Type /Pages /Kids [] /Count 0 >>");
    const int number = b.add(field);
    const auto document = testing::load(b.build("/Root 1 0 R"));
    EXPECT_EQ(field_date_picture(document, static_cast<std::uint32_t>(number)), expected) << field;
  }
}

}  // namespace
}  // namespace quirelet::xfa
