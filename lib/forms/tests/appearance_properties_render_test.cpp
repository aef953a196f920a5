// Field appearances for a table of looks (fonts, sizes, alignment, comb, multiline, borders,
// colours, rotation, check marks), each saved alone and drawn by our rasteriser, pdftoppm and
// mutool draw at 72 dpi: the renderers agree over the field, and text values stay extractable.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "../src/widget_appearance.hpp"
#include "form_fixture.hpp"
#include "page_ink.hpp"
#include "quirelet/forms/field_authoring.hpp"
#include "quirelet/forms/field_properties.hpp"
#include "quirelet/forms/fill.hpp"
#include "quirelet/testing/qpdf.hpp"

namespace quirelet::forms {
namespace {

// The PDF standard counts field flag bits from 1, so each shift is one less than the bit position:
// password is bit 14 and comb is bit 25.
constexpr std::uint32_t kPassword = 1u << 13;
constexpr std::uint32_t kComb = 1u << 24;

// The objects refer to each other by number, and the numbers follow the order of the add calls:
// catalog 1, page tree 2, page 3. Adding an object in between would break the references and
// /Root. The page height of 792 is also written into device_box, so the two must change together.
cos::CosDocument blank_page() {
  testing::PdfBuilder builder;
  builder.add("<< /Type /Catalog /Pages 2 0 R >>");
  builder.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  return test::load_bytes(builder.build("/Root 1 0 R"));
}

// The parameters come in a different order from the members of FieldAppearance: font and text
// colour are last here so that most cases can leave them at Helvetica and black. An empty border
// or fill means that part is not painted.
FieldAppearance look(std::optional<RgbColour> border, std::optional<RgbColour> fill, double width, BorderStyle style,
                     FieldFont font = FieldFont::Helvetica, RgbColour text = {0, 0, 0}) {
  return FieldAppearance{border, fill, width, text, font, style};
}

// One row of the table, which becomes one field in a document of its own. The change function
// edits default properties, so a case names only what differs from them. An empty value leaves the
// field as it was added, as for the push button.
struct LookCase {
  std::string label;
  NewFieldKind kind;
  std::array<double, 4> rect;
  std::function<void(FieldProperties&)> change;
  std::optional<FieldValue> value;
  // Text pdftotext finds on the page; empty when the value is not meant to be read back.
  std::string text;
};

std::vector<LookCase> look_cases() {
  // Rectangles are left, bottom, right, top in points with y pointing up: this one is 300 wide and
  // 24 high. The cases turned by 90 and 270 use a box 24 wide and 300 high instead, so that the
  // turned text runs along the long side.
  const std::array<double, 4> line{100, 600, 400, 624};
  const std::array<double, 4> box{100, 600, 120, 620};
  const std::array<double, 4> area{100, 500, 400, 620};
  return {
      {"Helvetica 12 left", NewFieldKind::Text{}, line, [](FieldProperties& p) { p.font_size = 12; },
       FieldValue::Text{"Left aligned"}, "Left aligned"},
      {"Times 14 centred", NewFieldKind::Text{}, line,
       [](FieldProperties& p) {
         p.font_size = 14;
         p.align = FieldAlignment::Center;
         p.appearance = look(RgbColour{0, 0, 0}, std::nullopt, 1, BorderStyle::Solid, FieldFont::Times);
       },
       FieldValue::Text{"Centred Times"}, "Centred Times"},
      {"Courier 10 right, blue", NewFieldKind::Text{}, line,
       [](FieldProperties& p) {
         p.font_size = 10;
         p.align = FieldAlignment::Right;
         p.appearance = look(RgbColour{0, 0, 0}, std::nullopt, 1, BorderStyle::Solid, FieldFont::Courier, {0, 0, 1});
       },
       FieldValue::Text{"Right Courier"}, "Right Courier"},
      {"auto size, long value", NewFieldKind::Text{}, line, [](FieldProperties& p) { p.font_size = 0; },
       FieldValue::Text{"An automatic size keeps a rather long value inside its box"}, "An automatic size"},
      {"comb of eight", NewFieldKind::Text{}, line,
       [](FieldProperties& p) {
         // A comb needs a maximum length, because that number sets how many cells the box is cut
         // into: 300 points over 8 cells gives 37.5 points each. The value has six characters, so
         // two cells stay empty.
         p.max_length = 8;
         p.flags.push_back({kComb, true});
         p.font_size = 12;
       },
       FieldValue::Text{"A1B2C3"}, ""},
      {"password", NewFieldKind::Text{}, line, [](FieldProperties& p) { p.flags.push_back({kPassword, true}); },
       FieldValue::Text{"secret"}, ""},
      {"multiline auto size", NewFieldKind::Text{true}, area, [](FieldProperties& p) { p.font_size = 0; },
       FieldValue::Text{"Several words that wrap onto more than one line of the box when they are drawn"},
       "Several words"},
      {"multiline 9 points", NewFieldKind::Text{true}, area, [](FieldProperties& p) { p.font_size = 9; },
       FieldValue::Text{"First line\nSecond line"}, "Second line"},
      {"dashed red on yellow, 2 wide", NewFieldKind::Text{}, line,
       [](FieldProperties& p) { p.appearance = look(RgbColour{1, 0, 0}, RgbColour{1, 1, 0}, 2, BorderStyle::Dashed); },
       FieldValue::Text{"Dashed"}, "Dashed"},
      {"beveled grey", NewFieldKind::Text{}, line,
       [](FieldProperties& p) {
         p.appearance = look(RgbColour{0, 0, 0}, RgbColour{0.8, 0.8, 0.8}, 2, BorderStyle::Beveled);
       },
       FieldValue::Text{"Beveled"}, "Beveled"},
      {"inset", NewFieldKind::Text{}, line,
       [](FieldProperties& p) { p.appearance = look(RgbColour{0, 0, 1}, std::nullopt, 2, BorderStyle::Inset); },
       FieldValue::Text{"Inset"}, "Inset"},
      {"underline", NewFieldKind::Text{}, line,
       [](FieldProperties& p) { p.appearance = look(RgbColour{0, 0.5, 0}, std::nullopt, 1, BorderStyle::Underline); },
       FieldValue::Text{"Underlined"}, "Underlined"},
      {"no border, thick 12", NewFieldKind::Text{}, line,
       [](FieldProperties& p) { p.appearance = look(std::nullopt, RgbColour{0.6, 0.9, 1}, 12, BorderStyle::Solid); },
       FieldValue::Text{"Fill only"}, "Fill only"},
      {"turned 90",
       NewFieldKind::Text{},
       {100, 400, 124, 700},
       [](FieldProperties& p) { p.rotation = 90; },
       FieldValue::Text{"Upwards"},
       "Upwards"},
      {"turned 180", NewFieldKind::Text{}, line, [](FieldProperties& p) { p.rotation = 180; },
       FieldValue::Text{"Upside"}, "Upside"},
      {"turned 270",
       NewFieldKind::Text{},
       {100, 400, 124, 700},
       [](FieldProperties& p) { p.rotation = 270; },
       FieldValue::Text{"Downwards"},
       "Downwards"},
      {"check mark", NewFieldKind::CheckBox{}, box, [](FieldProperties& p) { p.check_style = CheckStyle::Check; },
       FieldValue::Check{true}, ""},
      {"circle mark", NewFieldKind::CheckBox{}, box, [](FieldProperties& p) { p.check_style = CheckStyle::Circle; },
       FieldValue::Check{true}, ""},
      {"cross mark", NewFieldKind::CheckBox{}, box, [](FieldProperties& p) { p.check_style = CheckStyle::Cross; },
       FieldValue::Check{true}, ""},
      {"diamond mark", NewFieldKind::CheckBox{}, box, [](FieldProperties& p) { p.check_style = CheckStyle::Diamond; },
       FieldValue::Check{true}, ""},
      {"square mark", NewFieldKind::CheckBox{}, box, [](FieldProperties& p) { p.check_style = CheckStyle::Square; },
       FieldValue::Check{true}, ""},
      {"star mark, red on grey", NewFieldKind::CheckBox{}, box,
       [](FieldProperties& p) {
         p.check_style = CheckStyle::Star;
         // The font is spelled out only because the text colour comes after it in the parameter
         // list; it is the same as the default.
         p.appearance =
             look(RgbColour{1, 0, 0}, RgbColour{0.9, 0.9, 0.9}, 1, BorderStyle::Solid, FieldFont::Helvetica, {1, 0, 0});
       },
       FieldValue::Check{true}, ""},
      {"check box turned 90",
       NewFieldKind::CheckBox{},
       {100, 600, 130, 620},
       [](FieldProperties& p) { p.rotation = 90; },
       FieldValue::Check{true},
       ""},
      {"radio star", NewFieldKind::Radio{"Yes", "answer"}, box,
       [](FieldProperties& p) { p.check_style = CheckStyle::Star; }, FieldValue::Radio{"Yes"}, ""},
      {"radio circle, beveled", NewFieldKind::Radio{"Yes", "answer"}, box,
       [](FieldProperties& p) { p.appearance = look(RgbColour{0, 0, 0}, RgbColour{1, 1, 1}, 1, BorderStyle::Beveled); },
       FieldValue::Radio{"Yes"}, ""},
      {"combo, Times on green", NewFieldKind::Dropdown{{"Apple", "Banana"}, false}, line,
       [](FieldProperties& p) {
         p.appearance = look(RgbColour{0, 0, 0}, RgbColour{0.8, 1, 0.8}, 1, BorderStyle::Solid, FieldFont::Times);
         p.font_size = 12;
       },
       FieldValue::Text{"Banana"}, "Banana"},
      {"list, selection shown", NewFieldKind::ListBox{{"Red", "Blue", "Green"}, false}, area,
       [](FieldProperties& p) { p.font_size = 14; }, FieldValue::Choice{{"Blue"}}, "Green"},
      {"push button, dashed caption",
       NewFieldKind::Button{"Send form"},
       {100, 600, 250, 630},
       [](FieldProperties& p) {
         // There is no value to set here. The text looked for on the page is the caption given
         // with the field kind, so this case covers text that does not come from a field value.
         p.appearance = look(RgbColour{0, 0, 1}, RgbColour{0.9, 0.9, 1}, 2, BorderStyle::Dashed);
       },
       std::nullopt,
       "Send form"},
  };
}

// The device box of a field on a 792-point page drawn at 72 dpi, with two pixels around it.
std::array<std::uint32_t, 4> device_box(const std::array<double, 4>& rect) {
  // Converting a negative double to an unsigned integer is undefined, so a box within two points
  // of the left or top edge is first raised to 0. Fractions are cut off by the cast.
  const auto clamp = [](double v) { return static_cast<std::uint32_t>(std::max(0.0, v)); };
  // Page y points up and pixel y points down, so the top edge of the rectangle gives the first
  // row. For {100, 600, 400, 624} the result is {98, 166, 402, 194}: 792 - 624 - 2 = 166 and 792 -
  // 600 + 2 = 194.
  return {clamp(rect[0] - 2), clamp(792 - rect[3] - 2), clamp(rect[2] + 2), clamp(792 - rect[1] + 2)};
}

std::string extracted_text(const std::vector<std::uint8_t>& saved) {
  // The process id keeps test processes that run at the same time from writing to one another's
  // file. Within a process the same name is used again for each case, which works because the file
  // is removed after each run.
  const auto path = std::filesystem::temp_directory_path() / ("looks-" + std::to_string(::getpid()) + ".pdf");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // pdftotext opens the file. A named stream would have to be closed first.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(saved.data()), static_cast<std::streamsize>(saved.size()));
  const auto text = testing::run_program({"/usr/bin/pdftotext", path.string(), "-"});
  std::filesystem::remove(path);
  return text.output;
}

// Each case goes through the same steps: add the field, edit its properties, set its value, save,
// then check the saved bytes. The ASSERT lines leave the whole test, so the first case that cannot
// be built also stops the later ones, while a failed EXPECT lets them run.
TEST(FieldLooksRender, EveryLookAgreesAcrossRenderers) {
  // Without pdftotext the extraction checks are skipped and the drawing checks still run.
  const bool extract = std::filesystem::exists("/usr/bin/pdftotext");
  for (const LookCase& c : look_cases()) {
    SCOPED_TRACE(c.label);
    cos::CosDocument doc = blank_page();
    const auto added = add_field(doc, 0, c.rect, c.kind, "field");
    ASSERT_TRUE(added) << added.error().describe();
    FieldProperties props;
    c.change(props);
    const auto edited = edit_field_properties(doc, *added, props);
    ASSERT_TRUE(edited) << edited.error().describe();
    NoScriptRunner runner;
    // The value is set after the properties and through the field that edit_field_properties
    // returned, not the one from add_field.
    if (c.value) {
      ASSERT_TRUE(set_field_value_by_name(doc, *edited, *c.value, runner));
    }
    const auto saved = test::save_bytes(doc);

    if (testing::qpdf_available()) {
      const auto check = testing::run_qpdf("--check", saved, testing::QpdfOutput::None);
      EXPECT_EQ(check.exit_code, 0) << check.messages;
    }
    // Our own rendering must succeed, unlike those of the other tools, since it is the image each
    // of them is compared with.
    const auto ours = annot::test::render_ours(saved);
    ASSERT_TRUE(ours.has_value());
    EXPECT_TRUE(test::has_ink(*ours, c.rect[0], c.rect[1], c.rect[2], c.rect[3], 200));
    // The agreement is measured in pixels counted from the top left, while has_ink takes the
    // rectangle in page points, so only the former needs the converted box.
    const auto [x0, y0, x1, y1] = device_box(c.rect);
    for (const std::string tool : {"pdftoppm", "mutool"}) {
      const auto theirs = annot::test::render_with(tool, saved);
      // A tool that yields no image is passed over, so the test can run on a machine that lacks
      // it.
      if (!theirs) continue;
      // Agreement alone would also hold for two blank images, which is why ink is asked for in
      // both of them.
      EXPECT_GE(annot::test::agreement(*ours, *theirs, x0, y0, x1, y1), 0.98) << tool;
      EXPECT_TRUE(test::has_ink(*theirs, c.rect[0], c.rect[1], c.rect[2], c.rect[3], 200)) << tool;
    }
    // The expected text may be only part of what is drawn. The long value is searched for by its
    // first words, which stay on one line, and the list by "Green", an option that is not the
    // selected one.
    if (extract && !c.text.empty()) {
      const std::string text = extracted_text(saved);
      EXPECT_NE(text.find(c.text), std::string::npos) << text;
    }
  }
}

// Each mark of a check box without border or background shows, in every renderer, in the
// middle of its 40-point box and nowhere near the corners; the box stays empty when off.
TEST(FieldLooksRender, EveryCheckMarkShowsOnlyWhenOn) {
  const std::array<double, 4> rect{100, 600, 140, 640};
  const double s = 40;
  // Cutting 0.3 of the side, 12 points, from each edge leaves the middle 16 by 16 points: x from
  // 112 to 128 and y from 612 to 628.
  const auto centre = [&](const annot::test::RgbImage& image) {
    return test::has_ink(image, rect[0] + 0.3 * s, rect[1] + 0.3 * s, rect[2] - 0.3 * s, rect[3] - 0.3 * s);
  };
  // Four squares of 0.12 * 40 = 4.8 points, one in each corner. Ink in a single one is enough to
  // return true, so the test's EXPECT_FALSE demands that all four are blank.
  const auto corners = [&](const annot::test::RgbImage& image) {
    const double c = 0.12 * s;
    return test::has_ink(image, rect[0], rect[1], rect[0] + c, rect[1] + c) ||
           test::has_ink(image, rect[2] - c, rect[1], rect[2], rect[1] + c) ||
           test::has_ink(image, rect[0], rect[3] - c, rect[0] + c, rect[3]) ||
           test::has_ink(image, rect[2] - c, rect[3] - c, rect[2], rect[3]);
  };
  for (const CheckStyle style : {CheckStyle::Check, CheckStyle::Circle, CheckStyle::Cross, CheckStyle::Diamond,
                                 CheckStyle::Square, CheckStyle::Star}) {
    for (const bool on : {true, false}) {
      SCOPED_TRACE(std::string(detail::check_character(style)) + (on ? " on" : " off"));
      cos::CosDocument doc = blank_page();
      const auto added = add_field(doc, 0, rect, NewFieldKind::CheckBox{}, "box");
      ASSERT_TRUE(added) << added.error().describe();
      FieldProperties props;
      props.check_style = style;
      // With no border, no fill and zero width, the mark is the only thing left to draw. A border
      // would put ink in the corners and a fill could put it in the middle, and neither check
      // would then speak of the mark.
      props.appearance = look(std::nullopt, std::nullopt, 0, BorderStyle::Solid);
      const auto edited = edit_field_properties(doc, *added, props);
      ASSERT_TRUE(edited) << edited.error().describe();
      NoScriptRunner runner;
      ASSERT_TRUE(set_field_value_by_name(doc, *edited, FieldValue::Check{on}, runner));
      const auto saved = test::save_bytes(doc);
      std::vector<std::pair<std::string, annot::test::RgbImage>> drawn;
      if (auto ours = annot::test::render_ours(saved)) drawn.emplace_back("ours", std::move(*ours));
      // The other tools are optional, so this makes sure that our image at least is there; with an
      // empty list the loop below would pass without checking anything.
      ASSERT_FALSE(drawn.empty());
      for (const std::string tool : {"pdftoppm", "mutool"}) {
        if (auto theirs = annot::test::render_with(tool, saved)) drawn.emplace_back(tool, std::move(*theirs));
      }
      for (const auto& [who, image] : drawn) {
        // The comparison with the state works both ways: a mark missing when on fails, and so does
        // one still drawn when off. The corners must be blank in both states.
        EXPECT_EQ(centre(image), on) << who;
        EXPECT_FALSE(corners(image)) << who;
      }
    }
  }
}

}  // namespace
}  // namespace quirelet::forms
