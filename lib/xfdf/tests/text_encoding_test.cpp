// The text encoders of every form-data writer, and the file kinds of extensions.
#include "quirelet/xfdf/text_encoding.hpp"

#include <gtest/gtest.h>

#include "quirelet/xfdf/records.hpp"

namespace quirelet::xfdf {
namespace {

// A carriage return becomes a character reference because an XML parser would turn a raw one into
// a newline. Tab, newline, 0x7F and non-ASCII text pass unchanged. The case with a zero byte gives
// its length, 3, since a plain literal would end at "a".
TEST(XmlEscape, TurnsMarkupIntoEntitiesAndDropsControlCharacters) {
  const struct {
    std::string_view in, out;
  } cases[] = {
      {"a<b", "a&lt;b"},   {"x & y", "x &amp; y"}, {"\"", "&quot;"},
      {"l'eau", "l'eau"},  {"a\vb", "ab"},         {std::string_view("a\0b", 3), "ab"},
      {"a\rb", "a&#13;b"}, {"t\tl\n", "t\tl\n"},   {"1 > 0", "1 &gt; 0"},
      {"\x7f", "\x7f"},    {"é€", "é€"},           {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(xml_escape(c.in), c.out) << c.in;
}

// Rounding comes before trimming: -0.00004 rounds to zero at four decimals and must lose its sign
// as well. Zeros before the decimal point stay, so 100 is not cut to 1.
TEST(FormatXfdfNumber, FourDecimalsWithoutTrailingZeros) {
  const struct {
    double in;
    std::string_view out;
  } cases[] = {{0, "0"},        {1.23456, "1.2346"}, {-2.5, "-2.5"}, {72, "72"},
               {-0.00004, "0"}, {12.5, "12.5"},      {100, "100"},   {-0.00001, "0"}};
  for (const auto& c : cases) EXPECT_EQ(format_xfdf_number(c.in), c.out) << c.in;
}

// A lone carriage return triggers quoting just in csv_quote_with_cr. Quotes inside a quoted cell
// are doubled, and an empty cell stays bare in both functions.
TEST(CsvQuote, QuotesOnlyForItsTriggers) {
  EXPECT_EQ(csv_quote("plain"), "plain");
  EXPECT_EQ(csv_quote("1,5"), "\"1,5\"");
  EXPECT_EQ(csv_quote("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(csv_quote("a\nb"), "\"a\nb\"");
  EXPECT_EQ(csv_quote("a\rb"), "a\rb");
  EXPECT_EQ(csv_quote_with_cr("a\rb"), "\"a\rb\"");
  EXPECT_EQ(csv_quote(""), "");
  EXPECT_EQ(csv_quote_with_cr(""), "");
}

// The extension comes without its dot. Tab, tsv and txt share one format, and an unknown or empty
// extension gives no format, not a default.
TEST(FormatFromExtension, KnowsTheFiveKindsInAnyCase) {
  EXPECT_EQ(form_data_format_from_extension("XFDF"), FormDataFormat::Xfdf);
  EXPECT_EQ(form_data_format_from_extension("fdf"), FormDataFormat::Fdf);
  EXPECT_EQ(form_data_format_from_extension("Xml"), FormDataFormat::Xml);
  EXPECT_EQ(form_data_format_from_extension("csv"), FormDataFormat::Csv);
  EXPECT_EQ(form_data_format_from_extension("TSV"), FormDataFormat::Text);
  EXPECT_EQ(form_data_format_from_extension("tab"), FormDataFormat::Text);
  EXPECT_EQ(form_data_format_from_extension("txt"), FormDataFormat::Text);
  EXPECT_EQ(form_data_format_from_extension("pdf"), std::nullopt);
  EXPECT_EQ(form_data_format_from_extension(""), std::nullopt);
}

// The text is compared in full, so rewording a message means changing it here too. The detail
// given to unreadable follows the colon.
TEST(FormDataError, MessagesAsUsersSeeThem) {
  EXPECT_EQ(FormDataError::not_form_data().message(), "this file isn't XFDF, FDF, XML or text form data");
  EXPECT_EQ(FormDataError::unreadable("bad").message(), "the file can't be read: bad");
  EXPECT_EQ(FormDataError::nothing_matches().message(), "nothing in the file matches this document");
}

}  // namespace
}  // namespace quirelet::xfdf
