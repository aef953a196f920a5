// The JavaScript tools on the real program: a console script whose changes recalculate and
// redraw the form, stored document and field scripts, and the switch.
#include <map>
#include <nlohmann/json.hpp>

#include "pdf_oracles.hpp"
#include "printed_steps.hpp"
#include "program_folder.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;

// Price x Qty = Total, Total shown with two decimals by its format script.
std::string order_form() {
  // The object references written into the bodies rely on the order of the add calls: catalog 1,
  // page tree 2, page 3, then Price, Qty and Total as 4, 5 and 6. An object inserted in between
  // shifts the later numbers, and /Kids, /Annots, /Fields and /CO must then change with it.
  quirelet::testing::PdfBuilder pdf;
  // Builds one dictionary that is both the form field and its widget on page object 3. Name and
  // value go unescaped into PDF literal strings, so a parenthesis or backslash in them needs
  // escaping by the caller; `extra` lands inside the same dictionary and must be whole key and
  // value pairs.
  auto field = [](std::string_view name, std::string_view value, std::string_view rect, std::string_view extra) {
    return "<< /FT /Tx /T (" + std::string(name) + ") /V (" + std::string(value) +
           ") /Type /Annot /Subtype /Widget /F 4 /P 3 0 R /DA (/Helv 12 Tf 0 g) /Rect [" + std::string(rect) + "] " +
           std::string(extra) + " >>";
  };
  // /CO holds Total alone, so at first no other field takes part in the calculation pass.
  pdf.add(
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R] /CO [6 0 R] /DA (/Helv 0 Tf 0 g) >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 6 0 R] >>");
  pdf.add(field("Price", "2", "72 700 272 720", ""));
  pdf.add(field("Qty", "3", "72 660 272 680", ""));
  // The script is itself a PDF literal string, hence the backslashes before its parentheses. The
  // stored 6 already equals 2 x 3, so a different Total later on comes from a recalculation.
  pdf.add(field(
      "Total", "6", "72 620 272 640",
      "/AA << /C << /S /JavaScript /JS (event.value = getField\\('Price'\\).value * getField\\('Qty'\\).value;) >>"
      " /F << /S /JavaScript /JS (AFNumber_Format\\(2, 0, 0, 0, '', true\\);) >> >>"));
  return pdf.build("/Root 1 0 R");
}

// A laid-out-on-opening XFA form of one page holding the given fields.
std::string xfa_form(std::string_view fields) {
  // As in the order form, references follow the order of the add calls: the form dictionary is
  // object 4 and the three XFA packets are 5, 6 and 7.
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  // /Fields is empty, so the fields that the tools list come from the template. The packets are
  // read one after another as a single XML document: the preamble opens the xdp element and the
  // postamble closes it, so neither is well formed alone.
  pdf.add("<< /Fields [] /NeedsRendering true /XFA [(preamble) 5 0 R (template) 6 0 R (postamble) 7 0 R] >>");
  pdf.add_stream("", "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\">");
  // The content area is the 612 x 792 pt page less 36 pt on each side, which gives 540 x 720. The
  // "tb" layout stacks the fields from top to bottom, so they need no coordinates. `fields` is
  // inserted as raw XML.
  pdf.add_stream(
      "",
      "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\"><subform name=\"form1\" layout=\"tb\">"
      "<pageSet><pageArea name=\"P\"><contentArea x=\"36pt\" y=\"36pt\" w=\"540pt\" h=\"720pt\"/>"
      "<medium short=\"612pt\" long=\"792pt\"/></pageArea></pageSet>" +
          std::string(fields) + "</subform></template>");
  pdf.add_stream("", "</xdp:xdp>");
  return pdf.build("/Root 1 0 R");
}

// One input and a button whose click script asks to save.
std::string xfa_button_form() {
  // The script changes a field, shows a message and asks for a menu item, so one click leaves a
  // separate trace for each: a field value, an alert and a request.
  return xfa_form(
      "<field name=\"note\" w=\"200pt\" h=\"20pt\"><ui><textEdit/></ui></field>"
      "<field name=\"keep\" w=\"80pt\" h=\"20pt\"><ui><button/></ui><event activity=\"click\">"
      "<script contentType=\"application/x-javascript\">note.rawValue = \"kept\"; "
      "xfa.host.messageBox(\"saving\"); app.execMenuItem(\"SaveAs\");</script></event></field>");
}

// An input beside a field whose calculate script never ends: the loop limit stops it on opening.
std::string xfa_endless_calculate_form() {
  return xfa_form(
      "<field name=\"note\" w=\"200pt\" h=\"20pt\"><ui><textEdit/></ui></field>"
      "<field name=\"spin\" w=\"200pt\" h=\"20pt\"><ui><textEdit/></ui><calculate>"
      "<script contentType=\"application/x-formcalc\">while (1) do endwhile</script></calculate></field>");
}

