// The form tools on the real program: filling and listing in one script, and refusals.
#include <array>
#include <fstream>
#include <nlohmann/json.hpp>
#include <utility>

#include "pdf_oracles.hpp"
#include "printed_steps.hpp"
#include "program_folder.hpp"
#include "test_documents.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;

// One page with a text field "Name" and a check box "Agree".
std::string small_form() {
  // The builder numbers objects in the order they are added, and the strings below rely on it:
  // catalog 1, page tree 2, page 3, "Name" 4, "Agree" 5, the shared appearance 6. A new object
  // belongs at the end, or every later "N 0 R" has to change.
  quirelet::testing::PdfBuilder pdf;
  // The form dictionary sits inline in the catalog instead of being an object of its own. Tests
  // that start from this file therefore accept either an inline dictionary or a reference when
  // they read /AcroForm back.
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R] /DA (/Helv 0 Tf 0 g) >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R] >>");
  // Field and widget are one dictionary, so 4 0 R stands in both /Fields and /Annots. There is no
  // /V, /DV, /Ff or /MaxLen, so whatever a test later finds under those keys came from its script.
  pdf.add("<< /FT /Tx /T (Name) /Type /Annot /Subtype /Widget /Rect [72 700 272 720] /P 3 0 R >>");
  // The name of the on state is the /N key other than Off, here Yes. Both states point at the same
  // empty stream, and no /MK names a mark, so the style listed for this box before any change is a
  // default.
  pdf.add(
      "<< /FT /Btn /T (Agree) /V /Off /AS /Off /Type /Annot /Subtype /Widget /Rect [72 650 92 670] /P 3 0 R "
      "/AP << /N << /Yes 6 0 R /Off 6 0 R >> >> >>");
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "");
  return pdf.build("/Root 1 0 R");
}

using FormCommands = ProgramFolder;

// Step results are indexed from 0 with doc_open first, so steps[2] is the listing after the fill
// and steps[4] the one after the reset. Resetting only "Name" must leave "Agree" ticked.
TEST_F(FormCommands, ScriptFillsThenListsAndResets) {
  write("form.pdf", small_form());
  // "doc": 1 is the number of the first document opened, and later steps use it without reading it
  // from the reply. Relative paths in the script are resolved in the folder given with --root,
  // where write() put form.pdf.
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "form.pdf"}},
    {"tool": "form_fill", "args": {"doc": 1, "values": {"Name": "Bob", "Agree": true}}},
    {"tool": "form_fields", "args": {"doc": 1}},
    {"tool": "form_reset", "args": {"doc": 1, "fields": ["Name"]}},
    {"tool": "form_fields", "args": {"doc": 1}}])");
  // The local variable hides the fixture's run() from its own initializer onwards, so the call
  // needs this->. Tests that store the result under another name can call run() plainly.
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  // One printed result per step. This has to be an ASSERT, because the lines below index into the
  // vector and a shorter one would be read past its end.
  ASSERT_EQ(steps.size(), 5u) << run.out;
  EXPECT_EQ(steps[1].at("filled"), 2);
  EXPECT_EQ(steps[1].at("undo"), "Fill in form");
  EXPECT_EQ(steps[2].at("count"), 2);
  EXPECT_EQ(steps[2].at("fields").at(0).at("value"), "Bob");
  EXPECT_EQ(steps[2].at("fields").at(1).at("value"), true);
  // "Name" has no /DV to fall back to, so the reset leaves it without a value, listed as JSON null
  // and not as an empty string.
  EXPECT_EQ(steps[4].at("fields").at(0).at("value"), nullptr);
  EXPECT_EQ(steps[4].at("fields").at(1).at("value"), true);
}

// The mark a check box shows is listed, follows a change of it and goes back with its undo.
TEST_F(FormCommands, CheckStyleIsListedAndFollowsItsChange) {
  write("form.pdf", small_form());
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "form.pdf"}},
    {"tool": "form_fields", "args": {"doc": 1}},
    {"tool": "form_set_props", "args": {"doc": 1, "field": "Agree", "check_style": "Cross"}},
    {"tool": "form_fields", "args": {"doc": 1}},
    {"tool": "edit_undo", "args": {"doc": 1}},
    {"tool": "form_fields", "args": {"doc": 1}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 6u) << run.out;
  // The key is left out for a text field, not listed as null.
  EXPECT_FALSE(steps[1].at("fields").at(0).contains("check_style"));
  EXPECT_EQ(steps[1].at("fields").at(1).at("check_style"), "check");
  // The script asked for "Cross" and the listing says "cross": style names are accepted with a
  // capital and reported in lower case.
  EXPECT_EQ(steps[3].at("fields").at(1).at("check_style"), "cross");
  // One undo takes back the whole property change, so the listing after it matches the one before.
  EXPECT_EQ(steps[5].at("fields").at(1).at("check_style"), "check");
}

