// sign_list on a certified document edited in the session: the unsaved edits are judged by
// what they change; filling the form and a comment are allowed under a certification that
// permits comments, a page's rotation never.
#include <gtest/gtest.h>

#include <string>

#include "fixtures.hpp"

namespace quirelet::automation {
namespace {

// Objects are numbered in the order they are added, and the references rely on it: 4 0 R is
// Approval, 5 0 R is name, 6 0 R is agree. An object inserted earlier shifts every later number,
// so /Fields, /Annots and /P would need changing too.
std::string approval_form() {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R] /DA (/Helv 0 Tf 0 g) >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 6 0 R] >>");
  // The field has no /V, so it is still unsigned; sign_document finds it by its /T name.
  pdf.add("<< /FT /Sig /T (Approval) /Type /Annot /Subtype /Widget /Rect [72 600 272 650] /P 3 0 R >>");
  pdf.add("<< /FT /Tx /T (name) /Type /Annot /Subtype /Widget /Rect [72 500 272 520] /P 3 0 R >>");
  // The box starts as /Off, so filling in true is a real change of state.
  pdf.add(
      "<< /FT /Btn /T (agree) /Type /Annot /Subtype /Widget /Rect [72 450 86 464] /P 3 0 R /AS /Off "
      "/V /Off >>");
  return pdf.build("/Root 1 0 R");
}

TEST(SignatureList, EditsAfterACertificationAreJudgedByWhatTheyChange) {
  const fixtures::ScratchFolder folder("signature-list");
  folder.write("form.pdf", approval_form());
  ToolSession session;
  session.root = folder.path();
  ASSERT_TRUE(fixtures::call(session, "sign_id_create",
                             R"({"name": "Ann Lee", "password": "secret1", "path": "ann.p12", "key": "p256"})")
                  .is_object());
  // The signing call below names document 1 literally, so this must be the session's first open.
  ASSERT_EQ(fixtures::call(session, "doc_open", R"({"path": "form.pdf"})")["doc"], 1);
  const Json signed_step = fixtures::call(session, "sign_document",
                                          R"({"doc": 1, "id": "ann.p12", "password": "secret1", "field": "Approval",
                                              "reason": "approved", "certify": "comments", "out": "signed.pdf"})");
  ASSERT_TRUE(signed_step.is_object()) << signed_step;

  struct Case {
    const char* tool;
    const char* args;  // "{doc}" stands for the document's number
    const char* modification;
    Json changes;
  };
  // Each row pairs one edit with the verdict and the change label that sign_list must report for
  // it.
  const Case cases[] = {
      {"comment_add", R"({"doc": {doc}, "page": 1, "type": "note", "at": [100, 100], "contents": "ok"})", "allowed",
       Json::array({"comments"})},
      {"form_fill", R"({"doc": {doc}, "values": {"name": "Ann", "agree": true}})", "allowed",
       Json::array({"form fill"})},
      {"page_rotate", R"({"doc": {doc}, "degrees": 90})", "disallowed", Json::array({"page content"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    // Every case opens signed.pdf again and nothing is saved back, so the only changes judged are
    // those of its own edit. The number is read from the reply because each open may give another
    // one.
    const Json opened = fixtures::call(session, "doc_open", R"({"path": "signed.pdf"})");
    ASSERT_TRUE(opened.is_object()) << opened;
    const std::string doc = std::to_string(opened["doc"].get<int>());
    std::string args = c.args;
    // 5 is the length of "{doc}". Only the first occurrence is replaced, and an args text without
    // it would make replace throw, since find then returns npos.
    args.replace(args.find("{doc}"), 5, doc);
    const Json edited = fixtures::call(session, c.tool, args);
    ASSERT_TRUE(edited.is_object()) << edited;
    const Json listed = fixtures::call(session, "sign_list", R"({"doc": )" + doc + "}");
    ASSERT_TRUE(listed.is_object()) << listed;
    const Json& first = listed.at("signatures").at(0);
    // The word "comments" given at signing is read back as the number 3.
    EXPECT_EQ(first.at("certify"), 3);
    EXPECT_EQ(first.at("reason"), "approved");
    EXPECT_EQ(first.at("modification"), c.modification) << first;
    EXPECT_EQ(first.at("changes"), c.changes) << first;
  }
}

}  // namespace
}  // namespace quirelet::automation
