// Listing, filling and resetting form fields through the tool dispatcher, on a small form.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "fixtures.hpp"
#include "quirelet/automation/dispatcher.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/testing/qpdf.hpp"

namespace quirelet::automation {
namespace {

// The answer of one call, or "error: " and the message.
Json call(ToolSession& session, std::string_view tool, std::string_view args) {
  // A refused call becomes a string, so a test can compare the whole message. An answer whose
  // first part is not JSON makes std::get throw and fails the test.
  ToolResult result = dispatch_tool(session, tool, Json::parse(args));
  if (!result) return "error: " + result.error().text();
  return std::get<Json>(result->front());
}

// Asks for a new listing on each call, so it shows the state after the latest change. The first
// field of that name is returned, or null when there is none.
Json field_named(ToolSession& session, std::string_view name, int doc = 1) {
  const Json listing = call(session, "form_fields", R"({"doc": )" + std::to_string(doc) + "}");
  for (const Json& field : listing.at("fields")) {
    if (field.at("name") == name) return field;
  }
  return nullptr;
}

class FormTools : public ::testing::Test {
 protected:
  // The sample form is opened first and has id 1 in every test of this class. A document opened
  // later in the same session gets id 2.
  void SetUp() override { fixtures::open_in(session, fixtures::form_document()); }
  ToolSession session;
};

TEST_F(FormTools, ListsEveryFieldWithItsRecord) {
  const Json listing = call(session, "form_fields", R"({"doc": 1})");
  ASSERT_TRUE(listing.is_object()) << listing;
  EXPECT_EQ(listing.at("count"), 6);
  std::vector<std::string> names;
  for (const Json& field : listing.at("fields")) names.push_back(field.at("name"));
  // The order is that of the form's /Fields array, with the radio group as one field although it
  // has two widgets.
  EXPECT_EQ(names, (std::vector<std::string>{"Name", "Qty", "Agree", "Colour", "Items", "Loose"}));

  // PDF measures upwards from the bottom of the page, the listing downwards from the top. On the
  // page of height 792 the widget's [100 600 300 620] becomes 792 - 620 = 172 and 792 - 600 = 192,
  // hence [100, 172, 300, 192].
  EXPECT_EQ(field_named(session, "Name"), Json::parse(R"({"name": "Name", "type": "text", "value": "Ann",
      "page": 1, "rect": [100, 172, 300, 192], "rotation": 0, "read_only": false, "required": false,
      "tooltip": "Your name", "multiline": false})"));
  EXPECT_EQ(field_named(session, "Qty").at("max_length"), 5);
  EXPECT_EQ(field_named(session, "Agree"), Json::parse(R"({"name": "Agree", "type": "checkbox", "value": false,
      "page": 1, "rect": [100, 272, 120, 292], "rotation": 0, "read_only": false, "required": false,
      "check_style": "check"})"));
  // The style is a default that depends on the kind of field: a circle for radio buttons, a check
  // for check boxes and no such member for a list.
  EXPECT_EQ(field_named(session, "Colour").at("check_style"), "circle");
  EXPECT_FALSE(field_named(session, "Items").contains("check_style"));
  const Json colour = field_named(session, "Colour");
  // A radio group that is off has no chosen option and reads null, whereas the check box above
  // reads false.
  EXPECT_EQ(colour.at("value"), nullptr);
  EXPECT_EQ(colour.at("options"), Json::parse(R"(["Red", "Blue"])"));
  const Json items = field_named(session, "Items");
  EXPECT_EQ(items.at("value"), Json::array());
  EXPECT_EQ(items.at("multi_select"), true);
  EXPECT_EQ(items.at("editable"), false);
  // The form gives its options as plain strings, so the same text serves as value and label.
  EXPECT_EQ(items.at("options").at(2), Json::parse(R"({"value": "c", "label": "c"})"));
  // The widget of this field is on no page, so the listing still has the field but gives null for
  // its page and rectangle.
  const Json loose = field_named(session, "Loose");
  EXPECT_EQ(loose.at("page"), nullptr);
  EXPECT_EQ(loose.at("rect"), nullptr);
}

// A form whose /Fields is empty while its page carries three widgets: a text field, a one-row list
// box (Honda, Ford, Toyota) and a check box.
std::string unlisted_widgets() {
  // Objects are numbered in the order they are added, from 1 for the catalog to 7 for the
  // appearance stream. The references are written out by hand, so a new object in between would
  // shift them.
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] /DA (/Helv 0 Tf 0 g) >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 6 0 R] /Resources << >> >>");
  pdf.add("<< /FT /Tx /T (Name) /Type /Annot /Subtype /Widget /Rect [100 700 300 720] /P 3 0 R >>");
  // The box is 18 points high with 12 point text, so there is room for one row only. That makes it
  // visible which option is drawn once Toyota is chosen.
  pdf.add(
      "<< /FT /Ch /T (List Box6) /Opt [(Honda) (Ford) (Toyota)] /DA (/Helv 12 Tf 0 g) /Type /Annot "
      "/Subtype /Widget /Rect [100 650 200 668] /P 3 0 R >>");
  pdf.add(
      "<< /FT /Btn /T (Agree) /V /Off /AS /Off /Type /Annot /Subtype /Widget /Rect [100 600 120 620] /P 3 0 R "
      "/AP << /N << /Yes 7 0 R /Off 7 0 R >> >> >>");
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "");
  return pdf.build("/Root 1 0 R");
}