// A value outside Western European characters is drawn, not turned into "?": the filled file's
// text gives it back.
TEST_F(FormCommands, ValuesOutsideWesternEuropeanCharactersReadBack) {
  write("form.pdf", small_form());
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "form.pdf"}},
    {"tool": "form_fill", "args": {"doc": 1, "values": {"Name": "salad πʬ Привет"}}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "filled.pdf"}}])");
  const auto filled = run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(filled.exit_code, 0) << filled.err;
  // A second run of the program reads the saved file, so the text has to come from what was
  // written to disk and not from the state of the document that was filled.
  const auto text = run({"text", path("filled.pdf")});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_NE(text.out.find("salad πʬ Привет"), std::string::npos) << text.out;
}

// Each case opens the form and then runs one step that must fail. Messages count steps from 1, so
// the failing step is "step 2" although its index would be 1 in the printed results.
TEST_F(FormCommands, RefusalsEndWithStatusOne) {
  write("form.pdf", small_form());
  // The prefix opens the JSON array and each case closes it with its own "]", so the two are valid
  // JSON only when joined.
  const std::string prefix = R"([{"tool": "doc_open", "args": {"path": "form.pdf"}}, )";
  const std::pair<const char*, const char*> failures[] = {
      {R"({"tool": "form_fill", "args": {"doc": 1, "values": {"Nam": "x"}}}])",
       R"(step 2 (form_fill): there is no field named "Nam" (see form_fields))"},
      {R"({"tool": "form_fill", "args": {"doc": 1, "values": {"Agree": [true]}}}])",
       "step 2 (form_fill): Agree: use a string (text, radio option, choice), true/false (check box) or an array "
       "(multi-select list)"},
      {R"({"tool": "form_set_props", "args": {"doc": 1, "field": "Name", "rotation": 45}}])",
       "step 2 (form_set_props): rotation must be 0, 90, 180 or 270, not 45"},
      // Invisible and line-breaking characters are spelled out in the quoted name.
      {R"({"tool": "form_reset", "args": {"doc": 1, "fields": ["q\u00ad\u200b\u2028\u00a0\ue000\ufeff z\u00e9"]}}])",
       R"(step 2 (form_reset): there is no field named "q\u{ad}\u{200b}\u{2028}\u{a0}\u{e000}\u{feff} zé")"},
      {R"({"tool": "form_reset", "args": {"doc": 1, "fields": [1]}}])",
       "step 2 (form_reset): fields must be an array of strings"},
  };
  // The checks are EXPECT, so one wrong message doesn't stop the remaining cases, and the step is
  // printed to tell which one failed. bad.json is overwritten on each round.
  for (const auto& [step, message] : failures) {
    const std::string script = write("bad.json", prefix + step);
    const auto result = run({"run", "--script", script, "--root", folder_.string()});
    EXPECT_EQ(result.exit_code, 1) << step;
    // The whole error output is compared, final newline included, so an extra warning on that
    // stream fails the case too.
    EXPECT_EQ(result.err, "Vellumor-cli: " + std::string(message) + "\n");
  }
}

// One page, no form.
std::string blank_page() {
  // No /AcroForm here, so the first field a script adds must also bring the form dictionary into
  // being. The page is 792 points high, which the expected rectangles depend on.
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  return pdf.build("/Root 1 0 R");
}

// qpdf's description of every object of the file, by "obj:N 0 R" and "trailer".
Json qpdf_objects(const std::string& path) {
  // In qpdf's version 2 JSON the "qpdf" key holds two elements, a header and then the map of
  // objects, hence at(1). Any nonzero exit, which qpdf also uses for warnings, gives an empty
  // object, so callers assert that "trailer" exists before going on.
  const auto run = quirelet::testing::run_program({"/usr/bin/qpdf", "--json=2", "--json-key=qpdf", path});
  if (run.exit_code != 0) return Json::object();
  return Json::parse(run.output).at("qpdf").at(1);
}

// Turns a reference such as "4 0 R" into the key "obj:4 0 R". It works only for objects that are
// not streams: qpdf describes a stream under "stream" instead of "value", and at() would throw.
// The result points into objects, which must outlive it.
const Json& object_value(const Json& objects, const std::string& reference) {
  return objects.at("obj:" + reference).at("value");
}

