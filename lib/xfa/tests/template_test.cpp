/*
 * These tests feed small XML templates to the parser and check the model that comes out.
 * Measurements become points and colours become fractions from 0 to 1; out-of-range numbers are
 * mostly clamped, while text that is no number gives no value. The template tests pass through one
 * helper that wraps a body in the needed elements, then inspect the root subform and its children.
 * Broken details, such as an unreadable image, cost just that detail, whereas a missing template,
 * a missing root subform or malformed XML fails the whole parse.
 */
#include "quirelet/xfa/template.hpp"

#include <gtest/gtest.h>

namespace quirelet::xfa {
namespace {

TEST(ParseMeasurement, ReadsUnitsAndRefusesTheRest) {
  // Results are in points: 72 to the inch, 12 to the pica and 0.75 to the pixel, so 8px is 6. A
  // bare number is taken as points, and 200000 is clamped to 100000. Exponents, percent signs,
  // capital units and a unit without a number are refused.
  const std::vector<std::pair<std::string, std::optional<double>>> cases = {
      {"10", 10},
      {"10pt", 10},
      {" 1 in ", 72},
      {"2.54cm", 72},
      {"25.4mm", 72},
      {"8px", 6},
      {"1pc", 12},
      {"-1in", -72},
      {"200000", 100000},
      {"1e3", std::nullopt},
      {"50%", std::nullopt},
      {"1PT", std::nullopt},
      {"pt", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    const auto value = parse_measurement(text);
    // The presence of a result is asserted first, so the comparison below does not read an empty
    // optional.
    ASSERT_EQ(value.has_value(), expected.has_value()) << text;
    if (expected) {
      EXPECT_NEAR(*value, *expected, 1e-9) << text;
    }
  }
}

TEST(ParseColor, ScalesAndClamps) {
  EXPECT_EQ(parse_color("255,0,0"), (XfaColor{1, 0, 0}));
  // Each channel is divided by 255 and held between 0 and 1, so 300 gives 1 and -5 gives 0. A
  // fourth number is ignored.
  EXPECT_EQ(parse_color("300,-5,0"), (XfaColor{1, 0, 0}));
  EXPECT_EQ(parse_color("255,0,0,9"), (XfaColor{1, 0, 0}));
  // An infinite channel becomes 0 and is not clamped to 1 as other large numbers are.
  EXPECT_EQ(parse_color("inf,0,0"), (XfaColor{0, 0, 0}));
  EXPECT_EQ(parse_color("255,0"), std::nullopt);
  EXPECT_EQ(parse_color("a,b,c"), std::nullopt);
}

// Returns the whole parse result, including the notes about parts that were left out. On failure
// the expectation is recorded and an empty result keeps the test running.
ParsedXfaTemplate parse(const std::string& body) {
  auto parsed = parse_xfa_template(
      "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\"><template "
      "xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\">" +
      body + "</template></xdp:xdp>");
  EXPECT_TRUE(parsed.has_value()) << (parsed ? "" : parsed.error().fmt());
  return parsed ? std::move(*parsed) : ParsedXfaTemplate{};
}

TEST(ParseXfaTemplate, ReadsFieldsDrawsAndGroups) {
  const auto parsed = parse(
      "<subform name=\"form1\" layout=\"tb\" columnWidths=\"10pt x 20pt -5pt\">"
      "<field name=\"a\" presence=\" hidden \" colSpan=\"99\" access=\"readonly\">"
      "<ui><picture>date{MM/DD/YYYY}</picture><extras/><choiceList open=\"multiSelect\" textEntry=\"True\"/></ui>"
      "<items><text>A</text><text>B</text><text>C</text><text>D</text></items>"
      "<items save=\"1\"><text>1</text><text>2</text></items>"
      "<value><decimal/></value>"
      "<event activity=\"ready\"><script contentType=\"application/x-JavaScript\"> x = 1; </script></event>"
      "<validate><message><text>a</text><text name=\"scriptTest\">b</text></message></validate>"
      "<border><edge thickness=\"1pt\"><color value=\"255,0,0\"/></edge><edge thickness=\"2pt\"/></border>"
      "</field>"
      "<draw name=\"d\"><value><arc/><text> 5 </text></value></draw>"
      "<exclGroup name=\"g\"><field/><draw/><field name=\"f\"/><event><script>1</script></event></exclGroup>"
      "<subformSet layout=\"lr-tb\"><field name=\"s\"/></subformSet>"
      "<unknown><field name=\"lost\"/></unknown>"
      "</subform>");
  const XfaSubform& root = parsed.xfa_template.root;
  EXPECT_EQ(root.common.name, "form1");
  EXPECT_EQ(root.layout_kind, XfaLayoutKind::Tb);
  // The entry x is no measurement and is dropped without leaving a gap, while -5pt is kept as a
  // column of width 0.
  EXPECT_EQ(root.column_widths, (std::vector<double>{10, 20, 0}));
  // The field inside the unknown element is lost with it, so the four children are the field, the
  // draw, the group and the subform set.
  ASSERT_EQ(root.children.size(), 4u);
  const XfaField& field = *root.children[0].field();
  EXPECT_EQ(field.common.presence, XfaPresence::Hidden);
  // A span of 99 is limited to 64 columns.
  EXPECT_EQ(field.common.colSpan, 64u);
  // Access words are compared by case: readonly is not readOnly, so the field stays open.
  EXPECT_EQ(field.access, XfaAccess::Open);
  EXPECT_EQ(field.ui_kind, XfaUiKind::ChoiceList);
  // The one word multiSelect sets both flags: the list is shown open and takes several choices.
  EXPECT_TRUE(field.open_list && field.multi_select);
  // The attribute says True with a capital, which does not count as set.
  EXPECT_FALSE(field.text_entry);
  // The decimal value element makes the field numeric although it is empty and the widget is a
  // choice list.
  EXPECT_TRUE(field.numeric);
  EXPECT_EQ(field.edit_picture, "date{MM/DD/YYYY}");
  EXPECT_EQ(field.display_items, (std::vector<std::string>{"A", "B", "C", "D"}));
  // Two save items face four display items, so the missing ones are filled in from the display
  // texts and both lists keep the same length.
  EXPECT_EQ(field.save_items, (std::vector<std::string>{"1", "2", "C", "D"}));
  // The message text named scriptTest is preferred over the unnamed one that comes before it.
  EXPECT_EQ(field.validate_message, "b");
  ASSERT_EQ(field.events.size(), 1u);
  EXPECT_EQ(field.events[0].code, "x = 1;");
  // The content type is matched regardless of case, so x-JavaScript is still recognised as
  // JavaScript.
  EXPECT_FALSE(field.events[0].is_formcalc);
  ASSERT_TRUE(field.common.border);
  EXPECT_EQ(field.common.border->edges[0].color, (XfaColor{1, 0, 0}));
  // Two edges are spread over four sides by turns: index 2 repeats the first edge and index 1
  // holds the second.
  EXPECT_EQ(field.common.border->edges[2].thickness, 1);
  EXPECT_EQ(field.common.border->edges[1].thickness, 2);
  // The arc before the text does not hide it, and the outer spaces of the text are kept.
  EXPECT_EQ(std::get<XfaValueText>(root.children[1].draw()->value.value).text, " 5 ");
  const XfaExclGroup& group = *root.children[2].excl_group();
  // The draw inside the group is dropped, as a group holds fields alone.
  EXPECT_EQ(group.fields.size(), 2u);
  ASSERT_EQ(group.events.size(), 1u);
  // An event without an activity counts as a click, and a script without a content type counts as
  // FormCalc.
  EXPECT_EQ(group.events[0].activity, "click");
  EXPECT_TRUE(group.events[0].is_formcalc);
  // A subform set becomes an ordinary subform, and its lr-tb layout attribute has no effect.
  EXPECT_EQ(root.children[3].subform()->layout_kind, XfaLayoutKind::Tb);
  EXPECT_TRUE(template_has_scripts(parsed.xfa_template));
}

TEST(ParseXfaTemplate, ReadsOccurrencePagesAndPageNumberFields) {
  const auto parsed = parse(
      "<subform name=\"form1\">"
      "<subform><occur min=\"2\" max=\"1\"/></subform>"
      "<subform><occur min=\"0\"/></subform>"
      "<subform><occur max=\"-1\"/></subform>"
      "<subform><occur min=\"2000\"/><break before=\"pageArea\"/><breakAfter targetType=\"auto\"/></subform>"
      "<field id=\"pc\"><event activity=\"layoutReady\"><script>this.rawValue = xfa.layout.pageCount()</script>"
      "</event></field>"
      "<field id=\"pn\"><event activity=\"ready\"><script>x</script></event>"
      "<event activity=\"ready\"><script>xfa.layout.page(this)</script></event></field>"
      "</subform>"
      "<pageSet><pageSet><pageArea name=\"A\"/></pageSet>"
      "<pageArea name=\"B\"><medium short=\"8.5in\" long=\"11in\" orientation=\"landscape\"/>"
      "<contentArea x=\"-10pt\" w=\"2000pt\"/><contentArea w=\"0\"/></pageArea></pageSet>");
  const XfaSubform& root = parsed.xfa_template.root;
  ASSERT_EQ(root.children.size(), 6u);
  // The three numbers are min, max and initial. A max below the min is raised to it, so min 2 and
  // max 1 give 2, 2, 2.
  EXPECT_EQ(root.children[0].subform()->occur, (XfaOccur{2, 2, 2}));
  // Without a max the limit is 1, and the initial count follows the min of 0.
  EXPECT_EQ(root.children[1].subform()->occur, (XfaOccur{0, 1, 0}));
  EXPECT_EQ(root.children[2].subform()->occur.max, std::nullopt);
  // A min of 2000 is cut to 1000, and the other two counts follow.
  EXPECT_EQ(root.children[3].subform()->occur, (XfaOccur{1000, 1000, 1000}));
  EXPECT_TRUE(root.children[3].subform()->break_before);
  EXPECT_FALSE(root.children[3].subform()->break_after);
  // The page set stands beside the root subform in the XML but is attached to the root in the
  // model.
  ASSERT_TRUE(root.page_set);
  ASSERT_EQ(root.page_set->size(), 2u);
  // Page areas lying directly in the page set come before those of a nested set, so B precedes A
  // although A is written first.
  const XfaPageArea& b = (*root.page_set)[0];
  EXPECT_EQ(b.name, "B");
  // Landscape puts the long side across: 11in is 792 points wide and 8.5in is 612 high.
  EXPECT_EQ(b.width, 792);
  EXPECT_EQ(b.height, 612);
  // The width of 2000pt is limited to the page's 792 and a width of 0 becomes 1. Missing heights
  // take the page height, and the negative x is kept.
  EXPECT_EQ(b.content_areas, (std::vector<XfaContentArea>{{-10, 0, 792, 612}, {0, 0, 1, 612}}));
  EXPECT_EQ((*root.page_set)[1].name, "A");
  // Just pc is listed. The page call of pn stands in its second ready event and gives no entry.
  EXPECT_EQ(parsed.xfa_template.page_number_fields, (std::vector<XfaPageNumberField>{{"pc", true}}));
}

TEST(ParseXfaTemplate, CutsTheTreeBelowLevel64) {
  std::string body = "<subform name=\"form1\">";
  for (int i = 0; i < 70; ++i) body += "<subform>";
  for (int i = 0; i < 70; ++i) body += "</subform>";
  body += "</subform>";
  const auto parsed = parse(body);
  int levels = 0;
  for (const XfaSubform* s = &parsed.xfa_template.root; !s->children.empty(); s = s->children[0].subform()) ++levels;
  // Of the 70 nested subforms 64 are kept below the root. The deeper ones are cut without failing
  // the parse.
  EXPECT_EQ(levels, 64);
}

TEST(ParseXfaTemplate, ScriptsAreFoundDownToLevel64) {
  const auto nested = [](int depth) {
    std::string body = "<subform name=\"form1\">";
    // The loop starts at 1 because the field takes the last level: for depth 64 there are 63
    // subforms below the root and the field is level 64. One more puts the field, and its script,
    // past the cut.
    for (int i = 1; i < depth; ++i) body += "<subform>";
    body += "<field><calculate><script>1+1</script></calculate></field>";
    for (int i = 1; i < depth; ++i) body += "</subform>";
    return body + "</subform>";
  };
  EXPECT_TRUE(template_has_scripts(parse(nested(64)).xfa_template));
  EXPECT_FALSE(template_has_scripts(parse(nested(65)).xfa_template));
}

TEST(ParseXfaTemplate, ReadsRichTextAndImages) {
  const auto parsed = parse(
      "<subform><draw><value><exData contentType=\"text/html\"><body xmlns=\"http://www.w3.org/1999/xhtml\">"
      "<p style=\"text-align:middle; text-align:right\">a</p><br/><p>b<span style=\"font-weight:700;font-size:12px\">"
      "c</span><span xmlns:xfa=\"x\" xfa:embed=\"#total\"/></p><p/><br/></body></exData></value></draw>"
      "<draw><value><image contentType=\"image/png\">QUJD\nREVG</image></value></draw>"
      "<draw><value><image>QUJDRA</image></value></draw>"
      "<draw><value><line slope=\"\\\"/></value></draw></subform>");
  const auto& children = parsed.xfa_template.root.children;
  const auto& rich = std::get<XfaValueRichText>(children[0].draw()->value.value).paragraphs;
  // The br between the paragraphs makes an empty one, while the empty p and br at the end are
  // dropped, which leaves three.
  ASSERT_EQ(rich.size(), 3u);
  // The first alignment, middle, is no known word here, and the later right applies.
  EXPECT_EQ(rich[0].align, XfaHAlign::Right);
  EXPECT_EQ(rich[1].runs.size(), 0u);
  ASSERT_EQ(rich[2].runs.size(), 3u);
  EXPECT_EQ(rich[2].runs[1].bold, XfaTriState::Yes);
  // Font sizes are turned into points as well: 12px is 9.
  EXPECT_EQ(rich[2].runs[1].size, 9);
  // The leading # of the reference is removed. The embedded run adds nothing to the plain text
  // below.
  EXPECT_EQ(rich[2].runs[2].embed_ref, "total");
  EXPECT_EQ(rich_text_to_plain(rich), "a\n\nbc");
  const auto& image = std::get<XfaValueImage>(children[1].draw()->value.value);
  // The line break inside the base64 text is skipped.
  EXPECT_EQ(std::string(image.data.begin(), image.data.end()), "ABCDEF");
  EXPECT_EQ(image.content_type, "image/png");
  // Base64 text that cannot be decoded leaves the draw without a value and adds a note, and the
  // rest of the template is still read.
  EXPECT_TRUE(std::holds_alternative<XfaValueNone>(children[2].draw()->value.value));
  EXPECT_EQ(parsed.notes, (std::vector<std::string>{"an image's base64 data could not be decoded; it is left out"}));
  const auto& line = std::get<XfaValueLine>(children[3].draw()->value.value);
  EXPECT_FALSE(line.slope_up);
  EXPECT_EQ(line.edge, XfaEdge{});
}

TEST(ParseXfaTemplate, RefusesWhatIsNoTemplate) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<a><b/></a>", "no <template> element"},
      {"<template/>", "no <template> element"},
      {"<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\"/>", "the template has no root subform"},
      {"<template><subform>", "template XML: an element is not closed"},
      {"<!DOCTYPE t><template><subform/></template>", "template XML: document type declarations are not allowed"},
  };
  for (const auto& [text, message] : cases) {
    const auto parsed = parse_xfa_template(text);
    ASSERT_FALSE(parsed) << text;
    // Without the namespace an empty template element is not accepted as a template at all; with
    // the namespace it is found, and the error is the missing subform. XML errors carry their own
    // prefix.
    EXPECT_EQ(parsed.error(), XfaError::Template{message}) << text;
  }
  // The search goes past the first, empty template element and takes the next one, which has a
  // subform.
  const auto found = parse_xfa_template("<x><template/><template><subform name=\"s\"/></template></x>");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->xfa_template.root.common.name, "s");
}

TEST(TemplateModel, CopiesAreIndependentAndTextBecomesParagraphs) {
  auto parsed = parse("<subform name=\"a\"><field name=\"f\"/></subform>");
  XfaTemplate copy = parsed.xfa_template.clone();
  // Replacing the source after cloning shows that the copy holds its own children and does not
  // point into the original.
  parsed = ParsedXfaTemplate{};
  ASSERT_EQ(copy.root.children.size(), 1u);
  EXPECT_EQ(copy.root.children[0].common().name, "f");
  // The carriage return and the line feed each end a paragraph, so a, an empty one and b make
  // three. A final line break adds an empty paragraph, and empty text still gives one.
  EXPECT_EQ(text_to_paragraphs("a\r\nb").size(), 3u);
  EXPECT_EQ(text_to_paragraphs("a\n").size(), 2u);
  EXPECT_EQ(text_to_paragraphs("").size(), 1u);
}

}  // namespace
}  // namespace quirelet::xfa
