// Field suggestions: the line art a page paints, and the fields and names its marks suggest.
#include "quirelet/forms/field_detection.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form_fixture.hpp"

namespace quirelet::forms {
namespace {

// Wraps drawing operators in a one-page document as its content stream, object 4, and collects the
// art from page index 0, so a case needs to give nothing but the operators.
PageLineArt art_of(const std::string& content) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>");
  pdf.add_stream("", content);
  const cos::CosDocument doc = test::load_bytes(pdf.build("/Root 1 0 R"));
  return collect_page_rules_and_boxes(doc, 0);
}

// Expected rectangles are in page space, after the matrix. A rule is a rectangle of no height: y0
// and y1 are equal.
struct ArtCase {
  const char* name;
  const char* content;
  std::vector<Rect> boxes;
  std::vector<Rect> rules;
};

// A bar 0.5 high is a rule along its middle, 100 + 0.25. Under the scaling matrix, corner 10 lands
// at 2 x 10 + 10 = 30. A line that drifts 0.3 still counts as level, one that drifts 10 does not,
// and a path counts only once an operator paints it.
TEST(PageLineArt, BoxesAndRulesFollowTheMatrixAndThePaint) {
  const ArtCase cases[] = {
      {"unit square is a box", "0 0 1 1 re f", {{0, 0, 1, 1}}, {}},
      {"thin bar is a rule", "72 100 200 0.5 re f", {}, {{72, 100.25, 272, 100.25}}},
      {"scaled", "2 0 0 2 10 10 cm 0 0 10 10 re S", {{10, 10, 30, 30}}, {}},
      {"restored", "q 3 0 0 3 0 0 cm Q 0 0 10 10 re S", {{0, 0, 10, 10}}, {}},
      {"negative size normalised", "20 20 -10 -10 re f", {{10, 10, 20, 20}}, {}},
      {"level line", "100 200 m 300 200.3 l S", {}, {{100, 200, 300, 200}}},
      {"too short", "100 200 m 100.5 200 l S", {}, {}},
      {"not level", "100 200 m 300 210 l S", {}, {}},
      {"no current point", "300 200 l S", {}, {}},
      {"ended by n", "0 0 10 10 re W n", {}, {}},
      {"never painted", "0 0 10 10 re", {}, {}},
      {"missing operands", "10 re f 0 0 10 10 re f", {{0, 0, 10, 10}}, {}},
  };
  for (const ArtCase& c : cases) {
    const PageLineArt art = art_of(c.content);
    EXPECT_EQ(art.boxes, c.boxes) << c.name;
    EXPECT_EQ(art.rules, c.rules) << c.name;
  }
}

// The path is built in one stream and painted in the next, so neither stream gives a box by
// itself. The parts must also be joined with white space between them, or "re" and "f" would run
// together into one word.
TEST(PageLineArt, ContentArraysJoinAndMissingPagesGiveNothing) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents [4 0 R 5 0 R] >>");
  pdf.add_stream("", "0 0 10 10 re");
  pdf.add_stream("", "f");
  const cos::CosDocument doc = test::load_bytes(pdf.build("/Root 1 0 R"));
  EXPECT_EQ(collect_page_rules_and_boxes(doc, 0).boxes, (std::vector<Rect>{{0, 0, 10, 10}}));
  // Index 1 is past the only page; the answer is empty art, not an error.
  const PageLineArt none = collect_page_rules_and_boxes(doc, 1);
  EXPECT_TRUE(none.boxes.empty() && none.rules.empty());
}

// Brackets and colons are dropped, the full-width colon included, and an underscore becomes a
// space. Letters outside ASCII and the Roman numeral character stay.
TEST(CleanFieldName, KeepsWordsOfLettersDigitsDashesAndSlashes) {
  const std::pair<const char*, const char*> cases[] = {
      {"Date of birth (dd/mm/yyyy):", "Date of birth dd/mm/yyyy"},
      {"  Name:  ", "Name"},
      {"snake_case", "snake case"},
      {"Größe / Höhe", "Größe / Höhe"},
      {"電話番号：", "電話番号"},
      {"Item \u2163 twelve", "Item \u2163 twelve"},
      {"", ""},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(clean_field_name(text), want) << text;
  // Names are cut at 40 characters. In the last case the cut falls right after the space, at 39 +
  // 1, and that space is then trimmed, leaving 39.
  const std::string sixty(60, 'a');
  EXPECT_EQ(clean_field_name(sixty), std::string(40, 'a'));
  EXPECT_EQ(clean_field_name(std::string(39, 'a') + " bcd"), std::string(39, 'a'));
}

PageTextLine line(const char* text, double x0, double y0, double x1, double y1) {
  return {text, {x0, y0, x1, y1}};
}

// Art, widgets and taken names default to none, so each test passes only what it is about.
std::vector<DetectedField> detect(const std::vector<PageTextLine>& lines, const PageLineArt& art = {},
                                  const std::vector<Rect>& widgets = {}, const std::vector<std::string>& names = {}) {
  return detect_form_fields(lines, art, widgets, names);
}

TEST(DetectFormFields, UnderscoreRunsBecomeTextFieldsNamedByTheirLabel) {
  const auto fields = detect({line("Name:", 40, 700, 95, 710), line("______", 100, 700, 160, 710)});
  ASSERT_EQ(fields.size(), 1u);
  // The field keeps the run's left, right and bottom edges but is 14 high, not 10: 700 + 14 = 714.
  EXPECT_EQ(fields[0], (DetectedField{"Name", {100, 700, 160, 714}, DetectedFieldKind::Text}));
  // Just as wide as the run above, so it is the two underscores that are too few, not the width.
  EXPECT_TRUE(detect({line("__", 100, 700, 160, 710)}).empty());
}

TEST(DetectFormFields, CheckBoxesTakeTheLabelOnTheirRight) {
  PageLineArt art;
  art.boxes = {{100, 600, 110, 610}};
  // The label starts 4 to the right of the box, 114 - 110, and names it. At a gap of 30 below, it
  // is too far away and the box gets a numbered name.
  const auto near = detect({line("I agree", 114, 600, 150, 610)}, art);
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0], (DetectedField{"I agree", {100, 600, 110, 610}, DetectedFieldKind::CheckBox}));
  const auto far = detect({line("I agree", 140, 600, 180, 610)}, art);
  ASSERT_EQ(far.size(), 1u);
  EXPECT_EQ(far[0].name, "Check Box1");

  PageLineArt shapes;
  // A box of 10 x 12 still passes as a check box; 10 x 14 gives neither a check box nor a text
  // field.
  shapes.boxes = {{0, 0, 10, 12}, {100, 0, 110, 14}};
  const auto squares = detect({}, shapes);
  ASSERT_EQ(squares.size(), 1u);  // 10 x 14 is too far from square
  EXPECT_EQ(squares[0].rect, (Rect{0, 0, 10, 12}));
}