// Builds a form from nothing and reads the saved file with qpdf and pdftotext, so the result
// doesn't rest on the program's own reader. Names left out of the script are made up by the tool
// ("Text1", "Check Box1"), and later steps rely on those exact names.
TEST_F(FormCommands, ScriptBuildsAFormThatOtherToolsRead) {
  write("blank.pdf", blank_page());
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "blank.pdf"}},
    {"tool": "form_add_field", "args": {"doc": 1, "page": 1, "type": "text", "rect": [272, 96, 72, 72]}},
    {"tool": "form_add_field", "args": {"doc": 1, "page": 1, "type": "radio", "group": "size", "rect": [72, 120, 92, 140]}},
    {"tool": "form_add_field", "args": {"doc": 1, "page": 1, "type": "radio", "group": "size", "export": "L",
                                        "rect": [100, 120, 120, 140]}},
    {"tool": "form_add_field", "args": {"doc": 1, "page": 1, "type": "combo", "name": "fruit", "options": ["Apple"],
                                        "rect": [72, 160, 272, 184]}},
    {"tool": "form_add_field", "args": {"doc": 1, "page": 1, "type": "checkbox", "rect": [72, 200, 92, 220]}},
    {"tool": "form_delete_field", "args": {"doc": 1, "field": "Check Box1"}},
    {"tool": "form_fill", "args": {"doc": 1, "values": {"Text1": "Written by a script"}}},
    {"tool": "form_fields", "args": {"doc": 1}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "built.pdf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 10u) << run.out;
  EXPECT_EQ(steps[1].at("field"), "Text1");
  EXPECT_EQ(steps[1].at("undo"), "Add field");
  EXPECT_EQ(steps[2].at("field"), "size");
  EXPECT_EQ(steps[3].at("field"), "size");  // joined the group
  EXPECT_EQ(steps[4].at("field"), "fruit");
  EXPECT_EQ(steps[5].at("field"), "Check Box1");
  EXPECT_EQ(steps[6].at("undo"), "Delete field");
  // Three fields remain: Text1, size and fruit. The two radio buttons share one field, and the
  // check box was deleted before the listing.
  EXPECT_EQ(steps[8].at("count"), 3);

  const std::string saved = (folder_ / "built.pdf").string();
  EXPECT_TRUE(qpdf_checks(saved));
  const Json objects = qpdf_objects(saved);
  ASSERT_TRUE(objects.contains("trailer")) << "qpdf could not describe the file";
  const std::string root = objects.at("trailer").at("value").at("/Root");
  const Json& catalog = object_value(objects, root);
  // Here the form has to be an object of its own: an inline dictionary would not convert to the
  // reference string that object_value needs.
  const Json& form = object_value(objects, catalog.at("/AcroForm"));
  ASSERT_EQ(form.at("/Fields").size(), 3u);
  // The three fonts must be in the form's shared resources even though the script never names a
  // font.
  for (const char* font : {"/Helv", "/TiRo", "/Cour"}) EXPECT_TRUE(form.at("/DR").at("/Font").contains(font)) << font;
  // With a single page, the first entry of /Kids is the page itself and not a further node of the
  // tree.
  const std::string page = object_value(objects, std::string(catalog.at("/Pages"))).at("/Kids")[0];
  const Json& annots = object_value(objects, page).at("/Annots");
  EXPECT_EQ(annots.size(), 4u);  // text, two radio buttons, combo; the deleted check box is gone
  for (const Json& widget : annots) {
    const Json& dict = object_value(objects, widget);
    EXPECT_EQ(dict.at("/Subtype"), "/Widget");
    // Each widget needs a stored appearance, so that a reader can show the field without building
    // one itself.
    EXPECT_TRUE(dict.contains("/AP"));
  }
  // The first field sits at the top-left of the page as displayed.
  const Json& text = object_value(objects, form.at("/Fields")[0]);
  // The script gave [272, 96, 72, 72], with its corners swapped and y counted down from the top.
  // Sorted, x runs from 72 to 272 and y from 72 to 96. Flipped on the 792-point page, y becomes
  // 792 - 96 = 696 to 792 - 72 = 720.
  EXPECT_EQ(text.at("/Rect"), Json::array({72, 696, 272, 720}));
  // qpdf marks a text string with "u:" and writes a name with its slash, so the prefix belongs to
  // the notation and not to the field's name.
  EXPECT_EQ(text.at("/T"), "u:Text1");
  if (std::filesystem::exists("/usr/bin/pdftotext")) {
    EXPECT_NE(pdftotext_pages(saved).at(0).find("Written by a script"), std::string::npos);
  }
}

