// doc_hidden_info, doc_remove_hidden and doc_optimize's discard list on the real program: the
// counts by category, removal of some categories and then of all, and what qpdf, pdfdetach and
// pdfinfo still find in the saved file.
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "pdf_oracles.hpp"
#include "printed_steps.hpp"
#include "program_folder.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;

// One page with a little of every category: document information and metadata, an attached
// file, a note with its pop-up, a link, an outline of two items opened with the outline pane,
// a script run on opening, text in render mode 3, a switched-off layer and private data.
std::string secretive() {
  // Objects are numbered by the order of the calls, 1 to 17, and the references rely on it: 4 is
  // the content, 6 the metadata, 7 and 8 the attachment, 9 the script, 10 to 12 the outline, 13
  // the layer, 14 to 16 the annotations and 17 the document information. New objects belong at the
  // end.
  quirelet::testing::PdfBuilder pdf;
  // The script 9 is reached in two ways, by name and as the action on opening. With the link on
  // the page that makes the three links, actions and scripts the first test expects.
  pdf.add(
      "<< /Type /Catalog /Pages 2 0 R /Metadata 6 0 R /Names << /EmbeddedFiles << /Names [(notes.txt) 7 0 R] >> "
      "/JavaScript << /Names [(init) 9 0 R] >> >> /OpenAction 9 0 R /Outlines 10 0 R /PageMode /UseOutlines "
      "/OCProperties << /OCGs [13 0 R] /D << /OFF [13 0 R] /Order [13 0 R] >> >> /PieceInfo << /App << /Private 1 >> "
      ">> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  // The /Properties entry ties the name L, used in the content stream, to the layer 13. Without it
  // the marked text would belong to no layer.
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> "
      "/Properties << /L 13 0 R >> >> /Annots [14 0 R 15 0 R 16 0 R] >>");
  // Render mode 3 paints nothing, and the mode outlives ET. The 0 Tr in the third line therefore
  // matters: without it Layerword would be invisible text as well as layer content. The count of 9
  // for hidden text is the nine letters of Ghostword.
  pdf.add_stream("",
                 "BT /F1 12 Tf 72 700 Td (Quarterly figures) Tj ET\n"
                 "BT /F1 12 Tf 3 Tr 72 680 Td (Ghostword) Tj ET\n"
                 "/OC /L BDC BT /F1 12 Tf 0 Tr 72 660 Td (Layerword) Tj ET EMC\n");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  pdf.add_stream("/Type /Metadata /Subtype /XML",
                 "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
                 "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'/></x:xmpmeta><?xpacket end='w'?>");
  pdf.add("<< /Type /Filespec /F (notes.txt) /UF (notes.txt) /EF << /F 8 0 R >> >>");
  pdf.add_stream("/Type /EmbeddedFile", "Attachedsecret");
  pdf.add("<< /S /JavaScript /JS (app.alert\\('Scriptword'\\);) >>");
  pdf.add("<< /Type /Outlines /First 11 0 R /Last 12 0 R /Count 2 >>");
  pdf.add("<< /Title (Chapter one) /Parent 10 0 R /Next 12 0 R /Dest [3 0 R /Fit] >>");
  pdf.add("<< /Title (Chapter two) /Parent 10 0 R /Prev 11 0 R /Dest [3 0 R /Fit] >>");
  pdf.add("<< /Type /OCG /Name (Draft) >>");
  // The note and its pop-up count as one comment.
  pdf.add("<< /Type /Annot /Subtype /Text /Rect [300 700 320 720] /Contents (Notetext) /Popup 15 0 R >>");
  pdf.add("<< /Type /Annot /Subtype /Popup /Rect [320 600 500 700] /Parent 14 0 R >>");
  pdf.add("<< /Type /Annot /Subtype /Link /Rect [72 700 200 715] /A << /S /URI /URI (http://example.org/) >> >>");
  // Title and author are two of the three metadata items; the XMP stream is the third.
  pdf.add("<< /Title (Infotitle) /Author (Someone) >>");
  return pdf.build("/Root 1 0 R /Info 17 0 R");
}

// A file that can't be opened gives an empty string, in which no search finds anything. Checks
// that a text is gone therefore need a check beside them that the file is sound.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The exit status is dropped, so a caller learns of a failed tool only through the text it
// expected to find.
std::string program_output(const std::vector<std::string>& words) {
  return quirelet::testing::run_program(words).output;
}

using HiddenInfoCommands = ProgramFolder;

