/*
 * These tests move field values between a PDF's form fields and its XFA datasets packet, in both
 * directions. form_file builds the document, read_xfa_field_states lists its fields, and that list
 * is then either filled from the data or edited and written into the packet. The packet and the
 * form fields are separate stores: writing one leaves the other as it was, so the tests read both
 * back after saving. The remaining tests cover the parts around this path: matching a value to a
 * check box state, folding script changes into batches, and wording a summary of changes.
 */
#include <gtest/gtest.h>

#include "quirelet/testing/qpdf.hpp"
#include "quirelet/xfa/acroform_fields.hpp"
#include "quirelet/xfa/data.hpp"
#include "quirelet/xfa/datasets_store.hpp"
#include "quirelet/xfa/field_data.hpp"
#include "quirelet/xfa/overrides.hpp"
#include "quirelet/xfa/packets.hpp"
#include "xfa_fixture.hpp"

namespace quirelet::xfa {
namespace {

const std::string kTemplate =
    "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\"><subform name=\"form1\">"
    "<field name=\"name\"/><field name=\"when\"/><field name=\"ok\"/></subform></template>";
// The line breaks and indentation matter, because the rewrite test compares the whole packet text
// and expects everything but the edited values to survive.
const std::string kDatasets =
    "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\">\n  <xfa:data>\n    <form1>\n"
    "      <name>Bob</name>\n      <when>2024-03-05</when>\n      <ok>1</ok>\n    </form1>\n  </xfa:data>\n"
    "</xfa:datasets>";

// A form of three fields (a text field bound by SOM path, a date field and a check box) whose
// datasets packet is UTF-16LE with a byte-order mark.
std::string form_file(bool with_datasets = true) {
  testing::XfaDocument doc;
  // The first stream just opens the xdp element and the postamble closes it, so the packets form
  // well-formed XML only when joined in the order of the array.
  const std::string pre =
      std::to_string(doc.builder.add_stream("", "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\">")) + " 0 R";
  const std::string tpl = std::to_string(doc.builder.add_stream("", kTemplate)) + " 0 R";
  const std::vector<std::uint8_t> utf16 = encode_xfa_text(kDatasets, XfaTextEncoding::Utf16Le, true);
  const std::string ds = std::to_string(doc.builder.add_stream("", testing::bytes_text(utf16))) + " 0 R";
  const std::string post = std::to_string(doc.builder.add_stream("", "</xdp:xdp>")) + " 0 R";
  // The path has a #subform[0] step that the data lacks, and the field sits outside the form1
  // parent, so its plain name would not lead to form1/name.
  const int name = doc.builder.add("<< /T (name) /FT /Tx /V (old) /QZSom (form1[0].#subform[0].name[0]) >>");
  // The format script supplies the date picture, which lets the stored 2024-03-05 be shown as
  // 03/05/2024.
  const int when = doc.builder.add(
      "<< /T (when) /FT /Tx /AA << /F << /S /JavaScript /JS (AFDate_FormatEx\\(\"mm/dd/yyyy\"\\);) >> >> >>");
  // The on state is called Yes while the data holds 1, and the box is still expected to end up
  // checked.
  const int ok = doc.builder.add("<< /T (ok) /FT /Btn /V /Off /AS /Off /AP << /N << /Yes 1 0 R /Off 1 0 R >> >> >>");
  const int parent =
      doc.builder.add("<< /T (form1) /Kids [" + std::to_string(when) + " 0 R " + std::to_string(ok) + " 0 R] >>");
  const std::string fields = "/Fields [" + std::to_string(name) + " 0 R " + std::to_string(parent) + " 0 R]";
  const std::string xfa =
      with_datasets ? "[(preamble) " + pre + " (template) " + tpl + " (datasets) " + ds + " (postamble) " + post + "]"
                    : "[(preamble) " + pre + " (template) " + tpl + " (postamble) " + post + "]";
  return doc.build(xfa, fields);
}

std::vector<XfaFieldState> states(const cos::CosDocument& document) {
  return read_xfa_field_states(document);
}

TEST(ApplyXfaData, BindsByNameAndBySomPath) {
  const auto document = testing::load(form_file());
  const auto fields = states(document);
  // The order follows /Fields: first the field name, then the kids of form1, whose full names
  // carry the parent's.
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0].name, "name");
  EXPECT_EQ(fields[1].name, "form1.when");
  const auto updates = apply_xfa_data_to_fields(document, fields);
  ASSERT_EQ(updates.size(), 3u);
  EXPECT_EQ(std::get<XfaFieldText>(updates[0].value).text, "Bob");         // through QZSom: form1/name
  EXPECT_EQ(std::get<XfaFieldText>(updates[1].value).text, "03/05/2024");  // by full name, date picture
  EXPECT_TRUE(std::get<XfaFieldCheck>(updates[2].value).checked);
}