// Returns the text another program reads from the page. Any tool name other than "mutool" runs
// pdftotext.
std::string page_text_after(const std::vector<std::uint8_t>& pdf, const std::string& tool) {
  // The process id keeps test processes that run at the same time from writing to the same file.
  const auto path = std::filesystem::temp_directory_path() / ("form-tools-" + std::to_string(::getpid()) + ".pdf");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(pdf.data()), static_cast<std::streamsize>(pdf.size()));
  const auto run = tool == "mutool"
                       ? testing::run_program({"/usr/bin/mutool", "draw", "-q", "-F", "txt", path.string()})
                       : testing::run_program({"/usr/bin/pdftotext", path.string(), "-"});
  std::filesystem::remove(path);
  return run.output;
}

TEST_F(FormTools, FieldsOutsideTheFieldListAreListedFilledAndFlattened) {
  const std::uint64_t id = fixtures::open_in(session, unlisted_widgets(), "unlisted.pdf");
  // Left without its closing brace on purpose: each call below adds either "}" or further members
  // and then the brace.
  const std::string doc = R"({"doc": 2)";
  const Json listing = call(session, "form_fields", doc + "}");
  ASSERT_EQ(listing.at("count"), 3) << listing;
  for (const Json& field : listing.at("fields")) {
    EXPECT_EQ(field.at("listed"), false) << field;
    EXPECT_EQ(field.at("page"), 1) << field;
    EXPECT_EQ(field.at("note"), "not in the form's /Fields: found through its widget on the page");
  }
  const Json filled =
      call(session, "form_fill", doc + R"(, "values": {"Name": "Bob", "List Box6": "Toyota", "Agree": true}})");
  ASSERT_TRUE(filled.is_object()) << filled;
  EXPECT_EQ(field_named(session, "List Box6", 2).at("value"), "Toyota");
  EXPECT_EQ(field_named(session, "Name", 2).at("value"), "Bob");
  EXPECT_EQ(field_named(session, "Agree", 2).at("value"), true);

  // The filled file is sound and keeps the form's list as it was: the values live in the fields.
  const auto saved = cos::save(*session.engine.find(id)->document, cos::SaveOptions{});
  ASSERT_TRUE(saved.has_value());
  // Exit code 0 is required, so even a warning from qpdf fails the check.
  EXPECT_EQ(testing::run_qpdf("--check", *saved, testing::QpdfOutput::None).exit_code, 0);
  // Filling must not add the fields to the form's own list, so the empty array is looked for in
  // the saved bytes.
  EXPECT_NE(testing::text_of(*saved).find("/Fields []"), std::string::npos);
  // The one-row list shows the chosen option, and flattening bakes that one into the page.
  ASSERT_TRUE(call(session, "doc_flatten", doc + R"(, "comments": false})").is_object());
  const auto flat = cos::save(*session.engine.find(id)->document, cos::SaveOptions{});
  ASSERT_TRUE(flat.has_value());
  // Two independent readers have to agree on the flattened text. Toyota must be there and Honda,
  // the first option, must not, which shows that the page carries the chosen row and not the top
  // of the list.
  for (const std::string tool : {"mutool", "pdftotext"}) {
    SCOPED_TRACE(tool);
    const std::string text = page_text_after(*flat, tool);
    EXPECT_NE(text.find("Toyota"), std::string::npos) << text;
    EXPECT_EQ(text.find("Honda"), std::string::npos) << text;
    EXPECT_NE(text.find("Bob"), std::string::npos) << text;
  }
  // Flattening turns the widgets into page content, so the search through the page finds no field
  // any more.
  EXPECT_EQ(call(session, "form_fields", doc + "}").at("count"), 0);
}

