// The rule table's identities and texts, and the text lookup every check shares.
#include "quirelet/a11y/rules.hpp"

#include <gtest/gtest.h>

#include "a11y_fixture.hpp"
#include "quirelet/a11y/structure_lookups.hpp"

namespace quirelet::a11y::test {
namespace {

TEST(Rules, IdsNameEveryRuleOnce) {
  for (std::uint8_t n = 0; n < kRuleCount; ++n) {
    const auto rule = static_cast<AccessibilityRule>(n);
    // The way there and back also proves the ids distinct: if two rules shared an id, one of them
    // would come back as the other.
    EXPECT_EQ(rule_from_id(rule_id(rule)), rule);
    EXPECT_FALSE(rule_help(rule).empty());
  }
  EXPECT_EQ(rule_from_id("Title"), std::nullopt);
  EXPECT_EQ(rule_name(AccessibilityRule::HeadingNesting), rule_description(AccessibilityRule::HeadingNesting));
  EXPECT_EQ(rule_category(AccessibilityRule::FieldDescriptions), RuleCategory::Forms);
  EXPECT_EQ(rule_category(AccessibilityRule::NavigationLinks), RuleCategory::PageContent);
  EXPECT_EQ(category_title(RuleCategory::AlternateText), "Alternate Text");
  EXPECT_EQ(status_short_name(RuleStatus::NeedsManualCheck), "Manual");
  EXPECT_EQ(status_label(RuleStatus::NeedsManualCheck), "Needs manual check");
  const auto selection = default_rule_selection();
  // Rule 7, color contrast, is the one of the 32 that isn't selected by default.
  EXPECT_EQ(selection.size(), 31u);
  EXPECT_FALSE(selection.contains(7));
}

// Text counts only if it is a string, given directly or through a reference, with something other
// than spaces in it. A name, a number, a stream, a reference to nothing and an absent key all read
// as no text, and what is found comes back trimmed.
TEST(Rules, NonblankTextUnderKey) {
  TaggedFixture fixture;
  fixture.objects = {"(  Resolved  )", "stream:text"};
  const cos::CosDocument doc = load_tagged(fixture);
  cos::CosDictionary dict;
  dict.set("Spaces", cos::CosObject::new_string("   "));
  dict.set("Name", cos::CosObject::new_name("en"));
  dict.set("Number", cos::CosObject(3));
  dict.set("Ref", cos::CosObject(cos::ObjectId{6, 0}));
  dict.set("Stream", cos::CosObject(cos::ObjectId{7, 0}));
  dict.set("Missing", cos::CosObject(cos::ObjectId{99, 0}));
  dict.set("Utf16", cos::CosObject(cos::CosString::from_text("\u00e9t\u00e9")));
  for (const char* key : {"Spaces", "Name", "Number", "Stream", "Missing", "Absent"})
    EXPECT_EQ(nonblank_text_under_key(doc, dict, key), std::nullopt) << key;
  EXPECT_EQ(nonblank_text_under_key(doc, dict, "Ref"), "Resolved");
  EXPECT_EQ(nonblank_text_under_key(doc, dict, "Utf16"), "\u00e9t\u00e9");
}

TEST(Rules, RoleMapStopsAtStandardTypesAndLoops) {
  // The document serves only to resolve references; the role map under test is the local one
  // below.
  const cos::CosDocument doc = load_tagged({});
  cos::CosDictionary role_map;
  role_map.set("Image", cos::CosObject::new_name("Figure"));
  role_map.set("Figure", cos::CosObject::new_name("Span"));
  role_map.set("A", cos::CosObject::new_name("B"));
  role_map.set("B", cos::CosObject::new_name("A"));
  role_map.set("Odd", cos::CosObject(3));
  // The lookup ends at Figure because that is a standard type, although the map would lead on to
  // Span.
  EXPECT_EQ(resolve_role(doc, role_map, "Image"), "Figure");
  EXPECT_EQ(resolve_role(doc, role_map, "Figure"), "Figure");
  // A leads to B and back to A, so no standard type is reached and the name asked for is returned.
  EXPECT_EQ(resolve_role(doc, role_map, "A"), "A");
  EXPECT_EQ(resolve_role(doc, role_map, "Odd"), "Odd");
  EXPECT_EQ(resolve_role(doc, role_map, "Unknown"), "Unknown");
}

TEST(Rules, ElementMcidsTakeIntegersAndMarkedContentReferences) {
  cos::CosDictionary element;
  cos::CosDictionary mcr;
  mcr.set("Type", cos::CosObject::new_name("MCR"));
  mcr.set("MCID", cos::CosObject(4.0));
  cos::CosDictionary bare;
  bare.set("MCID", cos::CosObject(5));
  element.set("K", cos::CosObject(cos::CosArray{cos::CosObject(3), cos::CosObject(std::move(mcr)),
                                                cos::CosObject(std::move(bare)), cos::CosObject(cos::ObjectId{9, 0}),
                                                cos::CosObject(2.5)}));
  // The real 4.0 is taken as 4 because it is whole, but 2.5 is dropped. The dictionary without
  // Type MCR and the reference are passed over, so 5 doesn't appear.
  EXPECT_EQ(element_mcids(element), (std::vector<std::int64_t>{3, 4}));
}

}  // namespace
}  // namespace quirelet::a11y::test