// Type names are matched with their case, so "Text" is unknown while "text" works. Size has two
// separate limits: a height of 0.5 counts as empty, while 2 is a real rectangle but too small for
// a field. "Off" is refused because PDF reserves that name for the unselected state.
TEST_F(FormCommands, FieldCreationRefusals) {
  write("blank.pdf", blank_page());
  const std::string prefix = R"([{"tool": "doc_open", "args": {"path": "blank.pdf"}}, )";
  const std::pair<const char*, const char*> failures[] = {
      {R"({"tool": "form_add_field", "args": {"doc": 1, "page": 1, "type": "Text", "rect": [0, 0, 50, 50]}}])",
       R"(step 2 (form_add_field): unknown field type "Text")"},
      {R"({"tool": "form_add_field", "args": {"doc": 1, "page": 1, "type": "text", "rect": [0, 0, 50, 0.5]}}])",
       "step 2 (form_add_field): rect is empty"},
      {R"({"tool": "form_add_field", "args": {"doc": 1, "page": 1, "type": "text", "rect": [0, 0, 50, 2]}}])",
       "step 2 (form_add_field): the field is too small"},
      {R"({"tool": "form_add_field", "args": {"doc": 1, "page": 1, "type": "radio", "export": "Off",
           "rect": [0, 0, 50, 50]}}])",
       "step 2 (form_add_field): a radio button needs an export value other than Off"},
      {R"({"tool": "form_delete_field", "args": {"doc": 1, "field": "Text1"}}])",
       R"(step 2 (form_delete_field): there is no field named "Text1" (see form_fields))"},
  };
  for (const auto& [step, message] : failures) {
    const std::string script = write("bad.json", prefix + step);
    const auto result = run({"run", "--script", script, "--root", folder_.string()});
    EXPECT_EQ(result.exit_code, 1) << step;
    EXPECT_EQ(result.err, "Vellumor-cli: " + std::string(message) + "\n");
  }
}

// "Name" lies above "Agree", so row order starts with "Name". Moving it later swaps the two, and
// the next step, which names the field without a move, puts it in front again.
TEST_F(FormCommands, TabOrderIsSetAndFieldsMove) {
  write("form.pdf", small_form());
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "form.pdf"}},
    {"tool": "form_tab_order", "args": {"doc": 1, "order": "rows"}},
    {"tool": "form_tab_order", "args": {"doc": 1, "field": "Name", "move": "later", "order": "column"}},
    {"tool": "form_tab_order", "args": {"doc": 1, "field": "Name"}},
    {"tool": "form_tab_order", "args": {"doc": 1, "order": "column", "pages": [1]}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "ordered.pdf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 6u) << run.out;
  EXPECT_EQ(steps[1].at("tab_order"), Json::array({"Name", "Agree"}));
  EXPECT_EQ(steps[2].at("tab_order"), Json::array({"Agree", "Name"}));
  EXPECT_EQ(steps[3].at("tab_order"), Json::array({"Name", "Agree"}));
  // Setting the order for listed pages is a change to the document, so its reply carries an undo
  // label.
  EXPECT_TRUE(steps[4].contains("undo"));

  const std::string saved = (folder_ / "ordered.pdf").string();
  EXPECT_TRUE(qpdf_checks(saved));
  const Json objects = qpdf_objects(saved);
  ASSERT_TRUE(objects.contains("trailer")) << "qpdf could not describe the file";
  const Json& catalog = object_value(objects, objects.at("trailer").at("value").at("/Root"));
  const std::string page = object_value(objects, std::string(catalog.at("/Pages"))).at("/Kids")[0];
  // /C is the PDF name for column order, the last order the script asked for; the /R of the first
  // request must not survive.
  EXPECT_EQ(object_value(objects, page).at("/Tabs"), "/C");
}

// Arguments of the wrong type or range are refused and not ignored. An empty page list is an error
// as well, so it can't be taken to mean either every page or none.
TEST_F(FormCommands, TabOrderRefusals) {
  write("form.pdf", small_form());
  const std::string prefix = R"([{"tool": "doc_open", "args": {"path": "form.pdf"}}, )";
  const std::pair<const char*, const char*> failures[] = {
      {R"({"tool": "form_tab_order", "args": {"doc": 1, "order": "diagonal"}}])",
       R"(step 2 (form_tab_order): unknown order "diagonal" (row, column, structure, annotations))"},
      {R"({"tool": "form_tab_order", "args": {"doc": 1, "field": "Name", "move": "up"}}])",
       R"(step 2 (form_tab_order): move must be earlier or later, not "up")"},
      {R"({"tool": "form_tab_order", "args": {"doc": 1, "field": 3}}])",
       "step 2 (form_tab_order): field must be a string"},
      {R"({"tool": "form_tab_order", "args": {"doc": 1, "order": "row", "pages": [2]}}])",
       "step 2 (form_tab_order): page 2 is out of range: the document has 1 pages"},
      {R"({"tool": "form_tab_order", "args": {"doc": 1, "field": "Name", "pages": []}}])",
       "step 2 (form_tab_order): pages must list at least one page"},
  };
  for (const auto& [step, message] : failures) {
    const std::string script = write("bad.json", prefix + step);
    const auto result = run({"run", "--script", script, "--root", folder_.string()});
    EXPECT_EQ(result.exit_code, 1) << step;
    EXPECT_EQ(result.err, "Vellumor-cli: " + std::string(message) + "\n");
  }
}