TEST_F(HiddenInfoCommands, CategoriesAreCountedRemovedAndGoneFromTheSavedFile) {
  write("in.pdf", secretive());
  // Attachments are listed twice on purpose: a repeated category must count once. The null in the
  // later step stands for all categories.
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},
    {"tool": "doc_hidden_info", "args": {"doc": 1}},
    {"tool": "doc_remove_hidden", "args": {"doc": 1, "categories": ["attachments", "hidden-text", "attachments"]}},
    {"tool": "doc_hidden_info", "args": {"doc": 1}},
    {"tool": "doc_remove_hidden", "args": {"doc": 1, "categories": null}},
    {"tool": "doc_hidden_info", "args": {"doc": 1}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "out.pdf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 7u) << run.out;

  // The array is compared in order, and a category with nothing in it is still listed, with a
  // count of 0. The counts add up to 3 + 1 + 1 + 0 + 9 + 2 + 2 + 3 + 1 = 22.
  const Json expected = Json::array({
      {{"category", "metadata"}, {"count", 3}, {"label", "Metadata"}},
      {{"category", "attachments"}, {"count", 1}, {"label", "File attachments"}},
      {{"category", "comments"}, {"count", 1}, {"label", "Comments and markups"}},
      {{"category", "form-fields"}, {"count", 0}, {"label", "Form fields"}},
      {{"category", "hidden-text"}, {"count", 9}, {"label", "Hidden text"}},
      {{"category", "hidden-layers"}, {"count", 2}, {"label", "Hidden layers"}},
      {{"category", "bookmarks"}, {"count", 2}, {"label", "Bookmarks"}},
      {{"category", "links-actions-scripts"}, {"count", 3}, {"label", "Links, actions and JavaScripts"}},
      {{"category", "private-data"}, {"count", 1}, {"label", "Private data of other applications"}},
  });
  EXPECT_EQ(steps[1].at("categories"), expected);
  EXPECT_EQ(steps[1].at("total"), 22);
  EXPECT_EQ(steps[2].at("undo"), "Remove hidden information");
  // One attachment and nine hidden letters make 10, which leaves 22 - 10 = 12 for the second
  // removal.
  EXPECT_EQ(steps[2].at("removed"), 10);
  EXPECT_EQ(steps[3].at("total"), 12);
  EXPECT_EQ(steps[4].at("undo"), "Sanitize document");
  EXPECT_EQ(steps[4].at("removed"), 12);
  EXPECT_EQ(steps[5].at("total"), 0);

  const std::string saved = path("out.pdf");
  EXPECT_TRUE(qpdf_checks(saved));
  const std::string bytes = read_file(saved);
  // An incremental save would append a second end marker and leave the old bytes, with the removed
  // texts, in front of it.
  EXPECT_EQ(bytes.find("%%EOF"), bytes.rfind("%%EOF")) << "a full rewrite without the earlier revision";
  for (const char* gone :
       {"Infotitle", "Attachedsecret", "Ghostword", "Layerword", "Scriptword", "Chapter one", "Notetext", "xmpmeta"})
    EXPECT_EQ(bytes.find(gone), std::string::npos) << gone;
  // Texts inside compressed streams don't show in the raw bytes. This form of the file has its
  // streams expanded and its objects outside object streams, so keys and page text can be searched
  // directly.
  const std::string qdf = program_output({"/usr/bin/qpdf", "--qdf", "--object-streams=disable", saved, "-"});
  for (const char* gone : {"Ghostword", "Layerword", "Scriptword", "/OpenAction", "/Outlines", "/EmbeddedFiles",
                           "/PieceInfo", "/Metadata", "/Annots", "/UseOutlines"})
    EXPECT_EQ(qdf.find(gone), std::string::npos) << gone;
  // The visible line must survive, which also shows that the searches above ran on real output.
  EXPECT_NE(qdf.find("Quarterly figures"), std::string::npos);
  // Saving dates the file in a new information dictionary; nothing of the old one is left.
  const Json described = Json::parse(program_output({"/usr/bin/qpdf", "--json=2", "--json-key=qpdf", saved}));
  // The second element of the "qpdf" array holds the objects, under keys such as "obj:5 0 R", and
  // the trailer. A reference from the trailer becomes a key by putting "obj:" in front.
  const Json& trailer = described.at("qpdf").at(1).at("trailer").at("value");
  if (trailer.contains("/Info")) {
    const Json& info = described.at("qpdf").at(1).at("obj:" + trailer.at("/Info").get<std::string>()).at("value");
    EXPECT_EQ(info.size(), 1u) << info.dump();
    EXPECT_TRUE(info.contains("/ModDate")) << info.dump();
  }
  EXPECT_EQ(program_output({"/usr/bin/pdfinfo", "-meta", saved}).find("xmpmeta"), std::string::npos);
  // The input is counted too, so that the 0 for the saved file is a change and not a tool that
  // finds nothing.
  EXPECT_NE(program_output({"/usr/bin/pdfdetach", "-list", path("in.pdf")}).find("1 embedded files"),
            std::string::npos);
  EXPECT_NE(program_output({"/usr/bin/pdfdetach", "-list", saved}).find("0 embedded files"), std::string::npos);
  EXPECT_NE(pdftotext_pages(saved).at(0).find("Quarterly figures"), std::string::npos);
}

