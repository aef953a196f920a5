// What a signature reports after the signed file is edited in the real program: taking a link or
// a comment off a page is commenting and allowed, adding a link never is, wherever the page keeps
// its list of annotations. Updates another program might append are judged by what they change
// on the page, not by the keys of the objects they write.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "printed_steps.hpp"
#include "program_folder.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;
using ChangesAfterSigningCommands = ProgramFolder;

// One page whose /Annots holds the signature field's widget, a link and a sticky note, directly
// or as an array object of its own (object 8); the catalog declares a developer extension, and
// object 9 is a dictionary nothing refers to.
std::string annotated_form(bool own_annots) {
  quirelet::testing::PdfBuilder pdf;
  pdf.add(
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> "
      "/Extensions << /ADBE << /BaseVersion /1.7 /ExtensionLevel 3 >> >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots ") +
          (own_annots ? "8 0 R" : "[4 0 R 5 0 R 6 0 R]") + " >>");
  pdf.add("<< /FT /Sig /T (Approval) /Type /Annot /Subtype /Widget /Rect [72 600 272 650] /P 3 0 R >>");
  pdf.add("<< /Type /Annot /Subtype /Link /Rect [72 300 172 320] /Border [0 0 0] /Dest [3 0 R /Fit] >>");
  pdf.add("<< /Type /Annot /Subtype /Text /Rect [300 300 320 320] /Contents (note) /P 3 0 R >>");
  pdf.add("<< /Producer (builder) /CreationDate (D:20200101000000Z) >>");
  pdf.add("[4 0 R 5 0 R 6 0 R]");
  pdf.add("<< /Lonely 1 >>");
  return pdf.build("/Root 1 0 R /Info 7 0 R");
}

struct EditCase {
  const char* name;
  bool own_annots;
  const char* edit;  // one step on document 2, the signed file
  Json changes;
  const char* modification;
};

const EditCase kEdits[] = {
    {"link removed",
     false,
     R"({"tool": "link_delete", "args": {"doc": 2, "page": 1, "index": 1}})",
     {"comments"},
     "allowed"},
    {"note removed",
     false,
     R"({"tool": "comment_delete", "args": {"doc": 2, "page": 1, "index": 3}})",
     {"comments"},
     "allowed"},
    {"note added",
     false,
     R"({"tool": "comment_add", "args": {"doc": 2, "page": 1, "type": "note", "at": [400, 400], "contents": "x"}})",
     {"comments"},
     "allowed"},
    {"link added",
     false,
     R"({"tool": "link_add", "args": {"doc": 2, "page": 1, "rect": [72, 500, 172, 520], "to_page": 1}})",
     {"links"},
     "disallowed"},
    // The list is the page's whether the page holds it or names it: the note is a comment, not a
    // change of some other object.
    {"note added to an /Annots array of its own",
     true,
     R"({"tool": "comment_add", "args": {"doc": 2, "page": 1, "type": "note", "at": [400, 400], "contents": "x"}})",
     {"comments"},
     "allowed"},
    {"link added to an /Annots array of its own",
     true,
     R"({"tool": "link_add", "args": {"doc": 2, "page": 1, "rect": [72, 500, 172, 520], "to_page": 1}})",
     {"links"},
     "disallowed"},
};

// The steps that make the ID, sign the form into signed.pdf and open it as document 2.
std::string signing_steps() {
  return R"(
      {"tool": "sign_id_create", "args": {"name": "Ann Lee", "password": "s3cret!", "path": "ann.p12"}},
      {"tool": "doc_open", "args": {"path": "form.pdf"}},
      {"tool": "sign_document", "args": {"doc": 1, "id": "ann.p12", "password": "s3cret!", "field": "Approval",
                                         "out": "signed.pdf"}},
      {"tool": "doc_open", "args": {"path": "signed.pdf"}},
      {"tool": "sign_list", "args": {"doc": 2}})";
}

Json first_signature(const std::vector<Json>& steps) {
  return steps.empty() ? Json{} : steps.back().at("signatures").at(0);
}