// The same detection runs three times: first only listing, then adding, then again over the
// result. The listing of fields in between shows that "add": false leaves the document alone, and
// the last pass shows that adding twice makes no duplicates.
TEST_F(FormCommands, DetectedFieldsAreListedThenAdded) {
  write("flat.pdf", flat_form());
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "flat.pdf"}},
    {"tool": "form_detect_fields", "args": {"doc": 1, "add": false}},
    {"tool": "form_fields", "args": {"doc": 1}},
    {"tool": "form_detect_fields", "args": {"doc": 1, "pages": [1]}},
    {"tool": "form_fields", "args": {"doc": 1}},
    {"tool": "form_detect_fields", "args": {"doc": 1}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "detected.pdf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 7u) << run.out;
  const Json& listed = steps[1].at("fields");
  // The size is asserted before the entries are read, and the failure prints the whole list, since
  // a wrong count alone would not say which mark was missed or found in excess.
  ASSERT_EQ(listed.size(), 3u) << listed.dump();
  EXPECT_EQ(listed[0].at("name"), "Full name");
  EXPECT_EQ(listed[0].at("kind"), "text");
  EXPECT_EQ(listed[0].at("page"), 1);
  EXPECT_EQ(listed[1].at("name"), "I agree");
  EXPECT_EQ(listed[1].at("kind"), "checkbox");
  EXPECT_EQ(listed[1].at("rect"), Json::array({72, 650, 82, 660}));
  EXPECT_EQ(listed[2].at("name"), "Comments");
  EXPECT_EQ(listed[2].at("rect"), Json::array({73, 541, 371, 579}));
  EXPECT_EQ(steps[2].at("count"), 0);  // listing changed nothing

  // Adding reports exactly what the dry run listed, names and rectangles included, so a caller can
  // show the list first and rely on it afterwards. Limiting the pass to page 1 changes nothing in
  // a document of one page.
  EXPECT_EQ(steps[3].at("fields"), listed);
  const Json& fields = steps[4].at("fields");
  ASSERT_EQ(steps[4].at("count"), 3);
  EXPECT_EQ(fields[0].at("type"), "text");
  EXPECT_EQ(fields[1].at("type"), "checkbox");
  // The rectangle listed for "Comments" runs from 541 to 579, which gives the 38 points.
  EXPECT_EQ(fields[2].at("multiline"), true);  // 38 points tall
  // The fields now cover every mark, so a second pass finds nothing.
  EXPECT_EQ(steps[5].at("fields"), Json::array());
  EXPECT_TRUE(qpdf_checks((folder_ / "detected.pdf").string()));
}

// "add" has to be a real boolean: the string "no" is refused, not read as false or as true.
TEST_F(FormCommands, DetectionRefusals) {
  write("flat.pdf", flat_form());
  const std::string prefix = R"([{"tool": "doc_open", "args": {"path": "flat.pdf"}}, )";
  const std::pair<const char*, const char*> failures[] = {
      {R"({"tool": "form_detect_fields", "args": {"doc": 1, "add": "no"}}])",
       "step 2 (form_detect_fields): add must be true or false"},
      {R"({"tool": "form_detect_fields", "args": {"doc": 1, "pages": [3]}}])",
       "step 2 (form_detect_fields): page 3 is out of range: the document has 1 pages"},
  };
  for (const auto& [step, message] : failures) {
    const std::string script = write("bad.json", prefix + step);
    const auto result = run({"run", "--script", script, "--root", folder_.string()});
    EXPECT_EQ(result.exit_code, 1) << step;
    EXPECT_EQ(result.err, "Vellumor-cli: " + std::string(message) + "\n");
  }
}

