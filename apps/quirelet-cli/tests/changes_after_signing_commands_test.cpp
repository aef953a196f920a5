// What a signature reports after the signed file is edited in the real program: taking a link or
// a comment off a page is commenting and allowed, adding a link never is.
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "printed_steps.hpp"
#include "program_folder.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;
using ChangesAfterSigningCommands = ProgramFolder;

// One page whose direct /Annots holds the signature field's widget, a link and a sticky note.
std::string annotated_form() {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 6 0 R] >>");
  pdf.add("<< /FT /Sig /T (Approval) /Type /Annot /Subtype /Widget /Rect [72 600 272 650] /P 3 0 R >>");
  pdf.add("<< /Type /Annot /Subtype /Link /Rect [72 300 172 320] /Border [0 0 0] /Dest [3 0 R /Fit] >>");
  pdf.add("<< /Type /Annot /Subtype /Text /Rect [300 300 320 320] /Contents (note) /P 3 0 R >>");
  return pdf.build("/Root 1 0 R");
}

struct EditCase {
  const char* name;
  const char* edit;  // one step on document 2, the signed file
  Json changes;
  const char* modification;
};

const EditCase kEdits[] = {
    {"link removed", R"({"tool": "link_delete", "args": {"doc": 2, "page": 1, "index": 1}})", {"comments"}, "allowed"},
    {"note removed",
     R"({"tool": "comment_delete", "args": {"doc": 2, "page": 1, "index": 3}})",
     {"comments"},
     "allowed"},
    {"note added",
     R"({"tool": "comment_add", "args": {"doc": 2, "page": 1, "type": "note", "at": [400, 400], "contents": "x"}})",
     {"comments"},
     "allowed"},
    {"link added",
     R"({"tool": "link_add", "args": {"doc": 2, "page": 1, "rect": [72, 500, 172, 520], "to_page": 1}})",
     {"links"},
     "disallowed"},
};

Json first_signature(const std::vector<Json>& steps) {
  return steps.empty() ? Json{} : steps.back().at("signatures").at(0);
}

TEST_F(ChangesAfterSigningCommands, EditsOfASignedPageAreSortedByWhatTheyDo) {
  write("form.pdf", annotated_form());
  for (const EditCase& c : kEdits) {
    SCOPED_TRACE(c.name);
    // Each case signs afresh: the ID and the signed file of the case before go.
    std::filesystem::remove(path("ann.p12"));
    std::filesystem::remove(path("signed.pdf"));
    const std::string script = write("steps.json", std::string(R"([
      {"tool": "sign_id_create", "args": {"name": "Ann Lee", "password": "s3cret!", "path": "ann.p12"}},
      {"tool": "doc_open", "args": {"path": "form.pdf"}},
      {"tool": "sign_document", "args": {"doc": 1, "id": "ann.p12", "password": "s3cret!", "field": "Approval",
                                         "out": "signed.pdf"}},
      {"tool": "doc_open", "args": {"path": "signed.pdf"}},
      {"tool": "sign_list", "args": {"doc": 2}},
      )") + c.edit + R"(,
      {"tool": "sign_list", "args": {"doc": 2}}])");
    const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<Json> steps = printed_steps(run.out);
    ASSERT_EQ(steps.size(), 7U) << run.out;
    EXPECT_EQ(steps[4].at("signatures").at(0).at("modification"), "none");
    const Json after = first_signature(steps);
    EXPECT_EQ(after.at("changes"), c.changes) << after;
    EXPECT_EQ(after.at("modification"), c.modification) << after;
  }
}

// A signed file of the corpus whose second page carries a link.
TEST_F(ChangesAfterSigningCommands, LinkTakenOffASignedCorpusFileIsCommenting) {
  const char* corpus = std::getenv("QUIRELET_CORPUS");
  if (corpus == nullptr) GTEST_SKIP() << "QUIRELET_CORPUS is not set";
  const std::filesystem::path source = std::filesystem::path(corpus) / "forms" / "deb-tl-fonts-extra_dingbat.pdf";
  if (!std::filesystem::exists(source)) GTEST_SKIP() << source << " is missing";
  std::filesystem::copy_file(source, path("sig.pdf"));
  const std::string script = write("steps.json", R"([
    {"tool": "doc_open", "args": {"path": "sig.pdf"}},
    {"tool": "link_delete", "args": {"doc": 1, "page": 2, "index": 1}},
    {"tool": "sign_list", "args": {"doc": 1}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 3U) << run.out;
  const Json after = first_signature(steps);
  EXPECT_EQ(after.at("changes"), Json::array({"comments"})) << after;
  EXPECT_EQ(after.at("modification"), "allowed") << after;
}

}  // namespace
}  // namespace quirelet::cli
