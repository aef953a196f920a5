// The presence and access record kept in the document, the template copy it applies to, the map
// of laid-out fields by SOM path and the reading of the form's data.
#include <gtest/gtest.h>

#include "quirelet/xfa/overrides.hpp"
#include "quirelet/xfa/script_nodes.hpp"
#include "xfa_fixture.hpp"

namespace quirelet::xfa {
namespace {

// One presence key contains a two-byte UTF-8 character, so a test using this record also covers
// paths outside ASCII. The access entry names a field below the subform that the first presence
// entry hides.
XfaOverrides sample_record() {
  XfaOverrides record;
  record.presence["form1[0].sub1[0]"] = "hidden";
  record.presence["f\xC3\xBC[0]"] = "invisible";
  record.access["form1[0].sub1[0].name[0]"] = "readOnly";
  return record;
}

TEST(XfaOverridesStore, WritesAndReadsBack) {
  testing::XfaDocument doc;
  cos::CosDocument document = testing::load(doc.build("[]"));
  ASSERT_TRUE(write_xfa_overrides(document, sample_record()));
  // The record is read from a saved and reloaded document, so the maps have passed through file
  // syntax and not just through objects in memory.
  const cos::CosDocument reopened = testing::load(testing::save(document));
  const XfaOverrides back = read_xfa_overrides(reopened);
  EXPECT_EQ(back.presence, sample_record().presence);
  EXPECT_EQ(back.access, sample_record().access);

  const auto acroform = find_acroform(reopened);
  ASSERT_TRUE(acroform);
  EXPECT_TRUE(acroform->indirect);
  const cos::CosDictionary* stored = acroform->dictionary.get("QZXfaOverrides")->as_dictionary();
  ASSERT_NE(stored, nullptr);
  // Each map that has entries gets its own sub-dictionary, with Presence written ahead of Access.
  ASSERT_EQ(stored->size(), 2u);
  EXPECT_EQ(stored->entries()[0].key, "Presence");

  // Only the access map: the record holds Access alone; an empty record removes the entry.
  XfaOverrides access_only;
  access_only.access["x[0]"] = "protected";
  // A write replaces the stored record and does not merge with it. The document still held
  // Presence from the first write, yet only Access is left afterwards.
  ASSERT_TRUE(write_xfa_overrides(document, access_only));
  const auto after = find_acroform(document);
  const cos::CosDictionary* only = after->dictionary.get("QZXfaOverrides")->as_dictionary();
  ASSERT_EQ(only->size(), 1u);
  EXPECT_EQ(only->entries()[0].key, "Access");
  ASSERT_TRUE(write_xfa_overrides(document, {}));
  EXPECT_FALSE(find_acroform(document)->dictionary.contains("QZXfaOverrides"));
}

// Reading is lenient entry by entry: a value of the wrong type drops that entry, or that whole
// map, and the rest is still returned.
TEST(XfaOverridesStore, ReadsWhatIsReadableOfAMalformedRecord) {
  testing::XfaDocument doc;
  const int text = doc.builder.add("(hidden)");
  // In a PDF name #5B and #5D stand for the square brackets, so a#5B0#5D is the path a[0]. That
  // key occurs twice and the later value, visible, wins. The number under b[0] and the reference
  // to a string under c[0] are both dropped, and Access is no dictionary, so its map stays empty.
  cos::CosDocument document =
      testing::load(doc.build("[]", "/QZXfaOverrides << /Presence << /a#5B0#5D (hidden) /b#5B0#5D 5 /c#5B0#5D " +
                                        std::to_string(text) + " 0 R /a#5B0#5D (visible) >> /Access 7 >>"));
  const XfaOverrides read = read_xfa_overrides(document);
  EXPECT_EQ(read.presence, (std::map<std::string, std::string>{{"a[0]", "visible"}}));
  EXPECT_TRUE(read.access.empty());
}

// Paths in the record start at the root subform, so form1[0].sub1[0] is the root's first child.
// The sample's other presence path matches nothing in this template and has no effect.
TEST(XfaOverridesStore, TemplateCopyTakesTheRecord) {
  auto parsed = parse_xfa_template(
      "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\"><template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\">"
      "<subform name=\"form1\"><subform name=\"sub1\"><field name=\"name\"/></subform>"
      "<field name=\"other\" presence=\"hidden\"/></subform></template></xdp:xdp>");
  ASSERT_TRUE(parsed);
  XfaOverrides record = sample_record();
  // The template itself hides this field. The record's word takes precedence although it is not
  // one the presence values know, so the field ends up visible.
  record.presence["form1[0].other[0]"] = "collapsed";
  const XfaTemplate copy = template_with_overrides(parsed->xfa_template, record);
  const XfaSubform& sub1 = *copy.root.children[0].subform();
  EXPECT_EQ(sub1.common.presence, XfaPresence::Hidden);
  EXPECT_EQ(sub1.children[0].field()->access, XfaAccess::ReadOnly);
  EXPECT_EQ(copy.root.children[1].common().presence, XfaPresence::Visible);                  // any other word shows it
  EXPECT_EQ(parsed->xfa_template.root.children[0].common().presence, XfaPresence::Visible);  // untouched

  // The script tree shows the record's texts as stored.
  const ScriptNodeTree tree = build_script_node_tree(parsed->xfa_template, nullptr, record);
  EXPECT_EQ(tree.root.children[0].presence, "hidden");
  EXPECT_EQ(tree.root.children[0].children[0].access, "readOnly");
}

// Two paths to the same field are involved: the laid-out path, stored under QZSom and including
// the page, and the data path, which has no page step.
TEST(FieldSomMap, MapsLaidOutFieldsAndReadsTheData) {
  testing::XfaDocument doc;
  const int leaf = doc.builder.add("<< /T (name) /QZSom (form1[0].page1[0].name[0]) >>");
  // This kid has a path but no /T of its own, and the map leaves it out. The second top-level
  // field below has a name but no path and is left out as well.
  const int widget = doc.builder.add("<< /QZSom (form1[0].page1[0].widget[0]) >>");
  const int page =
      doc.builder.add("<< /T (page1) /Kids [" + std::to_string(leaf) + " 0 R " + std::to_string(widget) + " 0 R] >>");
  const int top = doc.builder.add("<< /T (form1) /Kids [" + std::to_string(page) + " 0 R] >>");
  // The opening and closing tags sit in separate streams, so the packets form well-formed XML only
  // once they are joined in array order.
  const int pre = doc.builder.add_stream("", "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\">");
  const int post = doc.builder.add_stream("", "</xdp:xdp>");
  const int tpl = doc.builder.add_stream("", "<template><subform name=\"form1\"/></template>");
  const int datasets = doc.builder.add_stream(
      "",
      "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><form1><name>Ann</name>"
      "</form1></xfa:data></xfa:datasets>");
  const cos::CosDocument document = testing::load(
      doc.build("[(preamble) " + std::to_string(pre) + " 0 R (template) " + std::to_string(tpl) + " 0 R (datasets) " +
                    std::to_string(datasets) + " 0 R (postamble) " + std::to_string(post) + " 0 R]",
                "/Fields [" + std::to_string(top) + " 0 R << /T (x) >>]"));
  const FieldSomMap map = map_fields_by_som(document);
  // The value is the full field name, built by joining the /T of each ancestor with dots: form1,
  // page1 and name.
  EXPECT_EQ(map, (FieldSomMap{{"form1[0].page1[0].name[0]", "form1.page1.name"}}));
  const auto data = read_xfa_data(document);
  ASSERT_TRUE(data);
  // The data has name directly below form1, so the lookup path leaves out page1[0].
  EXPECT_EQ(read_data_value(*data, parse_som_path("form1[0].name[0]")), "Ann");

  testing::XfaDocument plain;
  EXPECT_FALSE(read_xfa_data(testing::load(plain.build("[]"))));
}

}  // namespace
}  // namespace quirelet::xfa