using JsCommands = ProgramFolder;

// Follows one script from the console to the saved page. Setting Qty to 25 has to run Total's
// calculate script, giving 2 x 25 = 50, and then its format script, giving 50.00.
TEST_F(JsCommands, AConsoleScriptFillsRecalculatesAndRedraws) {
  write("order.pdf", order_form());
  const std::string script = write("steps.json", R"js([{"tool": "doc_open", "args": {"path": "order.pdf"}},
    {"tool": "js_run", "args": {"doc": 1, "script": "getField('Qty').value = 25; console.println('set'); app.alert({cMsg: 'hi'}); pageNum = 0; numFields"}},
    {"tool": "form_fields", "args": {"doc": 1}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "out.pdf"}}])js");
  // `this->` is required: inside its own initializer the name `run` already means the local
  // variable, which hides the fixture's method. The relative paths in the steps are resolved
  // against --root, the folder where the form was written.
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 4u) << run.out;
  // The script's last expression, numFields, becomes the result. It is reported as text, even for
  // a number.
  EXPECT_EQ(steps[1].at("result"), "3");
  EXPECT_EQ(steps[1].at("console"), Json::array({"set"}));
  EXPECT_EQ(steps[1].at("alerts"), Json::array({"hi"}));
  EXPECT_EQ(steps[1].at("error"), nullptr);
  // pageNum counts from zero in the script, while the reply counts pages from one.
  EXPECT_EQ(steps[1].at("requests"), Json::parse(R"([{"page": 1}])"));
  // Fields are listed in /Fields order, so index 2 is Total. Its value stays the plain 50; the
  // decimals belong to the displayed text.
  EXPECT_EQ(steps[2].at("fields").at(2).at("value"), "50");
  const std::string out = (folder_ / "out.pdf").string();
  EXPECT_TRUE(qpdf_checks(out));
  // The stored value has no decimals, so looking for 50.00 in the page's drawn text checks the
  // formatted appearance in the saved file, not the field's value.
  const auto drawn = quirelet::testing::run_program({"/usr/bin/mutool", "draw", "-F", "txt", "-o", "-", out});
  EXPECT_NE(drawn.output.find("50.00"), std::string::npos) << drawn.output;
}

TEST_F(JsCommands, DocumentAndFieldScriptsAreStoredAsSteps) {
  write("order.pdf", order_form());
  // The `js` delimiter matters here: the last script ends in `)"`, which would close a plain raw
  // string early. Order matters too, since the function must be stored before Price's script calls
  // it, and is removed before the final call.
  const std::string script = write("steps.json", R"js([{"tool": "doc_open", "args": {"path": "order.pdf"}},
    {"tool": "js_set_document_script", "args": {"doc": 1, "name": "tax", "script": "function withTax(x) { return x * 1.5; }"}},
    {"tool": "js_document_scripts", "args": {"doc": 1}},
    {"tool": "form_set_script", "args": {"doc": 1, "field": "Price", "event": "calculate", "script": "event.value = withTax(4); console.println('calc');"}},
    {"tool": "form_fields", "args": {"doc": 1}},
    {"tool": "js_set_document_script", "args": {"doc": 1, "name": "tax"}},
    {"tool": "js_run", "args": {"doc": 1, "script": "withTax(2)"}}])js");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 7u) << run.out;
  EXPECT_EQ(steps[1].at("scripts"),
            Json::parse(R"js([{"name": "tax", "script": "function withTax(x) { return x * 1.5; }"}])js"));
  // Setting a document script replies with the full list, in the same form as the listing tool.
  EXPECT_EQ(steps[2], steps[1]);
  EXPECT_EQ(steps[3].at("event"), "calculate");
  EXPECT_EQ(steps[3].at("errors"), Json::array());
  // Setting a calculate script also runs it, so its console line is already in this reply.
  EXPECT_FALSE(steps[3].at("console").empty());
  // Price was 2 and is now withTax(4) = 4 x 1.5 = 6, which shows that a field script can reach a
  // function from a document script.
  EXPECT_EQ(steps[4].at("fields").at(0).at("value"), "6");
  // Price joined the calculation order after Total, so this pass computed Total from the old price.
  EXPECT_EQ(steps[4].at("fields").at(2).at("value"), "6");
  // Leaving out "script" removes the document script of that name.
  EXPECT_EQ(steps[5].at("scripts"), Json::array());
  // An error raised by the script is part of the step's reply and does not fail the step: the run
  // above still ended with status 0.
  EXPECT_EQ(steps[6].at("error"), "ReferenceError: identifier 'withTax' undefined");
}

