// doc_revisions and doc_save on a signed file: the signature belongs to the revision it covers,
// and a signed document is saved only as an update.
#include <gtest/gtest.h>

#include <cstdio>

#include "fixtures.hpp"

namespace quirelet::automation {
namespace {

// A one-page file with a signed field "Approval" whose byte range ends at the end of the file,
// and an unsigned signature field "Later".
std::string signed_file(std::size_t covered_end) {
  char range[64];
  std::snprintf(range, sizeof range, "[0000000000 0000000010 0000000020 %010zu]",
                covered_end < 20 ? std::size_t{0} : covered_end - 20);
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 6 0 R] /SigFlags 3 >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 6 0 R] >>");
  pdf.add("<< /FT /Sig /T (Approval) /Type /Annot /Subtype /Widget /Rect [0 0 0 0] /P 3 0 R /V 5 0 R >>");
  pdf.add("<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /ByteRange " + std::string(range) +
          " /Contents <00> >>");
  pdf.add("<< /FT /Sig /T (Later) /Type /Annot /Subtype /Widget /Rect [0 0 0 0] /P 3 0 R >>");
  return pdf.build("/Root 1 0 R");
}

TEST(SignedRevisions, SignatureBelongsToTheRevisionItCoversAndSavesStayIncremental) {
  const fixtures::ScratchFolder folder("signed-revisions");
  // The range is written with fixed-width numbers, so the file's length does not depend on it.
  const std::string file = signed_file(signed_file(0).size());
  folder.write("signed.pdf", file);
  ToolSession session;
  session.root = folder.path();
  ASSERT_EQ(fixtures::call(session, "doc_open", R"({"path": "signed.pdf"})")["doc"], 1);
  const Json one = fixtures::call(session, "doc_revisions", R"({"doc": 1})");
  ASSERT_EQ(one["revisions"].size(), 1u) << one;
  EXPECT_EQ(one["revisions"][0]["end"], file.size());
  EXPECT_EQ(one["revisions"][0]["signed_by"], Json::parse(R"(["Approval"])"));
  EXPECT_EQ(one["unsaved_changes"], false);

  ASSERT_TRUE(fixtures::call(session, "page_rotate", R"({"doc": 1, "degrees": 90})").is_object());
  EXPECT_EQ(fixtures::call(session, "doc_save", R"({"doc": 1, "path": "copy.pdf"})"),
            "error: this document is signed: rewriting it would invalidate its signatures (save it incrementally "
            "instead)");
  const Json copy = fixtures::call(session, "doc_save", R"({"doc": 1, "path": "copy.pdf", "full": false})");
  ASSERT_TRUE(copy.is_object()) << copy;
  EXPECT_EQ(copy["incremental"], true);
  const Json two = fixtures::call(session, "doc_revisions", R"({"doc": 1})");
  ASSERT_EQ(two["revisions"].size(), 2u) << two;
  EXPECT_EQ(two["revisions"][0]["signed_by"], Json::parse(R"(["Approval"])"));
  EXPECT_EQ(two["revisions"][1]["signed_by"], Json::array());
  EXPECT_EQ(two["revisions"][1]["bytes"], copy["bytes"].get<std::size_t>() - file.size());
}

}  // namespace
}  // namespace quirelet::automation