TEST_F(FormTools, DocumentWithoutFormListsNothing) {
  fixtures::open_in(session, fixtures::letter_pages(1), "plain.pdf");
  EXPECT_EQ(call(session, "form_fields", R"({"doc": 2})"), Json::parse(R"({"count": 0, "fields": []})"));
}

TEST_F(FormTools, FillSetsEveryKindInOneUndoStep) {
  // The number 3 is accepted for a text field and stored as the string "3".
  const Json summary = call(session, "form_fill", R"({"doc": 1, "values": {"Name": "Bob", "Agree": true,
      "Colour": "Blue", "Items": ["a", "c"], "Qty": 3}})");
  ASSERT_TRUE(summary.is_object()) << summary;
  EXPECT_EQ(summary.at("filled"), 5);
  // A fill of several fields gets one general undo name. A fill of a single field, as below,
  // carries the field's name.
  EXPECT_EQ(summary.at("undo"), "Fill in form");
  EXPECT_EQ(summary.at("dirty"), true);
  EXPECT_EQ(field_named(session, "Name").at("value"), "Bob");
  EXPECT_EQ(field_named(session, "Agree").at("value"), true);
  EXPECT_EQ(field_named(session, "Colour").at("value"), "Blue");
  EXPECT_EQ(field_named(session, "Items").at("value"), Json::parse(R"(["a", "c"])"));
  EXPECT_EQ(field_named(session, "Qty").at("value"), "3");

  EXPECT_EQ(call(session, "form_fill", R"({"doc": 1, "values": {"Name": true}})").at("undo"), "Fill in Name");
  // Name is a text field, so the boolean is written as the word "true". The same value switches a
  // check box on.
  EXPECT_EQ(field_named(session, "Name").at("value"), "true");
  // Null clears the radio group and an empty string clears the list, which then reads as an empty
  // array and not as null.
  ASSERT_TRUE(call(session, "form_fill", R"({"doc": 1, "values": {"Colour": null, "Items": ""}})").is_object());
  EXPECT_EQ(field_named(session, "Colour").at("value"), nullptr);
  EXPECT_EQ(field_named(session, "Items").at("value"), Json::array());
}

