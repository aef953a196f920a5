// The signing and signature-listing tools on the real program: a document signed with an ID the
// program made, checked by pdfsig, listed with its validation, trusted, and signed again.
#include <nlohmann/json.hpp>

#include "program_folder.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;
using SignatureCommands = ProgramFolder;

// The signature field and its widget are one dictionary, object 4, so it is listed both in the
// form's /Fields and in the page's /Annots. It has no /V entry, which is what makes it an unsigned
// field.
std::string one_page_form() {
  quirelet::testing::PdfBuilder pdf;
  // Objects take their numbers from the order of the add calls: catalog 1, page tree 2, page 3,
  // field 4. The references inside the bodies are written by hand, so moving or inserting a call
  // means renumbering them.
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>");
  pdf.add("<< /FT /Sig /T (Approval) /Type /Annot /Subtype /Widget /Rect [72 600 272 650] /P 3 0 R >>");
  return pdf.build("/Root 1 0 R");
}

// Cuts the program's output into one JSON value per script step. A step ends at a closing brace
// alone at the start of a line; the braces of nested objects are indented and do not match. For
// "{\n  \"a\": 1\n}\n" the find gives 10, the piece is the 12 characters up to the brace, and the
// next search starts at 13.
std::vector<Json> printed_steps(const std::string& out) {
  std::vector<Json> steps;
  std::size_t start = 0;
  while (start < out.size()) {
    const std::size_t end = out.find("\n}\n", start);
    // Text after the last complete object is dropped without an error, so callers compare the
    // number of steps with the length of their script before they index.
    if (end == std::string::npos) break;
    steps.push_back(Json::parse(out.substr(start, end + 2 - start)));
    start = end + 3;
  }
  return steps;
}

TEST_F(SignatureCommands, SignsListsTrustsAndSignsAgain) {
  write("form.pdf", one_page_form());
  // File names in the script are relative and resolve in the test's folder, which is passed as
  // --root. Document 1 is the one doc_open opens, and it keeps that number through both signings.
  const std::string script = write("steps.json", R"([
    {"tool": "sign_id_create", "args": {"name": "Ann Lee", "password": "s3cret!", "path": "ann.p12"}},
    {"tool": "doc_open", "args": {"path": "form.pdf"}},
    {"tool": "sign_list", "args": {"doc": 1}},
    {"tool": "sign_document", "args": {"doc": 1, "id": "ann.p12", "password": "s3cret!", "field": "Approval",
                                       "reason": "approved", "out": "signed.pdf"}},
    {"tool": "sign_trust", "args": {"paths": ["ann.p12"], "password": "s3cret!"}},
    {"tool": "sign_list", "args": {"doc": 1}},
    {"tool": "sign_document", "args": {"doc": 1, "id": "ann.p12", "password": "s3cret!", "page": 1,
                                       "rect": [300, 100, 500, 160], "certify": "form_fill", "out": "twice.pdf"}},
    {"tool": "sign_list", "args": {"doc": 1}}])");
  // The local variable hides the fixture's method of the same name from its own initializer on, so
  // the call needs this->.
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 8U) << run.out;

  // Indexes count from zero, so this is the sign_list before any signing. A field that waits for a
  // signature counts as a signature but not as signed, and all_valid is false when nothing is
  // signed.
  const Json& before = steps[2];
  EXPECT_EQ(before.at("count"), 1);
  EXPECT_EQ(before.at("signed"), 0);
  EXPECT_EQ(before.at("all_valid"), false);
  EXPECT_EQ(before.at("signatures").at(0).at("status"), "unsigned");
  EXPECT_EQ(before.at("signatures").at(0).at("summary"), "Unsigned signature field");

  // The new signature is intact but its signer is not yet trusted, hence "unknown" and not
  // "valid". The signer's name comes from the ID made in the first step.
  const Json& signed_step = steps[3];
  EXPECT_EQ(signed_step.at("path"), path("signed.pdf"));
  const Json& fresh = signed_step.at("signature");
  EXPECT_EQ(fresh.at("field"), "Approval");
  EXPECT_EQ(fresh.at("status"), "unknown");
  EXPECT_EQ(fresh.at("signer"), "Ann Lee");
  EXPECT_EQ(fresh.at("reason"), "approved");
  EXPECT_EQ(fresh.at("page"), 1);
  EXPECT_EQ(fresh.at("modification"), "none");
  EXPECT_EQ(fresh.at("sub_filter"), "ETSI.CAdES.detached");
  EXPECT_EQ(fresh.at("algorithm"), "RSA 2048-bit with SHA-256");

  // Nothing was signed between these two results: sign_trust alone turns the same signature from
  // unknown to valid.
  const Json& trusted = steps[5];
  EXPECT_EQ(trusted.at("all_valid"), true);
  EXPECT_EQ(trusted.at("signatures").at(0).at("summary"), "Signature is valid");
  EXPECT_EQ(trusted.at("signatures").at(0).at("details").at(1), "The signer's identity is valid.");

  // The second signing names no field, only a page and a rectangle, so a field Signature1 is
  // created. Its certify level form_fill is reported as the number 2, and its revision is 3, after
  // the original file and the first signature.
  const Json& twice = steps[7];
  EXPECT_EQ(twice.at("count"), 2);
  EXPECT_EQ(twice.at("all_valid"), true);
  const Json& first = twice.at("signatures").at(0);
  EXPECT_EQ(first.at("modification"), "allowed");
  // The second signature's update also rewrites the metadata stream with its modification time,
  // which differs from the first save's only when the two saves fall in different seconds.
  const Json& changes = first.at("changes");
  EXPECT_EQ(changes.at(0), "signature") << changes;
  EXPECT_TRUE(changes.size() == 1 || changes == Json::array({"signature", "metadata"})) << changes;
  const Json& second = twice.at("signatures").at(1);
  EXPECT_EQ(second.at("field"), "Signature1");
  EXPECT_EQ(second.at("certify"), 2);
  EXPECT_EQ(second.at("visible"), true);
  EXPECT_EQ(second.at("revision"), 3);

  // With -nocert pdfsig leaves out the certificate check, since the ID was made by this test; what
  // it confirms is the signatures themselves.
  const auto pdfsig = quirelet::testing::run_program({"/usr/bin/pdfsig", "-nocert", path("twice.pdf")}, true);
  std::size_t valid = 0;
  // The step by one moves past the start of the last match, so the same line is not found twice.
  for (std::size_t at = 0; (at = pdfsig.output.find("Signature is Valid.", at)) != std::string::npos; ++at) ++valid;
  EXPECT_EQ(valid, 2U) << pdfsig.output;
}

