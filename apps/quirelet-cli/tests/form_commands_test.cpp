// The form tools on the real program: filling and listing in one script, and refusals.
#include <nlohmann/json.hpp>

#include "printed_steps.hpp"
#include "program_folder.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;

// One page with a text field "Name" and a check box "Agree".
std::string small_form() {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R] /DA (/Helv 0 Tf 0 g) >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R] >>");
  pdf.add("<< /FT /Tx /T (Name) /Type /Annot /Subtype /Widget /Rect [72 700 272 720] /P 3 0 R >>");
  pdf.add(
      "<< /FT /Btn /T (Agree) /V /Off /AS /Off /Type /Annot /Subtype /Widget /Rect [72 650 92 670] /P 3 0 R "
      "/AP << /N << /Yes 6 0 R /Off 6 0 R >> >> >>");
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "");
  return pdf.build("/Root 1 0 R");
}

using FormCommands = ProgramFolder;

TEST_F(FormCommands, ScriptFillsThenListsAndResets) {
  write("form.pdf", small_form());
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "form.pdf"}},
    {"tool": "form_fill", "args": {"doc": 1, "values": {"Name": "Bob", "Agree": true}}},
    {"tool": "form_fields", "args": {"doc": 1}},
    {"tool": "form_reset", "args": {"doc": 1, "fields": ["Name"]}},
    {"tool": "form_fields", "args": {"doc": 1}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 5u) << run.out;
  EXPECT_EQ(steps[1].at("filled"), 2);
  EXPECT_EQ(steps[1].at("undo"), "Fill in form");
  EXPECT_EQ(steps[2].at("count"), 2);
  EXPECT_EQ(steps[2].at("fields").at(0).at("value"), "Bob");
  EXPECT_EQ(steps[2].at("fields").at(1).at("value"), true);
  EXPECT_EQ(steps[4].at("fields").at(0).at("value"), nullptr);
  EXPECT_EQ(steps[4].at("fields").at(1).at("value"), true);
}

TEST_F(FormCommands, RefusalsEndWithStatusOne) {
  write("form.pdf", small_form());
  const std::string prefix = R"([{"tool": "doc_open", "args": {"path": "form.pdf"}}, )";
  const std::pair<const char*, const char*> failures[] = {
      {R"({"tool": "form_fill", "args": {"doc": 1, "values": {"Nam": "x"}}}])",
       R"(step 2 (form_fill): there is no field named "Nam" (see form_fields))"},
      {R"({"tool": "form_fill", "args": {"doc": 1, "values": {"Agree": [true]}}}])",
       "step 2 (form_fill): Agree: use a string (text, radio option, choice), true/false (check box) or an array "
       "(multi-select list)"},
      {R"({"tool": "form_set_props", "args": {"doc": 1, "field": "Name", "rotation": 45}}])",
       "step 2 (form_set_props): rotation must be 0, 90, 180 or 270, not 45"},
      {R"({"tool": "form_reset", "args": {"doc": 1, "fields": [1]}}])",
       "step 2 (form_reset): fields must be an array of strings"},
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
