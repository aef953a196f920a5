// Form data files on the real program: export in every format, reset, import, same values;
// comments through XFDF; the merge of data files; refusals.
#include <filesystem>
#include <nlohmann/json.hpp>

#include "printed_steps.hpp"
#include "program_folder.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;

// One page with a text field "Name", a check box "Agree" and a highlight comment.
std::string small_form() {
  // The builder numbers objects in the order they are added, starting at 1, and the references are
  // written by hand to match: 3 is the page, 4 the text field, 5 the check box, 6 the stream and 7
  // the highlight. An object put in between shifts every later number, so the references must be
  // changed with it.
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R] /DA (/Helv 0 Tf 0 g) >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 7 0 R] >>");
  pdf.add("<< /FT /Tx /T (Name) /Type /Annot /Subtype /Widget /Rect [72 700 272 720] /P 3 0 R >>");
  // The box starts in the state Off. Its on state is called Yes, so filling it with true has to
  // select that name. Both states share the empty form 6, since the tests read values and never
  // look at the drawing.
  pdf.add(
      "<< /FT /Btn /T (Agree) /V /Off /AS /Off /Type /Annot /Subtype /Widget /Rect [72 650 92 670] /P 3 0 R "
      "/AP << /N << /Yes 6 0 R /Off 6 0 R >> >> >>");
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "");
  // CommentsTravelThroughXfdfIntoAnotherDocument searches for the author Ann and the text Look, so
  // neither may be changed here alone.
  pdf.add(
      "<< /Type /Annot /Subtype /Highlight /Rect [72 600 200 620] /NM (h1) /T (Ann) /Contents (Look) "
      "/C [1 1 0] /QuadPoints [72 620 200 620 72 600 200 600] /P 3 0 R >>");
  return pdf.build("/Root 1 0 R");
}

// The page has no form and no annotations, so a comment found on it after an import can only come
// from the data file. It is as large as the page of small_form, which keeps the highlight's
// rectangle on the page.
std::string bare_page() {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  return pdf.build("/Root 1 0 R");
}

using FormDataCommands = ProgramFolder;

TEST_F(FormDataCommands, EveryFormatExportsResetsAndImportsBack) {
  // Written once for all formats: no script saves the document, so each run opens the same
  // unfilled form.
  write("form.pdf", small_form());
  for (const std::string file : {"data.xfdf", "data.fdf", "data.xml", "data.csv", "data.txt"}) {
    // Results are indexed from 0: 2 is the export, 4 the import, 5 the fields after it and 7 the
    // fields after the undo. The reset between export and import is what proves that the values
    // come from the file. The comma in "Bob, Jr." makes the CSV round trip depend on quoting. The
    // undo returns to the state after the reset, where Name has no value, hence the null expected
    // at the end.
    const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "form.pdf"}},
      {"tool": "form_fill", "args": {"doc": 1, "values": {"Name": "Bob, Jr.", "Agree": true}}},
      {"tool": "doc_export_data", "args": {"doc": 1, "path": ")" +
                                                       file + R"(", "what": "fields"}},
      {"tool": "form_reset", "args": {"doc": 1}},
      {"tool": "doc_import_data", "args": {"doc": 1, "path": ")" +
                                                       file + R"("}},
      {"tool": "form_fields", "args": {"doc": 1}},
      {"tool": "edit_undo", "args": {"doc": 1}},
      {"tool": "form_fields", "args": {"doc": 1}}])");
    const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
    ASSERT_EQ(run.exit_code, 0) << file << ": " << run.err;
    const std::vector<Json> steps = printed_steps(run.out);
    ASSERT_EQ(steps.size(), 8u) << run.out;
    EXPECT_GT(steps[2].at("bytes").get<std::size_t>(), 0u) << file;
    EXPECT_EQ(steps[4].at("filled_fields"), 2) << file;
    // The form does hold a highlight, but the export asked for fields only.
    EXPECT_EQ(steps[4].at("comments"), 0) << file;
    EXPECT_EQ(steps[4].at("undo"), "Import " + file) << file;
    EXPECT_EQ(steps[5].at("fields").at(0).at("value"), "Bob, Jr.") << file;
    // The fields come in the order of the form's /Fields array, Name and then Agree. The tick must
    // return as a JSON boolean from every format, not as the state's name.
    EXPECT_EQ(steps[5].at("fields").at(1).at("value"), true) << file;
    // One undo step takes the whole import back.
    EXPECT_EQ(steps[7].at("fields").at(0).at("value"), nullptr) << file;
    if (file.ends_with("xml") || file.ends_with("xfdf")) {
      const auto lint = quirelet::testing::run_program({"/usr/bin/xmllint", "--noout", path(file)}, true);
      EXPECT_EQ(lint.exit_code, 0) << file << ": " << lint.output;
    }
  }
}

TEST_F(FormDataCommands, CommentsTravelThroughXfdfIntoAnotherDocument) {
  write("form.pdf", small_form());
  write("bare.pdf", bare_page());
  // Documents are numbered in the order they are opened, so bare.pdf is 2 and the import goes
  // there.
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "form.pdf"}},
    {"tool": "doc_export_data", "args": {"doc": 1, "path": "notes.xfdf", "what": "comments"}},
    {"tool": "doc_open", "args": {"path": "bare.pdf"}},
    {"tool": "doc_import_data", "args": {"doc": 2, "path": "notes.xfdf"}},
    {"tool": "comment_list", "args": {"doc": 2}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 5u) << run.out;
  EXPECT_EQ(steps[3].at("comments"), 1);
  EXPECT_EQ(steps[3].at("filled_fields"), 0);
  // The whole result is searched as text, so the check does not depend on which keys hold the
  // comment's text and author.
  EXPECT_NE(steps[4].dump().find("Look"), std::string::npos) << steps[4].dump();
  EXPECT_NE(steps[4].dump().find("Ann"), std::string::npos) << steps[4].dump();
  const auto lint = quirelet::testing::run_program({"/usr/bin/xmllint", "--noout", path("notes.xfdf")}, true);
  EXPECT_EQ(lint.exit_code, 0) << lint.output;
}