TEST(ValueSelectsOnState, MatchesOnValues) {
  // The value is trimmed, but its case has to match the state's name. With an empty state name,
  // any text such as "anything" selects the box, while the word off in capitals does not. An empty
  // value does not select On.
  EXPECT_TRUE(value_selects_on_state(" On ", "On"));
  EXPECT_FALSE(value_selects_on_state("on", "On"));
  EXPECT_FALSE(value_selects_on_state("OFF", ""));
  EXPECT_TRUE(value_selects_on_state("anything", ""));
  EXPECT_FALSE(value_selects_on_state("", "On"));
  EXPECT_FALSE(value_selects_on_state("yes", "1"));
}

std::string datasets_text(const cos::CosDocument& document, cos::ObjectId id) {
  const auto bytes = document.get_object(id.number)->as_stream()->decode(1 << 20);
  EXPECT_TRUE(bytes);
  EXPECT_GE(bytes->size(), 2u);
  // 0xFF opens the UTF-16LE byte-order mark, so this checks that the rewritten stream kept the
  // encoding of the original.
  EXPECT_EQ((*bytes)[0], 0xFF);
  return decode_xfa_text(*bytes)->text;
}

TEST(WriteFieldValues, RewritesTheDatasetsPacketAndTheFields) {
  QUIRELET_REQUIRE_QPDF();
  auto document = testing::load(form_file());
  auto fields = states(document);
  fields[0].state = XfaFieldText{"Ann"};
  fields[1].state = XfaFieldText{"12/31/2025"};
  fields[2].state = XfaFieldCheck{false};
  // The last argument names the stream written by an earlier edit; there is none yet.
  const auto first = write_field_values_to_xfa_data(document, fields, std::nullopt);
  ASSERT_TRUE(first) << first.error().fmt();
  ASSERT_TRUE(first->written_object);
  EXPECT_TRUE(first->notices.empty());
  std::string expected = kDatasets;
  expected.replace(expected.find("Bob"), 3, "Ann");
  // The shown date is turned back into the ISO form of the data, and an unchecked box leaves its
  // element empty.
  expected.replace(expected.find("2024-03-05"), 10, "2025-12-31");
  expected.replace(expected.find("<ok>1"), 5, "<ok>");
  EXPECT_EQ(datasets_text(document, *first->written_object), expected);
  // These go to the form fields alone. The box is set to checked although the data just got an
  // unchecked one, so that the two stores can be told apart after saving.
  for (const auto& update :
       std::vector<XfaFieldUpdate>{{"name", XfaFieldText{"Ann"}}, {"form1.ok", XfaFieldCheck{true}}})
    EXPECT_TRUE(set_acroform_field_value(document, fields, update));

  // A second edit replaces the stream written by the first.
  fields[0].state = XfaFieldText{"Cy"};
  const auto second = write_field_values_to_xfa_data(document, fields, first->written_object);
  ASSERT_TRUE(second);
  // The same object is reused, so repeated edits do not pile up streams in the document.
  EXPECT_EQ(second->written_object, first->written_object);

  const std::string saved = testing::save(document);
  const auto check =
      quirelet::testing::run_qpdf("--check", quirelet::testing::bytes(saved), quirelet::testing::QpdfOutput::None);
  EXPECT_EQ(check.exit_code, 0) << check.messages;
  const auto reread = testing::load(saved);
  const auto updates = apply_xfa_data_to_fields(reread, states(reread));
  ASSERT_EQ(updates.size(), 3u);
  // The data side shows the second edit, Cy, and the unchecked box, whereas the form fields read
  // at the end still hold Ann and a checked box.
  EXPECT_EQ(std::get<XfaFieldText>(updates[0].value).text, "Cy");
  EXPECT_EQ(std::get<XfaFieldText>(updates[1].value).text, "12/31/2025");
  EXPECT_FALSE(std::get<XfaFieldCheck>(updates[2].value).checked);
  const auto after = states(reread);
  EXPECT_EQ(std::get<XfaFieldText>(after[0].state).text, "Ann");
  EXPECT_TRUE(std::get<XfaFieldCheck>(after[2].state).checked);
}

