// Field values with characters WinAnsi cannot write: drawn in fallback fonts from the compiled-in
// faces, read back by our own text extraction and by pdftotext, and values WinAnsi writes stay
// written as they always were.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../src/widget_appearance.hpp"
#include "form_fixture.hpp"
#include "page_images.hpp"
#include "page_ink.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/forms/display_appearances.hpp"
#include "quirelet/forms/fill.hpp"
#include "quirelet/render/page_text_queries.hpp"
#include "quirelet/render/render_document.hpp"

namespace quirelet::forms {
namespace {

// The text of the first page as our renderer extracts it, appearances of widgets included.
std::string our_text(const std::vector<std::uint8_t>& file) {
  auto document = render::RenderDocument::open(base::SharedBytes(file), {});
  render::RenderRequest request;
  request.page = 0;
  request.text = true;
  const render::RenderResult result = document.run_job(request);
  EXPECT_FALSE(result.error.has_value()) << *result.error;
  return result.text ? render::selected_text(*result.text, 0, result.text->size()) : std::string();
}

std::string pdftotext(const std::vector<std::uint8_t>& file) {
  const auto path = std::filesystem::temp_directory_path() / ("forms-fallback-" + std::to_string(::getpid()) + ".pdf");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::ssize(file));
  const auto run = testing::run_program({"/usr/bin/pdftotext", path.string(), "-"});
  std::filesystem::remove(path);
  return run.exit_code == 0 ? run.output : std::string();
}

std::string without_spaces(std::string text) {
  std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\f'; });
  return text;
}

std::string content_of(const cos::CosObject& stream) {
  const auto bytes = stream.as_stream()->decode(1 << 20);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// A form whose one field (its widget `field`) uses the form's Helvetica.
cos::CosDocument helvetica_form(const std::string& field) {
  return test::form_document(
      "/Fields [5 0 R] /DR << /Font << /Helv 6 0 R >> >>", "[5 0 R]",
      {field, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"});
}

// The appearance of the form's only field drawn with `value`.
cos::CosObject appearance(cos::CosDocument& doc, const std::string& value) {
  const auto fields = collect_fields(doc);
  EXPECT_EQ(fields.size(), 1u);
  if (fields.empty()) return cos::CosObject();
  return detail::build_text_appearance(doc, fields[0], fields[0].widgets.at(0), std::vector{value}, true);
}

const cos::CosDictionary& appearance_fonts(const cos::CosObject& stream) {
  return *stream.as_stream()->dict.get("Resources")->as_dictionary()->get("Font")->as_dictionary();
}

TEST(FallbackText, ValuesOutsideWinAnsiAreDrawnAndReadBack) {
  struct Case {
    std::string label;
    std::string extra;  // field entries beside the name and rectangle
    std::string value;
  };
  const Case cases[] = {
      {"Greek and IPA after Latin", "", "salad πʬ"},
      {"Cyrillic line", "", "Съешь же ещё этих мягких булок"},
      {"Japanese", "", "日本語のテキスト"},
      {"multi-line wrapping mixed runs", "/Ff 4096", "Привет мир, hello world, γειά σου κόσμε, こんにちは世界"},
      {"auto size", "/DA (/Helv 0 Tf 0 g)", "Широкая электрификация южных губерний даст мощный толчок"},
      {"right aligned", "/Q 2", "ёжик €5"},
      {"centred comb", "/Ff 16777216 /MaxLen 6 /Q 1", "Жук£ΩЯ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto doc = test::form_document("/Fields [5 0 R] /DA (/Helv 10 Tf 0 g)", "[5 0 R]",
                                   {test::text_field("f", "50 600 350 660", c.extra)});
    NoScriptRunner runner;
    ASSERT_TRUE(set_field_value_by_name(doc, "f", FieldValue::Text{c.value}, runner));
    EXPECT_EQ(test::value_of(doc, "f"), c.value);
    const auto saved = test::save_bytes(doc);

    const std::string ours = our_text(saved);
    EXPECT_EQ(without_spaces(ours), without_spaces(c.value)) << ours;
    if (std::filesystem::exists("/usr/bin/pdftotext")) {
      const std::string theirs = pdftotext(saved);
      EXPECT_EQ(without_spaces(theirs), without_spaces(c.value)) << theirs;
    }
    const auto image = annot::test::render_ours(saved);
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(test::has_ink(*image, 50, 600, 350, 660));
  }
}

// More distinct characters than one fallback font holds go on in a second font.
TEST(FallbackText, ManyDistinctCharactersSpreadOverFonts) {
  std::string value;
  for (char32_t c = 0x3041; c <= 0x3096; ++c) base::append_utf8(value, c);  // hiragana
  for (char32_t c = 0x30A1; c <= 0x30FA; ++c) base::append_utf8(value, c);  // katakana
  for (char32_t c = 0x410; c <= 0x44F; ++c) base::append_utf8(value, c);    // Cyrillic
  for (char32_t c = 0x3B1; c <= 0x3C9; ++c) base::append_utf8(value, c);    // Greek: 265 in all
  auto doc = test::form_document("/Fields [5 0 R] /DA (/Helv 6 Tf 0 g)", "[5 0 R]",
                                 {test::text_field("f", "20 100 590 700", "/Ff 4096")});
  NoScriptRunner runner;
  ASSERT_TRUE(set_field_value_by_name(doc, "f", FieldValue::Text{value}, runner));
  const auto saved = test::save_bytes(doc);
  EXPECT_EQ(without_spaces(our_text(saved)), value);
  const cos::CosObject stream = appearance(doc, value);
  EXPECT_NE(appearance_fonts(stream).get("QZFb2"), nullptr);
}

// A form that asks viewers to draw its values is shown through the same writer: the value, here
// "Жук 日本" as a UTF-16 text string, is drawn in the display copy.
TEST(FallbackText, DisplayAppearancesDrawTheValue) {
  auto doc = test::form_document("/Fields [5 0 R] /DA (/Helv 0 Tf 0 g) /NeedAppearances true", "[5 0 R]",
                                 {test::text_field("f", "50 600 350 660", "/V <FEFF04160443043A002065E5672C>")});
  const auto shown = with_display_appearances(doc);
  ASSERT_TRUE(shown.has_value());
  const std::string text = our_text(test::save_bytes(*shown));
  EXPECT_EQ(without_spaces(text), without_spaces("Жук 日本")) << text;
}

// A value of two scripts keeps its order and layout: the fallback run follows the Latin run, is
// measured with its own glyphs' advances, and the field's font comes back for the next run.
TEST(FallbackText, MixedRunsSwitchFontsAndMeasureFallbackGlyphs) {
  auto doc = helvetica_form("<< /FT /Tx /T (f) /Rect [0 0 100 20] /Q 2 /DA (/Helv 10 Tf 0 g) >>");
  const cos::CosObject stream = appearance(doc,
                                           "a\xCF\x80"
                                           "b");  // a π b
  const std::string content = content_of(stream);
  const cos::CosDictionary& fonts = appearance_fonts(stream);
  ASSERT_NE(fonts.get("QZFb1"), nullptr);
  const cos::CosDictionary* fallback = fonts.get("QZFb1")->as_dictionary();
  EXPECT_EQ(fallback->get_name("Subtype"), "Type3");
  EXPECT_NE(fallback->get("ToUnicode"), nullptr);
  // π's width from the font's /Widths, the letters' from the standard table (556 each).
  const double pi = fallback->get("Widths")->as_array()->at(0).as_number().value_or(0) / 1000 * 10;
  const double right = 100 - 2 - (2 * 5.56 + pi);
  const std::size_t tm = content.find(" Tm (a) Tj /QZFb1 10 Tf (\x01) Tj /Helv 10 Tf (b) Tj\n");
  ASSERT_NE(tm, std::string::npos) << content;
  const std::size_t start = content.rfind("1 0 0 1 ", tm);
  const double x = std::stod(content.substr(start + 8));
  EXPECT_NEAR(x, right, 0.01) << content;
  // The form's resources are not touched: the fallback font lives in the appearance alone.
  const cos::CosDictionary* dr = doc.get_object(4)->dictionary_of()->get("DR")->as_dictionary();
  EXPECT_EQ(dr->get("Font")->as_dictionary()->get("QZFb1"), nullptr);
}

// The field's own Type0 font in a Unicode CMap writes the whole value in its codes, measured with
// East Asian widths, and needs no fallback font.
TEST(FallbackText, UnicodeType0FontWritesTheValueItself) {
  auto doc = test::form_document(
      "/Fields [5 0 R] /DR << /Font << /F0 6 0 R >> >>", "[5 0 R]",
      {"<< /FT /Tx /T (f) /Rect [0 0 100 20] /Q 2 /DA (/F0 10 Tf 0 g) >>",
       "<< /Type /Font /Subtype /Type0 /BaseFont /KozMinPr6N-Regular /Encoding /UniJIS-UCS2-H /DescendantFonts [] >>"});
  const cos::CosObject stream = appearance(doc, "\xE6\x97\xA5\xE6\x9C\xAC a");  // 日本 a
  const std::string content = content_of(stream);
  // Right aligned: 100 - 2 - 28.16, 2 x 10 for the wide characters, 2.6 and 5.56 for the space
  // and the letter.
  const std::string expected =
      "1 0 0 1 69.84 7.445 Tm (" + std::string("\x65\xE5\x67\x2C\x00\x20\x00\x61", 8) + ") Tj\n";
  EXPECT_NE(content.find("/F0 10 Tf\n0 g\n" + expected), std::string::npos) << content;
  EXPECT_EQ(appearance_fonts(stream).entries().size(), 1u);
  EXPECT_EQ(*appearance_fonts(stream).get("F0"), cos::CosObject(cos::ObjectId{6, 0}));
}

// Characters WinAnsi writes, Windows-1252's own among them, take the path they always took: one
// literal in the field's font, no fallback font and nothing added to the document.
TEST(FallbackText, WinAnsiValuesAreWrittenAsBefore) {
  auto doc = helvetica_form("<< /FT /Tx /T (f) /Rect [0 0 100 20] /DA (/Helv 0 Tf 0 g) >>");
  const std::uint32_t next = doc.next_number();
  const cos::CosObject stream = appearance(doc,
                                           "Caf\xC3\xA9 \xE2\x80\x94 \xE2\x82\xAC"
                                           "5");  // Café — €5
  EXPECT_EQ(content_of(stream),
            "/Tx BMC\nq\n0 0 100 20 re W n\nBT\n/Helv 12 Tf\n0 g\n1 0 0 1 2 6.934 Tm (Caf\xE9 \x97 \x80"
            "5) Tj\nET\nQ\nEMC\n");
  EXPECT_EQ(appearance_fonts(stream).entries().size(), 1u);
  EXPECT_EQ(doc.next_number(), next);
}

}  // namespace
}  // namespace quirelet::forms