// A data-file entry without any value (no value element, no /V) carries no field, so it gets no
// column; an entry whose value is empty or null does.
TEST_F(FormDataCommands, MergeWritesOneRowPerFile) {
  // Of these four entries a, b and blank get columns, and gone does not.
  write("one.xfdf",
        "<?xml version=\"1.0\"?><xfdf xmlns=\"http://ns.adobe.com/xfdf/\"><fields><field name=\"a\"><value>1"
        "</value></field><field name=\"gone\"/><field name=\"b\"><value>Smith, John</value></field>"
        "<field name=\"blank\"><value/></field></fields></xfdf>");
  // The field b comes again, with quotes to escape, and shares the column that one.xfdf opened.
  // Only c, whose array of two values is joined to "x, y", and nothing add columns.
  write(
      "two.fdf",
      "%FDF-1.2\n1 0 obj\n<< /FDF << /Fields [<< /T (b) /V (say \"hi\") >> << /T (unset) >> << /T (c) /V [(x) (y)] >> "
      "<< /T (nothing) /V null >>] >> >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n");
  write("form.pdf", small_form());
  const std::string script = write("steps.json", R"([{"tool": "form_merge_data",
      "args": {"paths": ["one.xfdf", "two.fdf", "form.pdf"], "path": "table.csv"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 1u) << run.out;
  // Seven columns are three from one.xfdf, two more from two.fdf and two from the form. The header
  // line is not counted as a row.
  EXPECT_EQ(steps[0].at("columns"), 7);
  EXPECT_EQ(steps[0].at("rows"), 3);
  const auto table = quirelet::testing::read_file(path("table.csv"));
  // Columns stand in the order in which their names first appear across the inputs, and a file
  // without a field leaves its cell empty. The form's own row ends in Off, the state of the
  // unticked box, while its unfilled Name still has a column.
  EXPECT_EQ(std::string(table.begin(), table.end()),
            "a,b,blank,c,nothing,Name,Agree\n1,\"Smith, John\",,,,,\n,\"say \"\"hi\"\"\",,\"x, y\",,,\n,,,,,,Off\n");
}

TEST_F(FormDataCommands, RefusalsEndWithStatusOne) {
  write("form.pdf", small_form());
  write("notes.csv", "x,y\n1,2\n");
  write("junk.txt", "one line");
  // A directory with an accepted extension gets past a check of the name and fails only when it is
  // read.
  std::filesystem::create_directory(path("folder.xfdf"));
  // The prefix leaves the JSON array open and each failing step closes it, so the refusal is
  // always that of step 2.
  const std::string prefix = R"([{"tool": "doc_open", "args": {"path": "form.pdf"}}, )";
  // The second case leaves out "what" and is refused because of comments, so the default includes
  // them. In the last case notes.csv comes first and would be refused by itself, yet the message
  // names folder.xfdf: an input that can't be read is reported ahead of one in the wrong format.
  const std::pair<std::string, std::string> failures[] = {
      {R"({"tool": "doc_export_data", "args": {"doc": 1, "path": "out.pdf"}}])",
       "step 2 (doc_export_data): the path must end in .xfdf, .fdf, .xml, .csv or .txt"},
      {R"({"tool": "doc_export_data", "args": {"doc": 1, "path": "out.csv"}}])",
       "step 2 (doc_export_data): comments travel as .xfdf or .fdf; .xml, .csv and .txt hold form data (use what: "
       "fields)"},
      {R"({"tool": "doc_export_data", "args": {"doc": 1, "path": "out.xfdf", "what": "most"}}])",
       "step 2 (doc_export_data): unknown what \"most\" (all, comments, fields)"},
      {R"({"tool": "doc_import_data", "args": {"doc": 1, "path": "notes.csv"}}])",
       "step 2 (doc_import_data): nothing in the file matches this document"},
      {R"({"tool": "doc_import_data", "args": {"doc": 1, "path": "junk.txt"}}])",
       "step 2 (doc_import_data): this file isn't XFDF, FDF, XML or text form data"},
      {R"({"tool": "form_merge_data", "args": {"paths": ["notes.csv"], "path": "t.csv"}}])",
       "step 2 (form_merge_data): notes.csv: this file isn't XFDF, FDF, XML or text form data"},
      // An input that can't be read is named as it was given, not as the root resolves it.
      {R"({"tool": "form_merge_data", "args": {"paths": ["notes.csv", "folder.xfdf"], "path": "t.csv"}}])",
       "step 2 (form_merge_data): folder.xfdf: Is a directory"},
  };
  for (const auto& [step, message] : failures) {
    const std::string script = write("bad.json", prefix + step);
    const auto result = run({"run", "--script", script, "--root", folder_.string()});
    EXPECT_EQ(result.exit_code, 1) << step;
    EXPECT_EQ(result.err, "Vellumor-cli: " + message + "\n");
  }
}

}  // namespace
}  // namespace quirelet::cli
