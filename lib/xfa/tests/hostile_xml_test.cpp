/*
 * Feeds oversized, deeply nested and malformed XML to the template parser, and most of it to the
 * data reader or writer too, to check that it is refused with a message or read without exhausting
 * the stack.
 */
#include <gtest/gtest.h>

#include "quirelet/xfa/data.hpp"
#include "quirelet/xfa/data_writer.hpp"
#include "quirelet/xfa/template.hpp"

namespace quirelet::xfa {
namespace {

// The scan stops at "<!DOCTYPE", so no entity is ever declared, let alone expanded.
TEST(HostileXml, EntityBombIsRefusedAtItsDeclaration) {
  std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
  for (int i = 1; i < 10; ++i) bomb += "<!ENTITY lol" + std::to_string(i) + " \"" + std::string(10, '&') + "\">";
  bomb += "]><template><subform><field name=\"&lol9;\"/></subform></template>";
  const auto parsed = parse_xfa_template(bomb);
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error().fmt(),
            "the XFA template could not be read: template XML: document type declarations are not allowed");
  EXPECT_FALSE(parse_xfa_datasets(bomb));
}

TEST(HostileXml, ThreeMillionNodesAreRefusedBeforeTheTreeIsBuilt) {
  std::string huge = "<template><subform>";
  // Four bytes for each "<a/>", plus room for the outer tags.
  huge.reserve(3'000'000 * 4 + 64);
  for (int i = 0; i < 3'000'000; ++i) huge += "<a/>";
  huge += "</subform></template>";
  const auto parsed = parse_xfa_template(huge);
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error().fmt(),
            "the XFA template could not be read: template XML: the text has more than 2000000 nodes");
  EXPECT_FALSE(parse_xfa_datasets("<datasets><data>" + huge + "</data></datasets>"));
  XfaNotices notices;
  // The writer has a lower limit than the template parser, one million nodes against two.
  EXPECT_FALSE(write_xfa_data_batches("<datasets><data>" + huge + "</data></datasets>", false,
                                      {XfaDataBatch::Write{{{"a", {{"a", 0}}, "1", false}}}}, notices));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0],
            "The XFA data could not be read (the text has more than 1000000 nodes); the field values were "
            "not written to it");
}

// Open elements are kept in a vector and the tree is walked by parent links, so 200,000 levels
// cost heap, not stack. The data tree is cut at depth 64 but still counts as read.
TEST(HostileXml, DeepNestingIsReadWithoutRecursingThroughIt) {
  constexpr int kDepth = 200'000;
  std::string deep = "<template><subform>";
  for (int i = 0; i < kDepth; ++i) deep += "<subform>";
  for (int i = 0; i < kDepth; ++i) deep += "</subform>";
  deep += "</subform></template>";
  EXPECT_TRUE(parse_xfa_template(deep));
  std::string data = "<datasets><data>";
  for (int i = 0; i < kDepth; ++i) data += "<d>";
  for (int i = 0; i < kDepth; ++i) data += "</d>";
  EXPECT_TRUE(parse_xfa_datasets(data + "</data></datasets>"));
}

// "<a></b>" gets through the scan and is refused by pugixml; the others fail in the scan. In "<a
// b='1></a>" the open quote swallows every ">", so the tag never ends.
TEST(HostileXml, MalformedTextIsRefusedWithTheReadersMessage) {
  for (const char* text : {"<a>", "</a>", "<a></b>", "<a b='1></a>", "<a/><b/>", "text only", "<!-- open"}) {
    const auto parsed = parse_xfa_template(text);
    ASSERT_FALSE(parsed) << text;
    EXPECT_TRUE(parsed.error().fmt().starts_with("the XFA template could not be read: template XML: ")) << text;
  }
}

}  // namespace
}  // namespace quirelet::xfa