TEST_F(SignatureCommands, RefusalsEndWithStatusOne) {
  write("form.pdf", one_page_form());
  // The prefix leaves the JSON array open and each failing step below closes it. It holds two
  // steps, so the failure is reported as step 3. The folder is shared by the whole loop, so from
  // the second pass on ann.p12 already exists and overwrite is needed.
  const std::string prefix = R"([{"tool": "sign_id_create", "args": {"name": "Ann", "password": "s3cret!",
      "path": "ann.p12", "overwrite": true}}, {"tool": "doc_open", "args": {"path": "form.pdf"}}, )";
  const std::pair<const char*, const char*> failures[] = {
      {R"({"tool": "sign_document", "args": {"doc": 1, "id": "ann.p12", "password": "wrong", "out": "s.pdf"}}])",
       "step 3 (sign_document): the digital ID password is incorrect"},
      {R"({"tool": "sign_document", "args": {"doc": 1, "id": "keychain:Ann", "out": "s.pdf"}}])",
       "step 3 (sign_document): keychain:Ann: Keychain identities are only available on macOS"},
      {R"({"tool": "sign_document", "args": {"doc": 1, "id": "ann.p12", "password": "s3cret!", "page": 2,
          "out": "s.pdf"}}])",
       "step 3 (sign_document): page 2 does not exist"},
      {R"({"tool": "sign_document", "args": {"doc": 1, "id": "ann.p12", "password": "s3cret!",
          "rect": [0, 0, 3, 50], "out": "s.pdf"}}])",
       "step 3 (sign_document): the signature rectangle is too small"},
      {R"({"tool": "sign_document", "args": {"doc": 1, "id": "ann.p12", "password": "s3cret!", "certify": "all",
          "out": "s.pdf"}}])",
       R"(step 3 (sign_document): unknown certify level "all" (no_changes, form_fill, comments))"},
      {R"({"tool": "sign_document", "args": {"doc": 1, "id": "ann.p12", "password": "s3cret!", "certify": 4,
          "out": "s.pdf"}}])",
       "step 3 (sign_document): certify must be 1, 2 or 3"},
      {R"({"tool": "sign_document", "args": {"doc": 1, "id": "ann.p12", "password": "s3cret!", "field": "None",
          "out": "s.pdf"}}])",
       "step 3 (sign_document): there is no signature field None"},
  };
  // The whole of standard error is compared, so an extra line fails the test too. The checks are
  // EXPECTs, which lets the remaining cases run after one fails.
  for (const auto& [step, message] : failures) {
    const std::string script = write("bad.json", prefix + step);
    const auto result = run({"run", "--script", script, "--root", folder_.string()});
    EXPECT_EQ(result.exit_code, 1) << step;
    EXPECT_EQ(result.err, "Vellumor-cli: " + std::string(message) + "\n");
  }
}

}  // namespace
}  // namespace quirelet::cli