// Changes both fields of the small form, then checks the replies and the dictionaries in the saved
// file. The order of steps matters: the fill and the hide action use "Full name", which exists
// only after the rename in the second step.
TEST_F(FormCommands, ScriptChangesFieldPropertiesAndActions) {
  write("form.pdf", small_form());
  // The new name is given with spaces around it and must be stored trimmed. The comb flag is
  // allowed only together with a character limit, which the same call supplies. "Bob" fits within
  // the limit of 10.
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "form.pdf"}},
    {"tool": "form_set_props", "args": {"doc": 1, "field": "Name", "name": " Full name ", "tooltip": "Your name",
      "max_length": 10, "flags": {"comb": true}, "align": "center", "default": "Ann",
      "appearance": {"border": "#ff0000", "width": 2, "style": "dashed"}}},
    {"tool": "form_fill", "args": {"doc": 1, "values": {"Full name": "Bob"}}},
    {"tool": "form_set_actions", "args": {"doc": 1, "field": "Agree", "actions": [
      {"trigger": "mouse_up", "url": "https://example.org/"},
      {"trigger": "on_focus", "page": 1},
      {"trigger": "mouse_down", "hide": ["Full name"]}]}},
    {"tool": "form_actions", "args": {"doc": 1, "field": "Agree"}},
    {"tool": "form_set_props", "args": {"doc": 1, "field": "Agree", "locked": true, "rotation": 90}},
    {"tool": "form_actions", "args": {"doc": 1, "field": "Nobody"}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "edited.pdf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 8u) << run.out;
  EXPECT_EQ(steps[1].at("undo"), "Change field properties");
  EXPECT_EQ(steps[1].at("field"), "Full name");
  // Json::array keeps the outer list an array; the inner lists of string-led pairs become objects.
  // The script gave mouse_up, on_focus, mouse_down, but the reply has mouse_down second: actions
  // come back in the tool's own order of triggers.
  const Json expected_actions = Json::array({{{"trigger", "mouse_up"}, {"url", "https://example.org/"}},
                                             {{"trigger", "mouse_down"}, {"hide", {"Full name"}}},
                                             {{"trigger", "on_focus"}, {"page", 1}}});
  EXPECT_EQ(steps[3].at("actions"), expected_actions);
  EXPECT_EQ(steps[3].at("field"), "Agree");
  // Setting the actions answers with the same object as asking for them, so the whole replies are
  // compared.
  EXPECT_EQ(steps[4], steps[3]);
  // Asking for the actions of a field that doesn't exist gives an empty list and the script goes
  // on, whereas setting actions on such a field is refused.
  EXPECT_EQ(steps[6].at("actions"), Json::array());

  const std::string saved = (folder_ / "edited.pdf").string();
  EXPECT_TRUE(qpdf_checks(saved));
  const Json objects = qpdf_objects(saved);
  ASSERT_TRUE(objects.contains("trailer")) << "qpdf could not describe the file";
  const Json& catalog = object_value(objects, objects.at("trailer").at("value").at("/Root"));
  const Json& form = catalog.at("/AcroForm");
  // qpdf shows a reference as a string and an inline dictionary as an object, so the type tells
  // which form the saved file uses.
  const Json& fields = form.is_string() ? object_value(objects, form).at("/Fields") : form.at("/Fields");
  const Json& name = object_value(objects, fields[0]);
  EXPECT_EQ(name.at("/T"), "u:Full name");
  EXPECT_EQ(name.at("/TU"), "u:Your name");
  EXPECT_EQ(name.at("/MaxLen"), 10);
  // 16777216 is 2 to the power 24, bit 25 of the field flags, which means comb. Comparing the
  // whole number also shows that no other flag was set.
  EXPECT_EQ(name.at("/Ff"), 16777216);
  // 1 is centred; 0 would be left and 2 right.
  EXPECT_EQ(name.at("/Q"), 1);
  EXPECT_EQ(name.at("/DV"), "u:Ann");
  // Colours are stored as parts of 1, so #ff0000 becomes 255/255, 0, 0.
  EXPECT_EQ(name.at("/MK").at("/BC"), Json::array({1, 0, 0}));
  EXPECT_EQ(name.at("/BS").at("/S"), "/D");
  const Json& agree = object_value(objects, fields[1]);
  // 128 is bit 8 of the annotation flags, Locked. The widget started without /F, so this is the
  // only flag set.
  EXPECT_EQ(agree.at("/F"), 128);
  EXPECT_EQ(agree.at("/MK").at("/R"), 90);
  // The mouse-up action is stored in the widget's /A, while the other triggers go into /AA, with
  // mouse down under /D.
  EXPECT_EQ(object_value(objects, agree.at("/A")).at("/S"), "/URI");
  EXPECT_EQ(object_value(objects, agree.at("/AA").at("/D")).at("/T"), Json::array({"u:Full name"}));
  if (std::filesystem::exists("/usr/bin/pdftotext")) {
    // The comb spreads the letters over ten cells.
    const std::string text = pdftotext_pages(saved).at(0);
    EXPECT_NE(text.find('B'), std::string::npos) << text;
    EXPECT_NE(text.find('b'), std::string::npos) << text;
  }
}

