// The Format text panel's decisions: how sizes and line spacings are written, when a frame
// answers, what a formatted box leaves for the next one, the edit it makes for an added text
// item, and the paragraph edit that carries only what changed.
#include "on_page/format_text_choices.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quirelet::gui {
namespace {

using engine::EditOperation;

// A size is written with no trailing zeros, while a line spacing always has two decimals.
// listed_font_size gives the position in the list of choices, or nothing for a size that isn't
// listed: 10 is at 2, 10.5 has no position.
TEST(FormatTextChoices, SizesAndLineSpacingsAreWrittenAsShown) {
  struct Case {
    double size;
    const char* label;
    std::optional<std::size_t> listed;
  };
  for (const Case& c : {Case{10, "10 pt", 2}, Case{10.5, "10.5 pt", std::nullopt}, Case{72, "72 pt", 13},
                        Case{8, "8 pt", 0}, Case{0.25, "0.25 pt", std::nullopt}}) {
    EXPECT_EQ(font_size_label(c.size), c.label);
    EXPECT_EQ(listed_font_size(c.size), c.listed) << c.label;
  }
  // With 14 sizes, the position 13 expected for 72 above is the last one.
  EXPECT_EQ(font_size_choices().size(), 14u);
  EXPECT_EQ(font_family_choices()[1], "Times");
  std::vector<std::string> spacings;
  for (const double s : line_spacing_choices()) spacings.push_back(line_spacing_label(s));
  EXPECT_EQ(spacings, (std::vector<std::string>{"1.00\u00d7", "1.15\u00d7", "1.50\u00d7", "2.00\u00d7"}));
  // Not set: the panel shows the row's name instead.
  EXPECT_EQ(line_spacing_label(0), "");
}

TEST(FormatTextChoices, AFrameAnswersOnlyWhenSomethingDiffers) {
  TextFormat given;
  given.text = "Hello";
  given.rect = {10, 20, 210, 34};
  EXPECT_FALSE(format_answer(given, given));
  // Each call starts from a fresh copy of the given record, so an edit is judged alone and none
  // carries over to the next.
  const auto changed = [&](auto edit) {
    TextFormat working = given;
    edit(working);
    return format_answer(given, working).has_value();
  };
  EXPECT_TRUE(changed([](TextFormat& f) { f.bold = true; }));
  EXPECT_TRUE(changed([](TextFormat& f) { f.family = edit::StandardFamily::Courier; }));
  EXPECT_TRUE(changed([](TextFormat& f) { f.align = edit::TextAlign::Justify; }));
  EXPECT_TRUE(changed([](TextFormat& f) { f.color = {1, 0, 0}; }));
  EXPECT_TRUE(changed([](TextFormat& f) { f.size = 12.000001; }));
  // Choosing the family that is already set is no change.
  EXPECT_FALSE(changed([](TextFormat& f) { f.family = edit::StandardFamily::Helvetica; }));
  // Bold twice: on, then off again is the record given.
  TextFormat bold = given;
  bold.bold = true;
  // Asserted, because the next line dereferences the answer.
  ASSERT_TRUE(format_answer(given, bold));
  // The answer is the whole working record: taken as the new starting point, it leaves nothing to
  // answer for the same look.
  EXPECT_FALSE(format_answer(*format_answer(given, bold), bold));
  TextFormat off = bold;
  off.bold = false;
  EXPECT_EQ(format_answer(bold, off)->bold, false);
}

TEST(FormatTextChoices, AFormattedBoxGivesTheNextBoxItsLookButNotItsText) {
  TextFormat f;
  f.text = "Some text";
  f.rect = {1, 2, 3, 4};
  f.size = 24;
  f.italic = true;
  f.color = {0, 0, 1};
  // The size, slant and colour carry over, while the text is emptied and the rectangle goes back
  // to zeros.
  const TextFormat next = new_box_format_from(f);
  EXPECT_TRUE(next.text.empty());
  EXPECT_EQ(next.rect.x0, 0);
  EXPECT_EQ(next.rect.y1, 0);
  EXPECT_EQ(next.size, 24);
  EXPECT_TRUE(next.italic);
  EXPECT_EQ(next.color, (std::array<double, 3>{0, 0, 1}));
}

// Every item gets the same rectangle, so the tests tell items apart by page, stream number and
// text.
edit::AddedItem text_item(std::uint64_t page, std::uint32_t stream, std::string text) {
  edit::AddedItemKind::Text t;
  t.text = std::move(text);
  t.rect = {50, 100, 250, 120};
  return {t, page, {stream, 0}};
}

TEST(FormatTextChoices, TheAnswerBecomesAnEditOfTheSelectedTextItem) {
  edit::AddedItemKind::Image picture;
  // Pages count from 0 here, and the index passed below counts within one page, pictures included.
  // Page 1, index 1 skips stream 7 on page 0, counts the picture as 0 and reaches stream 9.
  const std::vector<edit::AddedItem> items = {
      text_item(0, 7, "first"), {picture, 1, {8, 0}}, text_item(1, 9, "second")};
  TextFormat answer;
  // This text and rectangle differ from the item's own, so the checks below show that only the
  // look is taken from the answer.
  answer.text = "ignored";
  answer.rect = {0, 0, 1, 1};
  answer.size = 18;
  answer.bold = true;
  answer.align = edit::TextAlign::Center;
  // The second item of page 2 (the first is the picture).
  const auto op = text_box_format_operation(items, 1, 1, answer);
  ASSERT_TRUE(op);
  const auto* set = op->get_if<EditOperation::EditAddedItem>();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->item.page, 1u);
  EXPECT_EQ(set->item.stream, 9u);
  const auto& written = std::get<edit::AddedItemKind::Text>(set->description);
  EXPECT_EQ(written.text, "second");
  EXPECT_EQ(written.rect.x1, 250);
  EXPECT_EQ(written.size, 18);
  EXPECT_TRUE(written.bold);
  EXPECT_EQ(written.align, edit::TextAlign::Center);
  // A picture, an index past the page's items and a page without items make nothing.
  EXPECT_FALSE(text_box_format_operation(items, 1, 0, answer));
  // Page 1 holds two items, so 2 is the first index past its end.
  EXPECT_FALSE(text_box_format_operation(items, 1, 2, answer));
  EXPECT_FALSE(text_box_format_operation(items, 4, 0, answer));
}