TEST_F(FormTools, FillRefusesBadValuesWithoutChangingAnything) {
  // Shared ending of the messages for a value whose JSON type does not fit the field. The field's
  // name goes in front.
  const std::string wrong =
      ": use a string (text, radio option, choice), true/false (check box) or an array (multi-select list)";
  // The row with "Nope" also holds a valid value for Name, so it shows that one unknown name stops
  // the whole call. Names match by exact case, and null is refused for a text field although a
  // radio group accepts it. A list with a wrong element has its own message.
  const std::pair<const char*, std::string> cases[] = {
      {R"({"doc": 1, "values": "Name"})", "error: values must be an object of field name \u2192 value"},
      {R"({"doc": 1, "values": ["a"]})", "error: values must be an object of field name \u2192 value"},
      {R"({"doc": 1, "values": {}})", "error: values is empty"},
      {R"({"doc": 1, "values": {"Name": "x", "Nope\"": "y"}})",
       R"(error: there is no field named "Nope\"" (see form_fields))"},
      {R"({"doc": 1, "values": {"name": "x"}})", R"(error: there is no field named "name" (see form_fields))"},
      {R"({"doc": 1, "values": {"Name": null}})", "error: Name" + wrong},
      {R"({"doc": 1, "values": {"Agree": ["Yes"]}})", "error: Agree" + wrong},
      {R"({"doc": 1, "values": {"Name": {"a": 1}}})", "error: Name" + wrong},
      {R"({"doc": 1, "values": {"Items": ["a", 2]}})", "error: Items: list values must be strings"},
      {R"({"doc": 7, "values": {"Name": "x"}})", "error: no open document with id 7 (see doc_list)"},
  };
  for (const auto& [args, expected] : cases) EXPECT_EQ(call(session, "form_fill", args), expected) << args;
  const Json summary = call(session, "doc_list", "{}").at("documents").at(0);
  // After all the refused calls the document is still unchanged, has nothing to undo and keeps
  // "Ann", so no part of a refused fill was applied.
  EXPECT_EQ(summary.at("dirty"), false);
  EXPECT_EQ(summary.at("undo"), nullptr);
  EXPECT_EQ(field_named(session, "Name").at("value"), "Ann");
}

TEST_F(FormTools, ResetPutsAllOrListedFieldsBack) {
  call(session, "form_fill", R"({"doc": 1, "values": {"Name": "Bob", "Qty": "7", "Agree": true}})");
  // Only the listed field goes back, and Name keeps the "Bob" filled in above.
  const Json some = call(session, "form_reset", R"({"doc": 1, "fields": ["Qty"]})");
  ASSERT_TRUE(some.is_object()) << some;
  EXPECT_EQ(field_named(session, "Qty").at("value"), nullptr);
  EXPECT_EQ(field_named(session, "Name").at("value"), "Bob");
  // A null list means every field, the same as naming none.
  const Json all = call(session, "form_reset", R"({"doc": 1, "fields": null})");
  ASSERT_TRUE(all.is_object()) << all;
  // Resetting returns a field to its default value, not to the value the file was opened with. The
  // form gives Name the value "Ann" but no default, so it ends up empty.
  EXPECT_EQ(field_named(session, "Name").at("value"), nullptr);
  EXPECT_EQ(field_named(session, "Agree").at("value"), false);

  EXPECT_EQ(call(session, "form_reset", R"({"doc": 1, "fields": "Qty"})"), "error: fields must be an array of strings");
  // Only the start of the message is checked, so its exact words are left open for an unknown
  // name.
  const Json unknown = call(session, "form_reset", R"({"doc": 1, "fields": ["Nope"]})");
  EXPECT_TRUE(unknown.is_string() && unknown.get<std::string>().starts_with("error: ")) << unknown;
}

