// Laying dynamic forms out into their documents: the driver's pipeline end to end, checked by
// qpdf, pdftotext, mutool and pdftoppm; the stored layout record; and laying a form out again
// after scripts changed presence and access.
#include "quirelet/xfa/layout_driver.hpp"

#include <gtest/gtest.h>

#include "quirelet/testing/qpdf.hpp"
#include "quirelet/xfa/overrides.hpp"
#include "quirelet/xfa/pdf_writer.hpp"
#include "xfa_form_fixture.hpp"
#include "xfa_writer_fixture.hpp"

namespace quirelet::xfa {
namespace {

using testing::deref;
using testing::dict_of;

// Sits after the repeated rows in the flow, so the page it turns up on tells where the layout
// ended: page 3 with 40 rows, page 1 once the rows are hidden.
const std::string kFooter =
    "<draw name=\"footer\" w=\"4in\" h=\"0.3in\"><value><text>End of order</text></value></draw>";

// Gives the object numbers of the page tree root's direct kids, in order. It doesn't descend, so
// an intermediate node would be returned like a page; the caller checks each entry's /Type for
// that reason.
std::vector<std::uint32_t> page_numbers(const cos::CosDocument& document) {
  const cos::ObjectRef pages = deref(document, dict_of(testing::catalog_of(document)).get("Pages"));
  std::vector<std::uint32_t> out;
  if (const cos::CosObject* kids = dict_of(pages).get("Kids"))
    for (const cos::CosObject& kid : *kids->as_array()) out.push_back(kid.as_reference()->number);
  return out;
}

// Pages count from 1, and equal -f and -l values restrict the output to one page. The lone dash
// sends the text to standard output, where error messages are merged in; the exit status isn't
// returned.
std::string pdftotext_page(const std::filesystem::path& file, int page) {
  const auto run = quirelet::testing::run_shell("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                                " '" + file.string() + "' - 2>&1");
  return run.output;
}

TEST(XfaLayoutForm, LaysADynamicFormOutIntoRealPagesAndFields) {
  cos::CosDocument document =
      testing::load(testing::order_form_file(40, "/NeedsRendering true /Fields []", testing::order_template(kFooter)));
  ASSERT_TRUE(needs_xfa_layout(document));
  auto record = XfaLayoutForm(document);
  ASSERT_TRUE(record) << record.error().fmt();
  EXPECT_EQ(record->pages, 3u);
  // customer, 40 items, the check box, the radio group's parent and the button.
  EXPECT_EQ(record->fields, 44u);
  // The record handed back and the one stored in the document must be equal, since later readers
  // have just the stored one.
  EXPECT_EQ(read_xfa_layout_record(document), record);
  EXPECT_FALSE(needs_xfa_layout(document));
  // The stored record marks the form as done, so a second run is refused with the same error as a
  // document that is no XFA form. Laying out again goes through relayout_xfa_form instead.
  EXPECT_TRUE(XfaLayoutForm(document).error().is<XfaError::NotXfa>());

  const std::string saved = testing::save(document);
  const cos::CosDocument reread = testing::load(saved);
  const std::vector<std::uint32_t> pages = page_numbers(reread);
  ASSERT_EQ(pages.size(), 3u);
  std::size_t widgets = 0;
  for (const std::uint32_t page : pages) {
    const cos::CosDictionary& dict = dict_of(reread.get_object(page));
    EXPECT_EQ(dict.get_name("Type"), "Page");
    if (const cos::CosObject* annots = dict.get("Annots")) widgets += annots->as_array()->size();
  }
  // One more widget than fields: the radio group is a single entry in /Fields but shows two
  // buttons. The 43 other fields have one widget each, and 43 + 2 = 45.
  EXPECT_EQ(widgets, 45u);
  const cos::CosArray& fields = *dict_of(testing::acroform_of(reread)).get("Fields")->as_array();
  ASSERT_EQ(fields.size(), 44u);
  for (const cos::CosObject& field : fields) {
    const cos::CosDictionary& dict = dict_of(reread.resolve(field));
    // /T holds the field's own name and /QZSom its path in the form. A later layout needs that
    // path to tell generated fields from the document's own.
    EXPECT_TRUE(dict.contains("QZSom"));
    EXPECT_TRUE(dict.contains("T"));
  }
  // Maps SOM paths to field names, filled by one call per top-level field. Indexes in a path count
  // from 0 and the first "item" takes the bare name, so the 40th row is row[39] and its field is
  // item_39.
  FieldSomMap names;
  for (const cos::CosObject& field : fields)
    collect_field_som_names(reread, field.as_reference()->number, "", names, 0);
  EXPECT_EQ(names.at("form1[0].row[39].item[0]"), "item_39");
  EXPECT_EQ(names.at("form1[0].size[0]"), "size");

  // Everything above has run by now, so a skip costs just the checks by outside tools. The other
  // tools come after this gate and are skipped along with qpdf.
  if (!quirelet::testing::qpdf_available()) GTEST_SKIP() << "qpdf is not installed";
  const auto check =
      quirelet::testing::run_qpdf("--check", quirelet::testing::bytes(saved), quirelet::testing::QpdfOutput::None);
  EXPECT_EQ(check.exit_code, 0) << check.messages;
  testing::TempFolder folder;
  const auto file = folder.write("form.pdf", saved);
  if (testing::tool_installed("/usr/bin/pdftotext")) {
    EXPECT_NE(pdftotext_page(file, 1).find("Order form"), std::string::npos);
    EXPECT_NE(pdftotext_page(file, 1).find("Please list every item"), std::string::npos);
    // The heading belongs to the flow and isn't repeated on following pages.
    EXPECT_EQ(pdftotext_page(file, 2).find("Order form"), std::string::npos);
    EXPECT_NE(pdftotext_page(file, 3).find("End of order"), std::string::npos);
  }
  if (testing::tool_installed("/usr/bin/mutool")) {
    // mutool puts the page number in place of %d, so m3.png exists only if the third page was
    // drawn. The echo adds the exit status to the captured text, where the next check looks for
    // it.
    const auto drawn = quirelet::testing::run_shell("mutool draw -q -r 72 -o '" + (folder.path / "m%d.png").string() +
                                                    "' '" + file.string() + "' 2>&1; echo rc=$?");
    EXPECT_NE(drawn.output.find("rc=0"), std::string::npos) << drawn.output;
    EXPECT_TRUE(std::filesystem::exists(folder.path / "m3.png"));
  }
  if (testing::tool_installed("/usr/bin/pdftoppm")) {
    // pdftoppm pads page numbers to the width of the last one; with three pages that is a single
    // digit, hence p-3.png.
    const auto drawn = quirelet::testing::run_shell("pdftoppm -r 72 -png '" + file.string() + "' '" +
                                                    (folder.path / "p").string() + "' 2>&1; echo rc=$?");
    EXPECT_NE(drawn.output.find("rc=0"), std::string::npos) << drawn.output;
    EXPECT_TRUE(std::filesystem::exists(folder.path / "p-3.png"));
  }
}

TEST(NeedsXfaLayout, DynamicFormsOnly) {
  // An empty /Fields is enough to call for a layout. With fields present it takes /NeedsRendering
  // true, and a stored layout record rules it out even though /Fields is empty.
  const struct {
    const char* acroform;
    bool needs;
  } cases[] = {{"/NeedsRendering true /Fields []", true},
               {"/Fields []", true},
               {"/Fields [99 0 R]", false},
               {"/NeedsRendering true /Fields [99 0 R]", true},
               {"/Fields [] /QZXfaLayout << /Pages 1 >>", false}};
  for (const auto& c : cases) {
    const cos::CosDocument document = testing::load(testing::order_form_file(1, c.acroform));
    EXPECT_EQ(needs_xfa_layout(document), c.needs) << c.acroform;
  }
  EXPECT_FALSE(needs_xfa_layout(testing::host_document()));
}

TEST(XfaLayoutForm, FailuresLeaveTheDocumentAlone) {
  cos::CosDocument no_template =
      testing::load(testing::order_form_file(1, "/NeedsRendering true", "<config>nothing here</config>"));
  const auto failed = XfaLayoutForm(no_template);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().fmt(), "the XFA template could not be read: the XFA packets hold no template");
  // No object may be touched before the template has been read, so a failed run leaves nothing to
  // save.
  EXPECT_TRUE(no_template.changed_numbers().empty());
  cos::CosDocument plain = testing::host_document();
  EXPECT_TRUE(XfaLayoutForm(plain).error().is<XfaError::NotXfa>());
}

TEST(XfaLayoutForm, WithoutDatasetsTheTemplateValuesShow) {
  testing::XfaDocument doc;
  const std::string tpl = std::to_string(doc.builder.add_stream("", testing::order_template())) + " 0 R";
  cos::CosDocument document = testing::load(doc.build(tpl, "/NeedsRendering true"));
  auto record = XfaLayoutForm(document);
  ASSERT_TRUE(record) << record.error().fmt();
  EXPECT_EQ(record->pages, 1u);
  // With no data to repeat it, the row appears once: customer, one item, the check box, the radio
  // group and the button make 5.
  EXPECT_EQ(record->fields, 5u);
}

// Builds a file with a catalog and a form dictionary but no pages and no XFA packets; reading the
// record needs neither.
std::string record_file(const std::string& record) {
  quirelet::testing::PdfBuilder builder;
  const int form = builder.add("<< /Fields [] /QZXfaLayout " + record + " >>");
  const int catalog = builder.add("<< /Type /Catalog /AcroForm " + std::to_string(form) + " 0 R >>");
  return builder.build("/Root " + std::to_string(catalog) + " 0 R");
}

TEST(ReadXfaLayoutRecord, BoundsWhatItReads) {
  std::string many = "[";
  for (int i = 0; i < 150; ++i) many += "(w" + std::to_string(i) + ") ";
  many += "]";
  // Numbers outside the limits are clamped and unusable ones become 0: 2.0 counts as 2 but 2.5 as
  // 0, -3 as 0, 250000 pages as 100000 and 5000000 fields as 1000000. Of 150 warnings 100 are
  // kept, and entries that aren't strings are passed over. An empty dictionary still gives a
  // record.
  const struct {
    std::string record;
    std::uint64_t pages;
    std::uint64_t fields;
    std::size_t warnings;
  } cases[] = {
      {"<< /Pages 2.0 /Fields 5000000 /Warnings " + many + " >>", 2, 1000000, 100},
      {"<< /Pages 2.5 /Fields -3 /Warnings [(a) 7 (b) /c] >>", 0, 0, 2},
      {"<< /Pages 250000 /Fields 12 >>", 100000, 12, 0},
      {"<< /Pages /Two /Fields 1e400 >>", 0, 0, 0},
      {"<< >>", 0, 0, 0},
  };
  for (const auto& c : cases) {
    const auto record = read_xfa_layout_record(testing::load(record_file(c.record)));
    ASSERT_TRUE(record) << c.record;
    EXPECT_EQ(record->pages, c.pages) << c.record;
    EXPECT_EQ(record->fields, c.fields) << c.record;
    EXPECT_EQ(record->warnings.size(), c.warnings) << c.record;
  }
  const auto mixed = read_xfa_layout_record(testing::load(record_file("<< /Warnings [(a) 7 (b)] >>")));
  EXPECT_EQ(mixed->warnings, (std::vector<std::string>{"a", "b"}));
  cos::CosDocument direct_root = testing::load(record_file("<< /Pages 1 >>"));
  // The catalog is put into the trailer as a direct dictionary here; the record is found only when
  // /Root is a reference.
  direct_root.set_trailer_entry("Root", dict_of(testing::catalog_of(direct_root)).clone());
  EXPECT_FALSE(read_xfa_layout_record(direct_root));
  EXPECT_FALSE(read_xfa_layout_record(testing::load(record_file("(not a dictionary)"))));
}

TEST(RelayoutXfaForm, OverridesChangeThePagesAndReplaceGeneratedFields) {
  cos::CosDocument document = testing::load(testing::order_form_file(
      40, "/NeedsRendering true /Fields [99 0 R << /T (direct) /QZSom (x) >>]", testing::order_template(kFooter)));
  // Fields of the document's own that a re-layout must keep: only references to generated
  // fields are removed, a direct element stays even with a SOM path.
  document.set_object({99, 0}, cos::CosObject(cos::CosDictionary{}));
  auto first = XfaLayoutForm(document);
  ASSERT_TRUE(first) << first.error().fmt();
  EXPECT_EQ(first->pages, 3u);

  XfaOverrides overrides;
  // The spaces must be trimmed for this to match. The path names the template's row, so this one
  // entry hides all 40 repetitions.
  overrides.presence["form1[0].row[0]"] = " hidden ";
  overrides.presence["form1[0].head[0]"] = "hidden";
  overrides.access["form1[0].customer[0]"] = "readOnly";
  // relayout_xfa_form takes no overrides, so they have to be in the document before the template
  // is read and laid out again.
  ASSERT_TRUE(write_xfa_overrides(document, overrides));
  auto parsed = read_xfa_template(document);
  ASSERT_TRUE(parsed);
  auto again = relayout_xfa_form(document, *parsed);
  ASSERT_TRUE(again) << again.error().fmt();
  // The rows are hidden: one page, their 40 fields gone.
  EXPECT_EQ(again->pages, 1u);
  EXPECT_EQ(again->fields, 4u);
  EXPECT_GT(again->packet_bytes, 0u);
  const cos::CosArray& fields = *dict_of(testing::acroform_of(document)).get("Fields")->as_array();
  // The two entries that were there before stay in front and the 4 new fields follow in layout
  // order, which puts customer at index 2.
  ASSERT_EQ(fields.size(), 6u);
  EXPECT_EQ(fields[0].as_reference()->number, 99u);
  ASSERT_NE(fields[1].as_dictionary(), nullptr);
  const cos::CosDictionary& customer = dict_of(document.resolve(fields[2]));
  // Bit 1 of /Ff is the read-only flag, set here by the access override.
  EXPECT_EQ(customer.get_integer("Ff"), 1);

  const std::string saved = testing::save(document);
  if (!quirelet::testing::qpdf_available() || !testing::tool_installed("/usr/bin/pdftotext")) GTEST_SKIP();
  EXPECT_EQ(quirelet::testing::run_qpdf("--check", quirelet::testing::bytes(saved), quirelet::testing::QpdfOutput::None)
                .exit_code,
            0);
  testing::TempFolder folder;
  const std::string text = pdftotext_page(folder.write("again.pdf", saved), 1);
  EXPECT_NE(text.find("End of order"), std::string::npos);
  EXPECT_EQ(text.find("Please list every item"), std::string::npos);
}

TEST(RelayoutXfaForm, RefusesWhatIsNoXfaForm) {
  cos::CosDocument plain = testing::host_document();
  // The document decides, not the template passed in: a form without XFA is refused before an
  // empty template could matter.
  EXPECT_TRUE(relayout_xfa_form(plain, XfaTemplate{}).error().is<XfaError::NotXfa>());
}

}  // namespace
}  // namespace quirelet::xfa