TEST(DetectFormFields, EmptyFramesAndLongRulesBecomeTextFields) {
  PageLineArt frame;
  frame.boxes = {{100, 500, 300, 520}};
  const auto empty = detect({}, frame);
  ASSERT_EQ(empty.size(), 1u);
  // The field lies 1 inside the frame on each side: 100 to 300 becomes 101 to 299.
  EXPECT_EQ(empty[0], (DetectedField{"Text1", {101, 501, 299, 519}, DetectedFieldKind::Text}));
  EXPECT_TRUE(detect({line("written", 110, 505, 150, 515)}, frame).empty());

  PageLineArt rules;
  // The first rule is 39 long and is ignored, the second is 40 and just long enough.
  rules.rules = {{100, 400, 139, 400}, {100, 300, 140, 300}};
  const auto long_rule = detect({}, rules);
  ASSERT_EQ(long_rule.size(), 1u);
  // The field starts 1 above the rule and is 16 high, so 300 gives 301 to 317. Text inside that
  // space, as in the next check, suppresses it.
  EXPECT_EQ(long_rule[0].rect, (Rect{100, 301, 140, 317}));
  EXPECT_TRUE(detect({line("Sign", 105, 305, 130, 315)}, rules).size() == 0u);
}

TEST(DetectFormFields, WidgetsAndEarlierSuggestionsWin) {
  PageLineArt frame;
  frame.boxes = {{100, 500, 300, 520}};
  // An existing widget that covers only part of the frame is enough to drop the suggestion.
  EXPECT_TRUE(detect({}, frame, {{150, 505, 200, 515}}).empty());
  EXPECT_EQ(detect({}, frame, {{300, 500, 320, 520}}).size(), 1u);  // touching is no overlap

  PageLineArt rule;
  rule.rules = {{100, 700, 160, 700}};
  const auto one = detect({line("______", 100, 700, 160, 710)}, rule);
  ASSERT_EQ(one.size(), 1u);
  // From the rule, the field would run from 701 to 717, so a top of 714 tells which one was kept.
  EXPECT_EQ(one[0].rect.y1, 714);  // the underscore run's field, not the rule's
}

// Frames are given out of order on purpose. Fields whose centres are close in height form a row,
// sorted by x, and the row centred at 490 comes last.
TEST(DetectFormFields, NamesAreUniqueAndOrderIsRowsLeftToRight) {
  PageLineArt frames;
  frames.boxes = {{300, 500, 400, 520}, {100, 504, 200, 524}, {100, 480, 200, 500}};
  const auto ordered = detect({}, frames);
  ASSERT_EQ(ordered.size(), 3u);
  EXPECT_EQ(ordered[0].rect.x0, 101);  // centre 514 and 510 share a row
  EXPECT_EQ(ordered[1].rect.x0, 301);
  EXPECT_EQ(ordered[2].rect.y0, 481);
  // Numbers follow the sorted order, not the order in which the frames were found.
  EXPECT_EQ(ordered[0].name, "Text1");
  EXPECT_EQ(ordered[1].name, "Text2");

  const std::vector<PageTextLine> two_names = {line("Name:", 40, 700, 95, 710), line("______", 100, 700, 160, 710),
                                               line("Name:", 40, 600, 95, 610), line("______", 100, 600, 160, 610)};
  const auto named = detect(two_names);
  ASSERT_EQ(named.size(), 2u);
  EXPECT_EQ(named[0].name, "Name");
  EXPECT_EQ(named[1].name, "Name2");
  const auto taken = detect(two_names, {}, {}, {"Name"});
  // With Name already used in the form, the first field moves on to Name2 and the second to Name3.
  EXPECT_EQ(taken[0].name, "Name2");
  EXPECT_EQ(taken[1].name, "Name3");
}

TEST(DetectFormFields, LabelsAboveNameFieldsWithNothingOnTheirLeft) {
  PageLineArt rule;
  // The rule's field spans 681 to 697, and the label starts at 700, just above it. With no text to
  // the left, that label gives the name.
  rule.rules = {{100, 680, 300, 680}};
  const auto fields = detect({line("Name:", 102, 700, 140, 710)}, rule);
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].name, "Name");
}

}  // namespace
}  // namespace quirelet::forms