TEST_F(ChangesAfterSigningCommands, EditsOfASignedPageAreSortedByWhatTheyDo) {
  for (const EditCase& c : kEdits) {
    SCOPED_TRACE(c.name);
    write("form.pdf", annotated_form(c.own_annots));
    // Each case signs afresh: the ID and the signed file of the case before go.
    std::filesystem::remove(path("ann.p12"));
    std::filesystem::remove(path("signed.pdf"));
    const std::string script = write("steps.json", "[" + signing_steps() + ",\n" + c.edit + R"(,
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

// `file` with an incremental update that writes `objects` (number to body) after its last
// section, as another program would append it.
std::string with_update(const std::string& file, const std::map<int, std::string>& objects) {
  const std::size_t at = file.rfind("startxref");
  const std::string previous = file.substr(at + 9, file.find("%%EOF", at) - at - 9);
  std::string update = "\n";
  std::map<int, std::size_t> offsets;
  for (const auto& [number, body] : objects) {
    offsets[number] = file.size() + update.size();
    update += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
  }
  const std::size_t xref = file.size() + update.size();
  update += "xref\n";
  for (const auto& [number, offset] : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    update += std::to_string(number) + " 1\n" + line;
  }
  // The signed file's own sections name at most these many objects.
  update += "trailer\n<< /Size 100 /Root 1 0 R /Info 7 0 R /Prev " + std::to_string(std::stoull(previous)) +
            " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return file + update;
}

// The last body written for object `number` in the file's text.
std::string last_body(const std::string& file, int number) {
  const std::string head = "\n" + std::to_string(number) + " 0 obj";
  const std::size_t start = file.rfind(head);
  if (start == std::string::npos) return {};
  const std::size_t body = start + head.size();
  return file.substr(body, file.find("endobj", body) - body);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

struct UpdateCase {
  const char* name;
  std::function<std::map<int, std::string>(const std::string& signed_file)> objects;
  Json changes;
  const char* modification;
};

// Declaring the extension level a file uses changes nothing it shows (a later signer declares
// the one its algorithm needs); a dictionary nothing reaches, new or rewritten, shows nothing.
const UpdateCase kUpdates[] = {
    {"extension level raised in the catalog",
     [](const std::string& file) {
       return std::map<int, std::string>{{1, replaced(last_body(file, 1), "/ExtensionLevel 3", "/ExtensionLevel 8")}};
     },
     {"form fill"},
     "allowed"},
    {"dictionary nothing reaches added",
     [](const std::string&) { return std::map<int, std::string>{{90, "<< /Lonely 2 >>"}}; }, Json::array(), "allowed"},
    {"dictionary nothing reaches rewritten",
     [](const std::string&) { return std::map<int, std::string>{{9, "<< /Lonely 3 >>"}}; }, Json::array(), "allowed"},
    {"creation date of the information dictionary changed",
     [](const std::string&) {
       return std::map<int, std::string>{{7, "<< /Producer (builder) /CreationDate (D:20210101000000Z) >>"}};
     },
     {"metadata"},
     "allowed"},
    {"extensions declaring a script",
     [](const std::string& file) {
       return std::map<int, std::string>{
           {1, replaced(last_body(file, 1), "/ExtensionLevel 3", "/ExtensionLevel 8 /JS (app.alert(1))")}};
     },
     {"other changes"},
     "disallowed"},
};

TEST_F(ChangesAfterSigningCommands, UpdatesAppendedAfterSigningAreJudgedByWhatTheyShow) {
  write("form.pdf", annotated_form(false));
  const std::string script = write("sign.json", "[" + signing_steps() + "]");
  const auto signing = run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(signing.exit_code, 0) << signing.err;
  std::ifstream in(path("signed.pdf"), std::ios::binary);
  const std::string signed_file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_NE(last_body(signed_file, 1).find("/ExtensionLevel 3"), std::string::npos) << "catalog not found as text";
  for (const UpdateCase& c : kUpdates) {
    SCOPED_TRACE(c.name);
    write("updated.pdf", with_update(signed_file, c.objects(signed_file)));
    const std::string steps = write("steps.json", R"([
      {"tool": "doc_open", "args": {"path": "updated.pdf"}},
      {"tool": "sign_list", "args": {"doc": 1}}])");
    const auto listed = run({"run", "--script", steps, "--root", folder_.string()});
    ASSERT_EQ(listed.exit_code, 0) << listed.err;
    const Json after = first_signature(printed_steps(listed.out));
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