TEST_F(HiddenInfoCommands, TheOptimizerDiscardsTheListedCategoriesFromItsCopy) {
  write("in.pdf", secretive());
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},
    {"tool": "doc_optimize", "args": {"doc": 1, "path": "small.pdf", "discard": ["bookmarks", "metadata"]}},
    {"tool": "doc_hidden_info", "args": {"doc": 1}},
    {"tool": "doc_optimize", "args": {"doc": 1, "path": "other.pdf", "discard": ["form-fields", "bookmarks"]}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 4u) << run.out;
  // The entries follow the order of the request, bookmarks first, not that of doc_hidden_info,
  // which starts with metadata. They carry no label.
  EXPECT_EQ(steps[1].at("discarded"),
            Json::array({{{"category", "bookmarks"}, {"count", 2}}, {{"category", "metadata"}, {"count", 3}}}));
  EXPECT_EQ(steps[2].at("total"), 22) << "the open document keeps everything";
  // A listed category the document does not hold discards nothing beside one that it does.
  EXPECT_EQ(steps[3].at("discarded"), Json::array({{{"category", "bookmarks"}, {"count", 2}}}));
  const std::string copy = path("small.pdf");
  EXPECT_TRUE(qpdf_checks(copy));
  const std::string qdf = program_output({"/usr/bin/qpdf", "--qdf", "--object-streams=disable", copy, "-"});
  EXPECT_EQ(qdf.find("/Outlines"), std::string::npos);
  EXPECT_EQ(qdf.find("Infotitle"), std::string::npos);
  EXPECT_NE(qdf.find("/EmbeddedFiles"), std::string::npos) << "attachments were not listed";
}

TEST_F(HiddenInfoCommands, RefusalsEndWithStatusOneAndChangeNothing) {
  write("in.pdf", secretive());
  const std::string prefix = R"([{"tool": "doc_open", "args": {"path": "in.pdf"}}, )";
  // Names are case-sensitive, and one unknown name refuses the whole list. The third case names
  // document 7, which was never opened, yet the message is about the category: the names are
  // checked before the document is looked up. Its tab character comes back escaped as \t. In the
  // last case the repeated category is named once.
  const std::pair<const char*, const char*> failures[] = {
      {R"({"tool": "doc_remove_hidden", "args": {"doc": 1, "categories": []}}])",
       "step 2 (doc_remove_hidden): categories is empty"},
      {R"({"tool": "doc_remove_hidden", "args": {"doc": 1, "categories": ["comments", "Metadata"]}}])",
       R"(step 2 (doc_remove_hidden): unknown category "Metadata" (see doc_hidden_info))"},
      {R"({"tool": "doc_remove_hidden", "args": {"doc": 7, "categories": ["comments", "tab\there"]}}])",
       R"(step 2 (doc_remove_hidden): unknown category "tab\there" (see doc_hidden_info))"},
      {R"({"tool": "doc_remove_hidden", "args": {"doc": 1, "categories": "comments"}}])",
       "step 2 (doc_remove_hidden): categories must be an array of strings"},
      {R"({"tool": "doc_optimize", "args": {"doc": 1, "path": "o.pdf", "discard": ["form-fields"]}}])",
       "step 2 (doc_optimize): the document has nothing to discard in form-fields"},
      {R"({"tool": "doc_optimize", "args": {"doc": 1, "path": "o.pdf", "discard": ["form-fields", "form-fields"]}}])",
       "step 2 (doc_optimize): the document has nothing to discard in form-fields"},
  };
  for (const auto& [step, message] : failures) {
    const std::string script = write("bad.json", prefix + step);
    const auto result = run({"run", "--script", script, "--root", folder_.string()});
    EXPECT_EQ(result.exit_code, 1) << step;
    EXPECT_EQ(result.err, "Vellumor-cli: " + std::string(message) + "\n");
  }
  // Two of the cases give this path, and a refused optimization must not leave a file there.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "o.pdf"));
}

}  // namespace
}  // namespace quirelet::cli
