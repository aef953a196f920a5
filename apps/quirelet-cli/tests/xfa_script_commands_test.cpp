// Filling an XFA form on the real program: the form's calculate script updates its total, and
// the saved file carries the new value.
#include <nlohmann/json.hpp>

#include "pdf_oracles.hpp"
#include "printed_steps.hpp"
#include "program_folder.hpp"
#include "test_documents.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;

// A dynamic XFA form: two inputs and a total computed by FormCalc.
std::string summing_form() {
  // The same text widget is used for all three fields; only total has a calculate script.
  const std::string field = "<ui><textEdit/></ui>";
  const std::string xfa_template =
      "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\"><subform name=\"form1\" layout=\"tb\">"
      "<pageSet><pageArea name=\"P\"><contentArea x=\"36pt\" y=\"36pt\" w=\"540pt\" h=\"720pt\"/>"
      "<medium short=\"612pt\" long=\"792pt\"/></pageArea></pageSet>"
      "<field name=\"a\" w=\"200pt\" h=\"20pt\">" +
      field +
      "</field>"
      "<field name=\"b\" w=\"200pt\" h=\"20pt\">" +
      field +
      "</field>"
      "<field name=\"total\" w=\"200pt\" h=\"20pt\">" +
      field +
      "<calculate><script contentType=\"application/x-formcalc\">a + b</script></calculate></field>"
      "</subform></template>";
  // Objects are numbered in the order they are added: catalog 1, page tree 2, page 3, form
  // dictionary 4 and the XFA packets 5 to 8. The references below are written by hand, so the
  // order must stay.
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  // /Fields is empty, so the PDF itself names no form fields and the three fields are described
  // only by the XFA template.
  pdf.add(
      "<< /Fields [] /NeedsRendering true /XFA [(preamble) 5 0 R (template) 6 0 R (datasets) 7 0 R "
      "(postamble) 8 0 R] >>");
  // The four packets make one XML document when joined in array order: this one opens the xdp
  // element and the last one closes it.
  pdf.add_stream("", "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\">");
  pdf.add_stream("", xfa_template);
  // The data starts with a = 1 and b = 2 and has no total, so a saved total must come from the
  // script.
  pdf.add_stream("",
                 "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><form1>"
                 "<a>1</a><b>2</b></form1></xfa:data></xfa:datasets>");
  pdf.add_stream("", "</xdp:xdp>");
  return pdf.build("/Root 1 0 R");
}

using XfaScriptCommands = ProgramFolder;

// Uses two runs because the full field names are needed before one can be filled: the first lists
// them, the second fills, saves and is then checked through qpdf.
TEST_F(XfaScriptCommands, FillingAnInputUpdatesTheCalculatedTotal) {
  write("form.pdf", summing_form());
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "form.pdf"}},
    {"tool": "form_fields", "args": {"doc": 1}}])");
  const auto listed = run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  std::map<std::string, std::string> names;
  const std::vector<Json> steps = printed_steps(listed.out);
  ASSERT_EQ(steps.size(), 2u) << listed.out;
  for (const Json& field : steps[1].at("fields")) {
    const std::string name = field.at("name");
    // Maps the part after the last dot to the full name. A name without a dot maps to itself,
    // since npos + 1 wraps to 0.
    names[name.substr(name.rfind('.') + 1)] = name;
  }
  // Must come before names["a"] is used below, because operator[] would quietly add an empty name
  // and the fill would then fail for an unclear reason.
  ASSERT_TRUE(names.contains("a")) << listed.out;

  // Only a is filled, with the text "40"; the total is never set by the script. This run is a new
  // process, so the form is opened again and is document 1 again.
  const std::string fill = write("fill.json", R"([{"tool": "doc_open", "args": {"path": "form.pdf"}},
    {"tool": "form_fill", "args": {"doc": 1, "values": {")" +
                                                  names["a"] + R"(": "40"}}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "filled.pdf", "full": true}}])");
  const auto filled = run({"run", "--script", fill, "--root", folder_.string()});
  ASSERT_EQ(filled.exit_code, 0) << filled.err;
  const std::string saved = (folder_ / "filled.pdf").string();
  const auto checked = quirelet::testing::run_program({"/usr/bin/qpdf", "--check", saved});
  EXPECT_EQ(checked.exit_code, 0) << checked.output;
  // qpdf's own reading of the saved form fields (its JSON marks text values with "u:").
  const auto fields = quirelet::testing::run_program({"/usr/bin/qpdf", "--json=2", "--json-key=acroform", saved});
  ASSERT_EQ(fields.exit_code, 0);
  std::map<std::string, std::string> values;
  const Json acroform = Json::parse(fields.output).at("acroform");
  for (const Json& field : acroform.at("fields")) {
    // A field whose value is not a string is kept as empty text, so it fails the comparison below
    // rather than throwing.
    values[field.at("fullname")] = field.at("value").is_string() ? field.at("value").get<std::string>() : "";
  }
  EXPECT_EQ(values[names["a"]], "u:40");
  // 40 + 2 = 42, with b still at its original 2. A total worked out from the old data would have
  // been 3.
  EXPECT_EQ(values[names["total"]], "u:42") << fields.output;
}

}  // namespace
}  // namespace quirelet::cli
