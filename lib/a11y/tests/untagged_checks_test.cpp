// The page rules: untagged content, annotations, multimedia and fields, tab order, character
// encoding and field descriptions, each with passing and failing fixtures.
#include "quirelet/a11y/untagged_checks.hpp"

#include <gtest/gtest.h>

#include "a11y_fixture.hpp"
#include "quirelet/a11y/structure_lookups.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::a11y::test {
namespace {

using R = AccessibilityRule;

// Runs one rule the way the checker would: loads the document, flattens its pages and tells the
// check whether there is a structure tree. By default only the first page is selected and the
// survey is empty, so rules that work from the survey need one passed in.
std::vector<Finding> check(const TaggedFixture& fixture, R rule, const ContentSurvey& survey = {},
                           std::vector<std::size_t> selected = {0}) {
  const cos::CosDocument doc = load_tagged(fixture);
  const auto pages = pagetree::flatten_page_tree(doc);
  return check_untagged_content(doc, rule, pages, selected, survey, struct_tree_root(doc).has_value());
}

std::vector<std::string> messages(const std::vector<Finding>& findings) {
  std::vector<std::string> out;
  for (const Finding& f : findings) out.push_back(f.message);
  return out;
}

// Builds a page whose annotations are objects 6 and up. The array ends with one more Link that is
// written inline instead of by reference; the expected lists leave it out, so the tests also hold
// the rule that inline annotations aren't reported.
TaggedFixture with_annotations(std::vector<std::string> annotations, std::string page_extra = {}, bool tagged = true) {
  TaggedFixture fixture;
  // The objects are annotations here, so the structure tree is given no kids and doesn't take them
  // for elements.
  fixture.root_kids = "[]";
  std::string list;
  for (std::size_t i = 0; i < annotations.size(); ++i) {
    fixture.objects.push_back(annotations[i]);
    list += element_ref(static_cast<int>(i)) + " ";
  }
  fixture.page_extra = "/Annots [" + list + "<< /Subtype /Link /Rect [0 0 1 1] >>] " + page_extra;
  fixture.tagged = tagged;
  return fixture;
}

TEST(UntaggedChecks, TaggedContentReportsPagesOrTheWholeDocument) {
  ContentSurvey survey;
  // Each pair is a page index from 0 and a count of items, so {2, 5} becomes "Page 3: 5 untagged
  // content items", and a count of 1 takes the singular.
  survey.untagged_items = {{0, 1}, {2, 5}};
  TaggedFixture tagged;
  EXPECT_EQ(messages(check(tagged, R::TaggedContent, survey)),
            (std::vector<std::string>{"Page 1: 1 untagged content item", "Page 3: 5 untagged content items"}));
  const auto findings = check(tagged, R::TaggedContent, survey);
  EXPECT_EQ(findings[1].page, 2u);
  EXPECT_TRUE(check(tagged, R::TaggedContent, ContentSurvey{}).empty());

  TaggedFixture untagged;
  untagged.tagged = false;
  const auto whole = check(untagged, R::TaggedContent, survey);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0], (Finding{std::nullopt, "The document isn't tagged, so none of its content is"}));
  // Even without tags, a survey that found no untagged content gives no finding.
  EXPECT_TRUE(check(untagged, R::TaggedContent, ContentSurvey{}).empty());
}