// The default text: an empty one removes the field's default, a single space is a default.
TEST_F(FormCommands, AnEmptyDefaultRemovesTheDefault) {
  write("form.pdf", small_form());
  // The first value is JSON text with its own quotes, ready to be pasted into the script; the
  // second is the /DV expected in the file, where null stands for no such key. The first pair
  // spells out its type so that the second can be a bare braced list.
  for (const auto& [given, stored] : {std::pair<std::string, Json>{R"("")", nullptr}, {R"(" ")", "u: "}}) {
    SCOPED_TRACE(given);
    // "Ann" is set first so that the empty text has a default to remove; without that step, the
    // case would pass even if the tool did nothing. Each round starts again from form.pdf and
    // saves over the previous edited.pdf.
    const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "form.pdf"}},
      {"tool": "form_set_props", "args": {"doc": 1, "field": "Name", "default": "Ann"}},
      {"tool": "form_set_props", "args": {"doc": 1, "field": "Name", "default": )" +
                                                       given + R"(}},
      {"tool": "doc_save", "args": {"doc": 1, "path": "edited.pdf"}}])");
    const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const Json objects = qpdf_objects((folder_ / "edited.pdf").string());
    ASSERT_TRUE(objects.contains("trailer")) << "qpdf could not describe the file";
    const Json& catalog = object_value(objects, objects.at("trailer").at("value").at("/Root"));
    const Json& form = catalog.at("/AcroForm");
    const Json& fields = form.is_string() ? object_value(objects, form).at("/Fields") : form.at("/Fields");
    const Json& name = object_value(objects, fields[0]);
    EXPECT_EQ(name.contains("/DV") ? name.at("/DV") : Json(nullptr), stored);
  }
}

// A 2 by 2 pixel, 24-bit BMP: blue, green / red, white.
std::string tiny_bmp() {
  // Writes the lowest n bytes of v, least significant first, as BMP headers need: le(54, 4) gives
  // 36 00 00 00 in hex.
  auto le = [](std::uint32_t v, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
  };
  // The lengths are spelled out because the data contains zero bytes, at which a string built from
  // the bare literal would stop. Pixels are stored as blue, green, red, and each row of 2 * 3 = 6
  // bytes is padded to 8. A positive height means the bottom row comes first, so red and white are
  // the top of the picture.
  const std::string pixels =
      std::string("\xff\x00\x00\x00\xff\x00\x00\x00", 8) + std::string("\x00\x00\xff\xff\xff\xff\x00\x00", 8);
  // 54 is the 14-byte file header plus the 40-byte info header, and is also where the pixels
  // start. With the 16 pixel bytes the file is 70 bytes long.
  return "BM" + le(54 + 16, 4) + le(0, 4) + le(54, 4) + le(40, 4) + le(2, 4) + le(2, 4) + le(1, 2) + le(24, 2) +
         le(0, 4) + le(16, 4) + le(2835, 4) + le(2835, 4) + le(0, 4) + le(0, 4) + pixels;
}