// The reply to setting a field's script lists what that edit's scripts said, not what the form's
// own scripts said while it opened.
TEST_F(JsCommands, SettingAScriptReportsOnlyItsOwnScriptErrors) {
  write("xfa.pdf", xfa_endless_calculate_form());
  const std::string script = write("steps.json", R"js([{"tool": "doc_open", "args": {"path": "xfa.pdf"}},
    {"tool": "form_fields", "args": {"doc": 1}}])js");
  const auto listed = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  const std::vector<Json> listed_steps = printed_steps(listed.out);
  std::string note;
  // The listing may give a longer name than "note", so this run finds the exact name that
  // form_set_script is given in the second run.
  for (const Json& f : listed_steps.at(1).at("fields"))
    if (f.at("name").get<std::string>().find("note") != std::string::npos) note = f.at("name");
  ASSERT_FALSE(note.empty()) << listed.out;
  // The name is spliced into the JSON as it is. The first run saves nothing, so this one opens the
  // same file and meets the endless script again.
  const std::string set = write("set.json", R"js([{"tool": "doc_open", "args": {"path": "xfa.pdf"}},
    {"tool": "form_set_script", "args": {"doc": 1, "field": ")js" +
                                                note + R"js(", "event": "validate", "script": "1"}}])js");
  const auto run = this->run({"run", "--script", set, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err << run.out;
  const Json reply = printed_steps(run.out).at(1);
  // The edit sets a validate script, so a line mentioning "calculate" points to the form's own
  // script. Empty lists pass as well.
  for (const char* list : {"console", "errors"})
    for (const Json& line : reply.at(list))
      EXPECT_EQ(line.get<std::string>().find("calculate"), std::string::npos) << reply.dump();
}

// The script passed to js_run would raise the alert "not run"; an alert list of exactly "saving"
// shows that the button's own script ran in its place.
TEST_F(JsCommands, AnXfaButtonRunsItsClickScriptInsteadOfTheGivenJavaScript) {
  write("xfa.pdf", xfa_button_form());
  const std::string script = write("steps.json", R"js([{"tool": "doc_open", "args": {"path": "xfa.pdf"}},
    {"tool": "js_run", "args": {"doc": 1, "field": "keep", "script": "app.alert('not run')"}},
    {"tool": "form_fields", "args": {"doc": 1}},
    {"tool": "edit_undo", "args": {"doc": 1}},
    {"tool": "form_fields", "args": {"doc": 1}}])js");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err << run.out;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 5u) << run.out;
  EXPECT_EQ(steps[1].at("alerts"), Json::array({"saving"})) << steps[1];
  // The SaveAs menu item comes back as a request in the reply.
  EXPECT_EQ(steps[1].at("requests"), Json::parse(R"([{"save_as": true}])"));
  EXPECT_EQ(steps[1].at("error"), nullptr);
  // Matches the end of the name, so a listing with a path in front also works. A missing field
  // yields a readable marker instead of an exception.
  auto value_of_note = [](const Json& listing) {
    for (const Json& field : listing.at("fields"))
      if (field.at("name").get<std::string>().ends_with("note")) return field.at("value");
    return Json("<none>");
  };
  EXPECT_EQ(value_of_note(steps[2]), "kept") << steps[2];
  // A single undo takes back what the click script wrote to the field.
  EXPECT_NE(value_of_note(steps[4]), "kept") << steps[4];
}

// A field inside an unnamed subform is found by its name and by its SOM path, from a script in
// each language, as the path leaves the unnamed subform out (form1[0].inner[0]).
TEST_F(JsCommands, AFieldInsideAnUnnamedSubformIsFoundByName) {
  const std::string input = "<ui><textEdit/></ui>";
  // `type` completes the content type, so one helper serves both languages. `code` goes into the
  // XML unescaped and must not contain `<` or `&`.
  const auto button = [](std::string_view name, std::string_view type, std::string_view code) {
    return "<field name=\"" + std::string(name) + "\" w=\"80pt\" h=\"20pt\"><ui><button/></ui><event " +
           "activity=\"click\"><script contentType=\"application/x-" + std::string(type) + "\">" + std::string(code) +
           "</script></event></field>";
  };
  write("xfa.pdf",
        xfa_form("<subform layout=\"tb\" w=\"540pt\"><field name=\"inner\" w=\"200pt\" h=\"20pt\">" + input +
                 "<value><text>in</text></value></field></subform>"
                 "<field name=\"out\" w=\"200pt\" h=\"20pt\">" +
                 input + "</field>" + "<field name=\"path\" w=\"200pt\" h=\"20pt\">" + input + "</field>" +
                 button("byname", "formcalc", "out.rawValue = inner.rawValue") +
                 button("bypath", "formcalc", "path.rawValue = xfa.resolveNode(\"form1.inner\").somExpression") +
                 button("byjs", "javascript", "inner.rawValue = \"set by js\";")));
  // "byname" has to run before "byjs": it copies inner's starting value "in" to out, and byjs then
  // overwrites inner. The scripts are empty because a button runs its own click script.
  const std::string script = write("steps.json", R"js([{"tool": "doc_open", "args": {"path": "xfa.pdf"}},
    {"tool": "js_run", "args": {"doc": 1, "field": "byname", "script": ""}},
    {"tool": "js_run", "args": {"doc": 1, "field": "bypath", "script": ""}},
    {"tool": "js_run", "args": {"doc": 1, "field": "byjs", "script": ""}},
    {"tool": "form_fields", "args": {"doc": 1}}])js");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err << run.out;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 5u) << run.out;
  for (std::size_t i = 1; i <= 3; ++i) EXPECT_EQ(steps[i].at("error"), nullptr) << steps[i];
  std::map<std::string, Json> values;
  // Indexing the map with a name that was not listed gives a null value, so the comparisons below
  // fail with the listing printed instead of throwing.
  for (const Json& field : steps[4].at("fields")) values[field.at("name").get<std::string>()] = field.at("value");
  EXPECT_EQ(values["out"], "in") << steps[4];
  EXPECT_EQ(values["path"], "form1[0].inner[0]") << steps[4];
  EXPECT_EQ(values["inner"], "set by js") << steps[4];
}