TEST(UntaggedChecks, AnnotationRulesTakeTheirOwnKinds) {
  // Each kind belongs to one rule: Screen to multimedia, Widget to form fields, Link and the one
  // without a Subtype to annotations. PrinterMark and Popup appear in none of the three lists, and
  // the second Link counts as tagged because it has a StructParent.
  const std::vector<std::string> annotations = {
      "<< /Subtype /Link /Rect [0 0 1 1] >>",
      "<< /Subtype /Link /StructParent 3 >>",
      "<< /Rect [0 0 1 1] >>",
      "<< /Subtype /Widget /T (name) >>",
      "<< /Subtype /Screen >>",
      "<< /Subtype /PrinterMark >>",
      "<< /Subtype /Popup >>",
  };
  const TaggedFixture fixture = with_annotations(annotations);
  EXPECT_EQ(messages(check(fixture, R::TaggedAnnotations)),
            (std::vector<std::string>{"Link annotation on page 1 isn't tagged",
                                      "Unknown annotation on page 1 isn't tagged"}));
  EXPECT_EQ(messages(check(fixture, R::TaggedMultimedia)),
            (std::vector<std::string>{"Screen annotation on page 1 isn't tagged"}));
  EXPECT_EQ(messages(check(fixture, R::TaggedFormFields)),
            (std::vector<std::string>{"Form field on page 1 isn't tagged"}));
  // Without a structure tree even an annotation with StructParent is untagged; a page listed
  // twice is examined twice.
  const TaggedFixture untagged = with_annotations({"<< /Subtype /Link /StructParent 0 >>"}, {}, false);
  // Index 7 is past the end of the page list and is skipped, while page 0 is named twice and so
  // gives its finding twice.
  EXPECT_EQ(
      messages(check(untagged, R::TaggedAnnotations, {}, {0, 0, 7})),
      (std::vector<std::string>{"Link annotation on page 1 isn't tagged", "Link annotation on page 1 isn't tagged"}));
  EXPECT_TRUE(check(with_annotations({"<< /Subtype /Screen /StructParent 1 >>"}), R::TaggedMultimedia).empty());
}

TEST(UntaggedChecks, TabOrderWantsStructureOnPagesWithAnnotations) {
  // Only the name S passes. The string (S) has the same letter but the wrong type, and a missing
  // entry fails like the other orders.
  const std::pair<std::string, bool> cases[] = {
      {"/Tabs /S", true}, {"/Tabs /R", false}, {"/Tabs /C", false}, {"", false}, {"/Tabs (S)", false}};
  for (const auto& [tabs, passes] : cases) {
    SCOPED_TRACE(tabs);
    const auto findings = check(with_annotations({"<< /Subtype /Text >>"}, tabs), R::TabOrder);
    EXPECT_EQ(messages(findings),
              passes ? std::vector<std::string>{} : std::vector<std::string>{"Page 1 doesn't tab in structure order"});
  }
  // With no annotations there is nothing to tab through, so even /Tabs /R passes.
  TaggedFixture no_annotations;
  no_annotations.page_extra = "/Tabs /R";
  EXPECT_TRUE(check(no_annotations, R::TabOrder).empty());
}

TEST(UntaggedChecks, CharacterEncodingByFontKind) {
  struct FontCase {
    std::string_view name;
    std::vector<std::string> objects;  // the font is the first
    bool passes;
  };
  const std::string japan = "<< /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 6 >> >>";
  const std::string identity = "<< /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> >>";
  // A Type0 font needs a ToUnicode entry, or a Unicode encoding whose descendant has a matching
  // ordering: UniJIS passes with Japan1 but not with Identity, and Identity-H fails even with
  // Japan1. For ToUnicode on Type0 and Encoding on Type3 it is enough that the key is there,
  // whatever its value. A symbolic font (Flags 4) passes with a named encoding or as plain Symbol,
  // but ABCDEF+Symbol fails because the name is compared with its subset prefix.
  const FontCase cases[] = {
      {"Type0 Identity-H",
       {"<< /Subtype /Type0 /BaseFont /F /Encoding /Identity-H /DescendantFonts [" + element_ref(1) + "] >>", japan},
       false},
      {"Type0 UniJIS with Japan1",
       {"<< /Subtype /Type0 /BaseFont /F /Encoding /UniJIS-UCS2-H /DescendantFonts [" + element_ref(1) + "] >>", japan},
       true},
      {"Type0 UniJIS with Identity ordering",
       {"<< /Subtype /Type0 /BaseFont /F /Encoding /UniJIS-UCS2-H /DescendantFonts [" + element_ref(1) + "] >>",
        identity},
       false},
      {"Type0 with ToUnicode", {"<< /Subtype /Type0 /BaseFont /F /Encoding /Identity-H /ToUnicode 9 0 R >>"}, true},
      {"Type3 without Encoding", {"<< /Subtype /Type3 >>"}, false},
      {"Type3 with an Encoding", {"<< /Subtype /Type3 /Encoding 3 >>"}, true},
      {"symbolic TrueType",
       {"<< /Subtype /TrueType /BaseFont /ABCDEF+Symbol /FontDescriptor " + element_ref(1) + " >>", "<< /Flags 4 >>"},
       false},
      {"symbolic Symbol",
       {"<< /Subtype /TrueType /BaseFont /Symbol /FontDescriptor " + element_ref(1) + " >>", "<< /Flags 4 >>"},
       true},
      {"non-symbolic TrueType",
       {"<< /Subtype /TrueType /BaseFont /Arial /FontDescriptor " + element_ref(1) + " >>", "<< /Flags 32 >>"},
       true},
      {"symbolic with a named encoding",
       {"<< /Subtype /Type1 /Encoding /WinAnsiEncoding /FontDescriptor << /Flags 4 >> >>"},
       true},
  };
  for (const FontCase& c : cases) {
    SCOPED_TRACE(c.name);
    TaggedFixture fixture;
    fixture.root_kids = "[]";
    fixture.objects = c.objects;
    ContentSurvey survey;
    // The survey names fonts by object id under the index of the page that uses them; the font is
    // the first object, so it has the first element's number.
    survey.fonts_used[0].insert({kFirstElement, 0});
    EXPECT_EQ(check(fixture, R::CharacterEncoding, survey).empty(), c.passes);
  }
}