// Follows the picture from the field through its icon to the image object, then draws the page to
// see that it is the right way up and fills the field.
TEST_F(FormCommands, AnImageFieldShowsThePicture) {
  write("blank.pdf", blank_page());
  write("pic.bmp", tiny_bmp());
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "blank.pdf"}},
    {"tool": "form_add_field", "args": {"doc": 1, "page": 1, "type": "image", "name": "Photo", "rect": [72, 72, 172, 172]}},
    {"tool": "form_set_image", "args": {"doc": 1, "field": "Photo", "path": "pic.bmp"}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "photo.pdf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 4u) << run.out;
  EXPECT_EQ(steps[2].at("undo"), "Set the image of Photo");

  const std::string saved = (folder_ / "photo.pdf").string();
  EXPECT_TRUE(qpdf_checks(saved));
  const Json objects = qpdf_objects(saved);
  ASSERT_TRUE(objects.contains("trailer")) << "qpdf could not describe the file";
  const Json& catalog = object_value(objects, objects.at("trailer").at("value").at("/Root"));
  const Json& form = object_value(objects, catalog.at("/AcroForm"));
  const Json& photo = object_value(objects, form.at("/Fields")[0]);
  // /TP 1 shows the icon alone, without a caption.
  EXPECT_EQ(photo.at("/MK").at("/TP"), 1);
  // The icon, the image and the appearance are streams, so their dictionaries are read from
  // "stream" and "dict" and not through object_value.
  const Json& icon = objects.at("obj:" + std::string(photo.at("/MK").at("/I"))).at("stream").at("dict");
  // The icon's box is the picture's size in pixels, 2 by 2.
  EXPECT_EQ(icon.at("/BBox"), Json::array({0, 0, 2, 2}));
  const Json& image =
      objects.at("obj:" + std::string(icon.at("/Resources").at("/XObject").at("/Im0"))).at("stream").at("dict");
  EXPECT_EQ(image.at("/Width"), 2);
  EXPECT_EQ(image.at("/Subtype"), "/Image");
  const Json& normal = objects.at("obj:" + std::string(photo.at("/AP").at("/N"))).at("stream").at("dict");
  // The button's own appearance has to draw the icon as well; an entry in /MK alone would leave it
  // to the reader to build the look.
  EXPECT_TRUE(normal.at("/Resources").at("/XObject").contains("/Icon"));

  // MuPDF shows the picture filling the button, its top row (red, white) at the top.
  if (!std::filesystem::exists("/usr/bin/mutool")) return;
  // Drawn at 72 dots per inch, one pixel is one point, so field coordinates counted from the top
  // left can be used directly as pixel positions.
  const std::string ppm = (folder_ / "photo.ppm").string();
  const auto drawn =
      quirelet::testing::run_program({"/usr/bin/mutool", "draw", "-q", "-r", "72", "-o", ppm, saved, "1"});
  ASSERT_EQ(drawn.exit_code, 0) << drawn.output;
  std::ifstream in(ppm, std::ios::binary);
  std::string magic;
  int width = 0;
  int height = 0;
  int maxval = 0;
  in >> magic >> width >> height >> maxval;
  // Exactly one whitespace byte separates the header from the pixels. Left unread, it would shift
  // every colour by one byte; skipping all whitespace instead could swallow pixel data.
  in.get();
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
  in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  ASSERT_EQ(magic, "P6");
  // Three bytes per pixel, rows from the top. On the page 612 pixels wide, (97, 97) starts at byte
  // (97 * 612 + 97) * 3 = 178383.
  auto at = [&](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return std::array<int, 3>{pixels[i], pixels[i + 1], pixels[i + 2]};
  };
  // The field covers 72 to 172 both ways, so each of the four pixels fills a square of 50 points.
  // 97 and 147 are the middles of these squares, far from the edges where smoothing could mix
  // colours.
  EXPECT_EQ(at(97, 97), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(at(147, 97), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(at(97, 147), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(at(147, 147), (std::array<int, 3>{0, 255, 0}));
}

// Two cases show the order of checks in form_set_image: with a BMP, "Name" is refused as the wrong
// kind of field, but with a PDF the file type is refused first. For actions, a page given as the
// string "2" doesn't count as an action at all, while the number 2 is checked against the
// document's single page.
TEST_F(FormCommands, FieldEditRefusals) {
  write("form.pdf", small_form());
  write("pic.bmp", tiny_bmp());
  const std::string prefix = R"([{"tool": "doc_open", "args": {"path": "form.pdf"}}, )";
  const std::pair<const char*, const char*> failures[] = {
      {R"({"tool": "form_set_props", "args": {"doc": 1, "field": "Name", "name": "Agree"}}])",
       R"(step 2 (form_set_props): a field named "Agree" already exists)"},
      {R"({"tool": "form_set_props", "args": {"doc": 1, "field": "Name", "flags": {"comb": true}}}])",
       "step 2 (form_set_props): a comb of characters needs a character limit"},
      {R"({"tool": "form_set_props", "args": {"doc": 1, "field": "Name", "check_style": "star"}}])",
       "step 2 (form_set_props): only check boxes and radio buttons have a check style"},
      {R"({"tool": "form_set_actions", "args": {"doc": 1, "field": "Name", "actions": [{"trigger": "Mouse_Up"}]}}])",
       R"(step 2 (form_set_actions): unknown trigger "Mouse_Up")"},
      {R"({"tool": "form_set_actions", "args": {"doc": 1, "field": "Name", "actions": [{"trigger": "on_blur", "page": "2"}]}}])",
       "step 2 (form_set_actions): on_blur: give one action (javascript, url, reset, menu, page, show, hide or "
       "submit)"},
      {R"({"tool": "form_set_actions", "args": {"doc": 1, "field": "Name", "actions": [{"trigger": "on_blur", "page": 2}]}}])",
       "step 2 (form_set_actions): the document has no page 2"},
      {R"({"tool": "form_set_actions", "args": {"doc": 1, "field": "Nobody", "actions": []}}])",
       R"(step 2 (form_set_actions): there is no field named "Nobody")"},
      {R"({"tool": "form_set_actions", "args": {"doc": 1, "field": "Name", "actions": {}}}])",
       "step 2 (form_set_actions): actions must be an array"},
      {R"({"tool": "form_set_image", "args": {"doc": 1, "field": "Name", "path": "pic.bmp"}}])",
       "step 2 (form_set_image): Name is not a button or image field"},
      {R"({"tool": "form_set_image", "args": {"doc": 1, "field": "Name", "path": "form.pdf"}}])",
       "step 2 (form_set_image): use a PNG, JPEG, JPEG 2000, TIFF, GIF or BMP image"},
  };
  for (const auto& [step, message] : failures) {
    const std::string script = write("bad.json", prefix + step);
    const auto result = run({"run", "--script", script, "--root", folder_.string()});
    EXPECT_EQ(result.exit_code, 1) << step;
    EXPECT_EQ(result.err, "Vellumor-cli: " + std::string(message) + "\n");
  }
}

}  // namespace
}  // namespace quirelet::cli