// doc_info's field values after a fill come from the form as filled: a check box without a value
// reads "Off", a list its values joined, a text field without a value none.
TEST_F(FormTools, TheDocumentReportShowsTheFilledValues) {
  // Four fields with different starting points: t has no value, c is a check box with neither
  // value nor appearance, l has both of its options selected and e holds "was".
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R 7 0 R] >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 6 0 R 7 0 R] >>");
  pdf.add("<< /FT /Tx /T (t) /Type /Annot /Subtype /Widget /Rect [72 700 272 720] /P 3 0 R >>");
  pdf.add("<< /FT /Btn /T (c) /Type /Annot /Subtype /Widget /Rect [72 660 90 678] /P 3 0 R >>");
  pdf.add(
      "<< /FT /Ch /Ff 2097152 /T (l) /Opt [(a) (b)] /V [(a) (b)] /Type /Annot /Subtype /Widget "
      "/Rect [72 560 272 640] /P 3 0 R >>");
  pdf.add("<< /FT /Tx /T (e) /V (was) /Type /Annot /Subtype /Widget /Rect [72 520 272 540] /P 3 0 R >>");
  // The fixture has already opened a document, so the id is taken from the call instead of being
  // written into the JSON.
  const std::uint64_t doc = fixtures::open_in(session, pdf.build("/Root 1 0 R"), "small.pdf");
  const std::string id = std::to_string(doc);
  // Only t and e are filled. The values of c and l in the report therefore come from the file as
  // built, next to the changed ones.
  ASSERT_TRUE(call(session, "form_fill", R"({"doc": )" + id + R"(, "values": {"t": "hello", "e": ""}})").is_object());
  const Json report = call(session, "doc_info", R"({"doc": )" + id + "}");
  std::map<std::string, Json> values;
  for (const Json& field : report.at("fields")) values[field.at("name").get<std::string>()] = field.at("value");
  EXPECT_EQ(values["t"], "hello");
  EXPECT_EQ(values["c"], "Off");
  EXPECT_EQ(values["l"], "a, b");
  // The empty string replaced "was", and an empty text is reported as no value.
  EXPECT_EQ(values["e"], nullptr);
}

TEST_F(FormTools, FilledValuesAreWhatQpdfReadsFromTheSavedFile) {
  if (!std::filesystem::exists("/usr/bin/qpdf")) GTEST_SKIP() << "qpdf missing";
  // The ë lies outside ASCII, so the name also shows whether text survives being encoded on saving
  // and decoded on reading.
  ASSERT_TRUE(call(session, "form_fill", R"({"doc": 1, "values": {"Name": "Zoë", "Colour": "Blue", "Agree": true}})")
                  .is_object());
  const auto bytes = session.engine.document_bytes(1);
  ASSERT_TRUE(bytes) << bytes.error().describe();
  // The folder is removed when this object goes out of scope, also when a failed ASSERT leaves the
  // test early.
  const fixtures::ScratchFolder folder("form-fill");
  // The length is passed along because a PDF may contain zero bytes, at which a plain C string
  // would end.
  folder.write("filled.pdf", std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  const std::string saved = (folder.path() / "filled.pdf").string();
  const auto check = quirelet::testing::run_program({"/usr/bin/qpdf", "--check", saved});
  EXPECT_EQ(check.exit_code, 0) << check.output;
  const auto json = quirelet::testing::run_program({"/usr/bin/qpdf", "--json", "--json-key=acroform", saved});
  ASSERT_EQ(json.exit_code, 0);
  std::map<std::string, Json> values;
  const Json report = Json::parse(json.output);
  for (const Json& field : report.at("acroform").at("fields")) {
    values[field.at("fullname").get<std::string>()] = field.at("value");
  }
  // Text comes back with qpdf's "u:" prefix, button states as PDF names with a slash. The true
  // given for Agree was saved as /Yes, the name of the "on" appearance in the sample form.
  EXPECT_EQ(values["Name"], "u:Zoë");
  EXPECT_EQ(values["Colour"], "/Blue");
  EXPECT_EQ(values["Agree"], "/Yes");

  // The saved bytes are also read by a new session, so the values can only come from the file and
  // not from the state of the one that filled it.
  ToolSession reopened;
  fixtures::open_in(reopened, std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  EXPECT_EQ(field_named(reopened, "Name").at("value"), "Zoë");
  EXPECT_EQ(field_named(reopened, "Colour").at("value"), "Blue");
}

}  // namespace
}  // namespace quirelet::automation