TEST(UntaggedChecks, AFailingFontIsReportedOnceOnItsFirstPage) {
  TaggedFixture fixture;
  fixture.root_kids = "[]";
  fixture.objects = {"<< /Subtype /Type3 >>"};
  ContentSurvey survey;
  survey.fonts_used[1].insert({kFirstElement, 0});
  survey.fonts_used[4].insert({kFirstElement, 0});
  // The default selection holds only page 0, yet the font on page 1 is reported: this rule goes by
  // the pages in the survey.
  const auto findings = check(fixture, R::CharacterEncoding, survey);
  ASSERT_EQ(findings.size(), 1u);
  // Page index 1 is "page 2" in the message, and "(unnamed)" stands in because the font has no
  // BaseFont.
  EXPECT_EQ(findings[0], (Finding{1, "Font (unnamed) on page 2 doesn't map its characters to Unicode"}));
}

TEST(UntaggedChecks, FieldDescriptionsNameTheFullField) {
  // A radio group with two widgets and no tooltip, a described text field, a field whose tooltip
  // is blank, and a widget with neither T nor Parent.
  TaggedFixture fixture;
  fixture.root_kids = "[]";
  fixture.objects = {
      "<< /T (form) >>",                                   // 6
      "<< /T (choice) /Parent 6 0 R /FT /Btn >>",          // 7
      "<< /Subtype /Widget /Parent 7 0 R >>",              // 8
      "<< /Subtype /Widget /Parent 7 0 R >>",              // 9
      "<< /Subtype /Widget /T (name) /TU (Your name) >>",  // 10
      "<< /Subtype /Widget /T (blank) /TU (  ) >>",        // 11
      "<< /Subtype /Widget >>",                            // 12
  };
  fixture.page_extra = "/Annots [8 0 R 9 0 R 10 0 R 11 0 R 12 0 R]";
  // Widgets 8 and 9 lead to the same field 7, so it is reported once, under the T values joined
  // from the top: "form" and "choice" give "form.choice". A tooltip of spaces counts as none, and
  // widget 12 is left out because it has no field name to report.
  EXPECT_EQ(messages(check(fixture, R::FieldDescriptions)),
            (std::vector<std::string>{"Field \"form.choice\" on page 1 has no description (tooltip)",
                                      "Field \"blank\" on page 1 has no description (tooltip)"}));
  // Index 1 is object 7, the parent, so one tooltip there covers both of its widgets; index 5 is
  // object 11, the field with the blank one.
  fixture.objects[1] = "<< /T (choice) /TU (Pick one) /Parent 6 0 R >>";
  fixture.objects[5] = "<< /Subtype /Widget /T (blank) /TU (Anything) >>";
  EXPECT_TRUE(check(fixture, R::FieldDescriptions).empty());
}

}  // namespace
}  // namespace quirelet::a11y::test