TEST(WriteFieldValues, AddsADatasetsPacketBeforeThePostamble) {
  auto document = testing::load(form_file(false));
  auto fields = states(document);
  fields[0].state = XfaFieldText{"Ann"};
  const auto result = write_field_values_to_xfa_data(document, fields, std::nullopt);
  ASSERT_TRUE(result && result->written_object);
  const auto packets = read_xfa_packets(document);
  // Two things are checked: that reading worked, and that the document has packets at all.
  ASSERT_TRUE(packets && *packets);
  const auto data = parse_xfa_datasets((*packets)->xml);
  ASSERT_TRUE(data);
  EXPECT_EQ(read_data_value(*data, parse_som_path("form1.name")), "Ann");
  const auto& xml = (*packets)->xml;
  // The new packet must lie inside the xdp element. Placed after the closing tag, it would leave
  // the joined XML malformed.
  EXPECT_LT(xml.find("<xfa:datasets"), xml.find("</xdp:xdp>"));
}

TEST(StoreDataChanges, FoldsScriptChangesIntoBatches) {
  const auto steps = [](const char* path) { return parse_som_path(path); };
  const auto batches =
      data_change_batches({XfaDataChange::SetValue{steps("a"), "1"}, XfaDataChange::SetValue{steps("b"), "2"},
                           XfaDataChange::SetValue{steps("a"), "3"}, XfaDataChange::RemoveNode{steps("c")},
                           XfaDataChange::SetValue{steps("a"), "4"}});
  // The first three changes fold into one write. The removal closes that batch, so the later write
  // to a cannot move ahead of it and lands in a third batch.
  ASSERT_EQ(batches.size(), 3u);
  const auto& first = std::get<XfaDataBatch::Write>(batches[0]).entries;
  ASSERT_EQ(first.size(), 2u);
  // When a path is set twice in a batch the later value wins and takes the later position: a=1,
  // b=2, a=3 becomes b=2, a=3.
  EXPECT_EQ(first[0].value, "2");
  EXPECT_EQ(first[1].value, "3");
  EXPECT_EQ(first[1].path, "a[0]");
  EXPECT_EQ(std::get<XfaDataBatch::Remove>(batches[1]).steps, steps("c"));
  EXPECT_EQ(std::get<XfaDataBatch::Write>(batches[2]).entries[0].value, "4");
  const auto many = data_change_batches({XfaDataChange::SetInstances{steps("g"), "row", 20000}});
  // One request for 20000 rows is cut to 10000 entries.
  EXPECT_EQ(std::get<XfaDataBatch::Write>(many[0]).entries.size(), 10000u);
}

TEST(XfaChangeSummary, NamesTheCountsThatAreNotZero) {
  // The arguments are field values, rows and objects, in that order. A count of one takes the
  // singular, a zero count drops its part, and three zeros give an empty text.
  EXPECT_EQ(xfa_change_summary(1, 0, 0), "1 field value");
  EXPECT_EQ(xfa_change_summary(3, 1, 2), "3 field values, 1 added or removed row, 2 shown, hidden or locked objects");
  EXPECT_EQ(xfa_change_summary(0, 0, 0), "");
}

}  // namespace
}  // namespace quirelet::xfa