// A width pads every conversion with spaces in front, hexadecimal included; the zero flag only
// pads decimal numbers with zeros.
TEST_F(JsCommands, PrintfPadsEveryConversionToItsWidth) {
  write("order.pdf", order_form());
  // Joining with "|" keeps the leading spaces of each result visible. The document is opened
  // because js_run needs one to run in.
  const std::string script = write("steps.json", R"js([{"tool": "doc_open", "args": {"path": "order.pdf"}},
    {"tool": "js_run", "args": {"doc": 1, "script": "[util.printf('%5x', 255), util.printf('%05x', 255), util.printf('%1x', 255), util.printf('%05d', -3), util.printf('%5s', 'ab')].join('|')"}}])js");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 2u) << run.out;
  // 255 is FF, padded with three spaces to width 5 with or without the zero flag. Width 1 is a
  // minimum and cuts nothing off. In -0003 the sign counts towards the five characters and stands
  // before the zeros.
  EXPECT_EQ(steps[1].at("result"), "   FF|   FF|FF|-0003|   ab");
}

TEST_F(JsCommands, RefusalsEndWithStatusOne) {
  write("order.pdf", order_form());
  // Leaves the JSON array open; each case below supplies the remaining steps and the closing
  // bracket. Messages count steps from one with doc_open as step 1, so the first case, with two
  // more steps, fails at step 3.
  const std::string prefix = R"([{"tool": "doc_open", "args": {"path": "order.pdf"}}, )";
  // The cases cover a tool that is switched off, an argument of the wrong type and an unknown
  // name. Event names are case-sensitive: "Format" is refused although "format" is in the list.
  const std::pair<const char*, const char*> failures[] = {
      {R"({"tool": "js_enabled", "args": {"enabled": false}}, {"tool": "js_run", "args": {"doc": 1, "script": "1"}}])",
       "step 3 (js_run): JavaScript is turned off (Preferences ▸ JavaScript)"},
      {R"({"tool": "js_run", "args": {"doc": 1, "script": "1", "field": 3}}])",
       "step 2 (js_run): field must be a string"},
      {R"({"tool": "form_set_script", "args": {"doc": 1, "field": "Qty", "event": "Format", "script": "1"}}])",
       "step 2 (form_set_script): unknown field event \"Format\" (keystroke, format, validate, calculate, mouse_up)"},
  };
  for (const auto& [step, message] : failures) {
    const std::string script = write("bad.json", prefix + step);
    const auto result = run({"run", "--script", script, "--root", folder_.string()});
    EXPECT_EQ(result.exit_code, 1) << step;
    // Compares the whole error output, so a refusal must print this one line and nothing else.
    EXPECT_EQ(result.err, "Vellumor-cli: " + std::string(message) + "\n");
  }
}

// Without an argument the tool just reports the switch, which is expected to be on when a run
// starts. A null argument counts as absent: after the switch is turned off, the third step still
// reports false.
TEST_F(JsCommands, TheSwitchIsReported) {
  write("order.pdf", order_form());
  const std::string script = write("steps.json", R"([{"tool": "js_enabled", "args": {}},
    {"tool": "js_enabled", "args": {"enabled": false}}, {"tool": "js_enabled", "args": {"enabled": null}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].at("enabled"), true);
  EXPECT_EQ(steps[1].at("enabled"), false);
  EXPECT_EQ(steps[2].at("enabled"), false);
}

}  // namespace
}  // namespace quirelet::cli