// The edit is worked out by comparing format and attributes with their initial copies. A value
// that equals its initial one stays unset in the operation.
TEST(FormatTextChoices, AParagraphEditCarriesOnlyTheChangedLook) {
  ParagraphEdit edit;
  edit.page = 2;
  edit.paragraph = 3;
  // Equal text and equal format on both sides leave no difference, so no operation is made yet.
  edit.initial_text = edit.text = "Words";
  edit.initial_format.size = 11;
  edit.initial_format.family = StandardFamily::Times;
  edit.format = edit.initial_format;
  EXPECT_FALSE(paragraph_edit_operation(edit));

  // The paragraph and the panel use different family enums, so the family is converted on the way.
  const TextFormat shown = paragraph_panel_format(edit);
  EXPECT_EQ(shown.family, edit::StandardFamily::Times);
  EXPECT_EQ(shown.size, 11);
  TextFormat answer = shown;
  answer.size = 14;
  answer.align = edit::TextAlign::Right;
  take_panel_format(edit, answer);
  // Line spacing is held in the paragraph's attributes, not in the format taken from the panel, so
  // it is set directly.
  edit.attributes.line_spacing = 1.5;
  auto op = paragraph_edit_operation(edit);
  ASSERT_TRUE(op);
  const auto* p = op->get_if<EditOperation::EditParagraph>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->page, 2u);
  EXPECT_EQ(p->paragraph, 3u);
  // The text goes along even though only the look changed.
  EXPECT_EQ(p->text, "Words");
  EXPECT_EQ(p->edit.size, 14);
  EXPECT_EQ(p->edit.line_spacing, 1.5);
  EXPECT_EQ(p->edit.align, edit::ParagraphAlign::Right);
  EXPECT_FALSE(p->edit.font);  // family, bold and italic as they were
  EXPECT_FALSE(p->edit.color);
  EXPECT_FALSE(p->edit.char_spacing);
  EXPECT_FALSE(p->edit.horizontal_scale);

  // Underline alone, and spacing and scale, are changes of their own.
  ParagraphEdit underlined = edit;
  // Making the current look the initial one stops size 14 and spacing 1.5 from counting as
  // changes, so underline is the only difference left.
  underlined.initial_format = underlined.format;
  underlined.initial_attributes = underlined.attributes;
  underlined.attributes.underline = true;
  ASSERT_TRUE(paragraph_edit_operation(underlined));
  EXPECT_TRUE(paragraph_edit_operation(underlined)->get_if<EditOperation::EditParagraph>()->edit.underline);
  ParagraphEdit spaced = underlined;
  spaced.initial_format = spaced.format;
  spaced.initial_attributes = spaced.attributes;
  spaced.attributes.char_spacing = -5;
  spaced.attributes.horizontal_scale = 80;
  // The operation is kept in a variable because the pointer taken from it below must not outlive
  // it.
  const auto spaced_op = paragraph_edit_operation(spaced);
  ASSERT_TRUE(spaced_op);
  const auto* s = spaced_op->get_if<EditOperation::EditParagraph>();
  EXPECT_EQ(s->edit.char_spacing, -5);
  EXPECT_EQ(s->edit.horizontal_scale, 80);
}

TEST(FormatTextChoices, SpacingAndScaleStayWithinTheirRanges) {
  struct Case {
    double given;
    double spacing;
    double scale;
  };
  // NaN compares false with every limit, so a plain clamp would let it through.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // One input is tried against both ranges, -5 to 50 for spacing and 10 to 400 for scale: 60 is
  // cut to 50 as a spacing but stays 60 as a scale. NaN gives the neutral values, 0 and 100.
  for (const Case& c : {Case{-9, -5, 10}, Case{0, 0, 10}, Case{12.5, 12.5, 12.5}, Case{60, 50, 60}, Case{1000, 50, 400},
                        Case{nan, 0, 100}}) {
    EXPECT_EQ(held_char_spacing(c.given), c.spacing) << c.given;
    EXPECT_EQ(held_horizontal_scale(c.given), c.scale) << c.given;
  }
}

}  // namespace
}  // namespace quirelet::gui
