// The script node tree: SOM paths, instances from the data, values, overrides, page areas and
// the collected scripts.
#include "quirelet/xfa/script_nodes.hpp"

#include <gtest/gtest.h>

namespace quirelet::xfa {
namespace {

// Wraps the body in the packet and template elements the parser looks for, so each test writes
// just its subforms. A parse error is recorded as a failed expectation and an empty template is
// returned, so the test runs on instead of dereferencing a missing result.
XfaTemplate parse(const std::string& body) {
  auto parsed = parse_xfa_template(
      "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\"><template "
      "xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\">" +
      body + "</template></xdp:xdp>");
  EXPECT_TRUE(parsed.has_value()) << (parsed ? "" : parsed.error().fmt());
  return parsed ? std::move(parsed->xfa_template) : XfaTemplate{};
}

XfaDataTree data(const std::string& body) {
  // The body becomes the content of xfa:data, so its top element, such as <f>, has to match the
  // name of the template's root subform for its values to bind.
  auto tree = parse_xfa_datasets("<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data>" +
                                 body + "</xfa:data></xfa:datasets>");
  EXPECT_TRUE(tree.has_value());
  return tree ? std::move(*tree) : XfaDataTree{};
}

// Every node as "som=value" in pre-order, separated by spaces; the root first.
void list(const ScriptNode& node, std::string& out) {
  if (!out.empty()) out += ' ';
  // An empty value adds no "=", which lets the expected strings tell a node without a value from
  // one that has a value.
  out += node.som + (node.value.empty() ? "" : "=" + node.value);
  for (const ScriptNode& child : node.children) list(child, out);
}
std::string listing(const ScriptNodeTree& tree) {
  std::string out;
  list(tree.root, out);
  return out;
}

TEST(ScriptNodeTree, SomPathsFollowNamesAndSiblingIndexes) {
  // A null name adds no step and the index is ignored, so the children of an unnamed container are
  // addressed as if they belonged to its parent.
  EXPECT_EQ(som_child_path("form1[0]", nullptr, 0), "form1[0]");
  const std::string addr = "addr";
  EXPECT_EQ(som_child_path("form1[0]", &addr, 2), "form1[0].addr[2]");
  // With an empty parent path the dot is left out too, so a path does not start with a separator.
  EXPECT_EQ(som_child_path("", &addr, 2), "addr[2]");

  const XfaTemplate t = parse(
      "<subform name=\"f\"><field name=\"a\"/><field name=\"a\"/><field/><field/>"
      "<subform><field name=\"x\"/></subform><subform><field name=\"x\"/></subform>"
      "<draw name=\"d\"><value><text> shown </text></value></draw></subform>");
  const ScriptNodeTree tree = build_script_node_tree(t, nullptr, {});
  // The two fields named a count up as a[0] and a[1], while both unnamed fields get field[0]. Each
  // unnamed subform shows the path of its parent, f[0], and counts its own children afresh, so
  // x[0] appears twice. A path is therefore no unique key. The draw's text keeps its outer spaces,
  // hence the gap after "=".
  EXPECT_EQ(listing(tree),
            "f[0] f[0].a[0] f[0].a[1] f[0].field[0] f[0].field[0] f[0] f[0].x[0] f[0] f[0].x[0] f[0].d[0]= shown ");
  // The name is still filled in where the path has no step for the node: index 4 is the first
  // unnamed subform, after two a fields and two unnamed ones.
  EXPECT_EQ(tree.root.children[4].name, "#subform");
  EXPECT_EQ(tree.root.children[2].name, "field");
  EXPECT_EQ(tree.root.node_class, ScriptNodeClass::Subform);
  EXPECT_EQ(tree.root.children[6].node_class, ScriptNodeClass::Draw);
  EXPECT_FALSE(tree.truncated);

  // An unnamed root has an empty path, and its field starts a path of its own.
  const ScriptNodeTree unnamed = build_script_node_tree(parse("<subform><field name=\"x\"/></subform>"), nullptr, {});
  EXPECT_EQ(unnamed.root.som, "");
  ASSERT_EQ(unnamed.root.children.size(), 1u);
  EXPECT_EQ(unnamed.root.children[0].som, "x[0]");
}

TEST(ScriptNodeTree, InstancesComeFromTheDataOrTheTemplate) {
  const std::string subforms =
      "<subform name=\"f\">"
      "<subform name=\"s\"><occur max=\"-1\"/><field name=\"v\"/></subform>"
      "<subform name=\"one\"><occur max=\"1\"/></subform>"
      "<subform name=\"two\"><occur max=\"2\"/></subform>"
      "<subform name=\"four\"><occur initial=\"4\" max=\"-1\"/></subform>"
      "</subform>";
  const XfaTemplate t = parse(subforms);
  // The data gives three s, two one and three two elements, but no four, so each occurrence rule
  // of the template meets a different case.
  const XfaDataTree d = data("<f><s><v>1</v></s><s><v> 2 </v></s><s/><one/><one/><two/><two/><two/></f>");
  const ScriptNodeTree tree = build_script_node_tree(t, &d, {});
  // The unlimited s gets a node for each of its three data elements, the last with an empty v. The
  // surplus data is dropped for one (max 1) and two (max 2). Without any data, four falls back to
  // its initial count of 4. Bound text is trimmed, so " 2 " becomes 2.
  EXPECT_EQ(listing(tree),
            "f[0] f[0].s[0] f[0].s[0].v[0]=1 f[0].s[1] f[0].s[1].v[0]=2 f[0].s[2] f[0].s[2].v[0] f[0].one[0] "
            "f[0].two[0] f[0].two[1] f[0].four[0] f[0].four[1] f[0].four[2] f[0].four[3]");
  EXPECT_TRUE(tree.root.children[0].repeatable);
  // A max of -1 means no upper limit and is held as an empty optional, not as a number.
  EXPECT_EQ(tree.root.children[0].occur_max, std::nullopt);
  // Index 3 follows the three s nodes, so this is one, whose max of 1 rules out a second instance.
  EXPECT_FALSE(tree.root.children[3].repeatable);

  std::string many = "<f>";
  for (int i = 0; i < 80; ++i) many += "<s/>";
  const XfaDataTree lots = data(many + "</f>");
  const ScriptNodeTree capped = build_script_node_tree(t, &lots, {});
  // Even an unlimited subform stops at 50 instances, here from 80 data elements. Counting by name
  // leaves out the other subforms of the same root.
  EXPECT_EQ(std::count_if(capped.root.children.begin(), capped.root.children.end(),
                          [](const ScriptNode& n) { return n.name == "s"; }),
            50);
}

TEST(ScriptNodeTree, ValuesGroupsAndOverrides) {
  const XfaTemplate t = parse(
      "<subform name=\"f\">"
      "<field name=\"t\"><value><text>template</text></value></field>"
      "<field name=\"u\"><value><text>template</text></value></field>"
      "<field name=\"c\"><ui><choiceList/></ui><items><text>Yes</text><text>No</text></items>"
      "<items save=\"1\"><text>1</text><text>0</text></items></field>"
      "<field name=\"n\" access=\"readOnly\"><ui><numericEdit/></ui></field>"
      "<exclGroup name=\"g\"><field><items><text>1</text></items></field><field><items><text>2</text></items></field>"
      "</exclGroup>"
      "</subform>");
  // The fields u and n have no data here, so u keeps its template value. The value for g belongs
  // to the group as a whole and not to one of its fields.
  const XfaDataTree d = data("<f><t>  </t><c>Yes</c><g>2</g></f>");
  XfaOverrides overrides;
  // Overrides are keyed by the full path with every index, the same text that a node carries in
  // som.
  overrides.presence["f[0].t[0]"] = "hidden";
  overrides.access["f[0].u[0]"] = "readOnly";
  const ScriptNodeTree tree = build_script_node_tree(t, &d, overrides);
  const auto& kids = tree.root.children;
  EXPECT_EQ(kids[0].value, "template");  // blank data shows the template value
  EXPECT_EQ(kids[0].presence, "hidden");
  EXPECT_EQ(kids[1].access, "readOnly");
  EXPECT_EQ(kids[2].value, "1");  // the display item's save text
  // This readOnly comes from the template's own attribute, whereas the one on u came from the
  // override.
  EXPECT_EQ(kids[3].access, "readOnly");
  // The numericEdit widget is enough to mark the field numeric, since it has no value element.
  EXPECT_TRUE(kids[3].numeric);
  const ScriptNode& group = kids[4];
  EXPECT_EQ(group.node_class, ScriptNodeClass::ExclGroup);
  // The group holds the chosen value 2. The member whose item is 2 repeats it and the other member
  // stays empty, which is how the selected button is told apart.
  EXPECT_EQ(group.value, "2");
  ASSERT_EQ(group.children.size(), 2u);
  EXPECT_EQ(group.children[0].som, "f[0].g[0].field[0]");
  EXPECT_EQ(group.children[0].value, "");
  EXPECT_EQ(group.children[1].value, "2");
  EXPECT_EQ(group.presence, "visible");
  EXPECT_EQ(group.access, "open");
}

TEST(ScriptNodeTree, PageAreasFollowTheRootsChildren) {
  const XfaTemplate t = parse(
      "<subform name=\"f\"><field name=\"a\"/>"
      "<pageSet><pageArea name=\"P\"><field name=\"x\"/></pageArea><pageArea/>"
      "<pageArea><draw name=\"n\"/></pageArea></pageSet></subform>");
  const ScriptNodeTree tree = build_script_node_tree(t, nullptr, {});
  // Page areas come after the root's own children, and their paths start afresh without f[0]. The
  // empty second page area gives no node but still uses up a position, so the third one is
  // #pageArea[2].
  EXPECT_EQ(listing(tree), "f[0] f[0].a[0] P[0] P[0].x[0] #pageArea[2] #pageArea[2].n[0]");
  EXPECT_EQ(tree.root.children[2].name, "#pageArea");
  EXPECT_EQ(tree.root.children[1].node_class, ScriptNodeClass::Area);
}

TEST(ScriptNodeTree, CollectsScriptsWithTheirPaths) {
  const XfaTemplate t = parse(
      "<subform name=\"f\"><event activity=\"initialize\"><script>1</script></event>"
      "<field name=\"a\"><event activity=\"click\"><script>   </script></event>"
      "<event activity=\"exit\"><script contentType=\"application/x-javascript\">go()</script></event>"
      "<calculate><script>2</script></calculate>"
      "<validate><message><text>bad</text></message><script>3</script></validate></field></subform>");
  const ScriptNodeTree tree = build_script_node_tree(t, nullptr, {});
  // A node's scripts precede those of its children. Within the field the order is events, then
  // calculate, then validate. The blank click script gives no entry, and the validate entry
  // carries its message. The last member is true for scripts without a content type and false for
  // the JavaScript one.
  const std::vector<XfaScriptEntry> expected{
      {"f[0]", "initialize", "1", std::nullopt, true},
      {"f[0].a[0]", "exit", "go()", std::nullopt, false},
      {"f[0].a[0]", "calculate", "2", std::nullopt, true},
      {"f[0].a[0]", "validate", "3", "bad", true},
  };
  EXPECT_EQ(tree.scripts, expected);
}

TEST(ScriptNodeTree, BudgetsEndTheWalk) {
  // The walk state refers to its overrides by pointer, so the empty set must outlive the calls
  // that use it.
  ScriptWalkState state;
  XfaOverrides none;
  state.overrides = &none;
  // Room is left for two more nodes, so of the five fields below the first two become nodes, and
  // the flag records that the rest was cut.
  state.node_count = kMaxScriptNodes - 2;
  XfaField field;
  field.common.name = "x";
  std::vector<XfaNode> fields(5, XfaNode(field));
  const auto nodes = build_child_script_nodes(state, fields, "f[0]", 1);
  EXPECT_EQ(nodes.size(), 2u);
  EXPECT_TRUE(state.truncated);
  // This call takes no walk state, so the spent budget above does not affect it.
  EXPECT_EQ(group_fields_as_nodes({field, field}).size(), 2u);

  ScriptWalkState full;
  full.overrides = &none;
  full.scripts.resize(kMaxScriptEntries);
  XfaField scripted = field;
  scripted.events.push_back({"click", "1", true});
  const auto walked = build_child_script_nodes(full, {XfaNode(scripted)}, "", 0);
  // A full script list costs the node its script but not its place in the tree; the flag is still
  // set.
  EXPECT_EQ(walked.size(), 1u);
  EXPECT_EQ(full.scripts.size(), kMaxScriptEntries);
  EXPECT_TRUE(full.truncated);

  ScriptWalkState deep;
  deep.overrides = &none;
  EXPECT_TRUE(build_child_script_nodes(deep, {XfaNode(field)}, "", 65).empty());
  EXPECT_FALSE(deep.truncated);  // the depth limit alone leaves the flag unset
}

}  // namespace
}  // namespace quirelet::xfa
