// What `edit` and `doc_save` take out stays out: a copy written to another file after pages were
// deleted holds them in no revision, while a signed input keeps its update, and its signatures,
// and says that the earlier revision still holds what was removed. Read back with qpdf,
// pdftotext and pdfsig, revision by revision.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "pdf_oracles.hpp"
#include "printed_steps.hpp"
#include "program_folder.hpp"
#include "quirelet/testing/testing.hpp"
#include "test_documents.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;
using quirelet::testing::ProgramStreams;

constexpr std::string_view kUnsignedNote =
    "saved as an incremental update; the earlier revision in the file still holds what the edits removed (a full "
    "rewrite leaves it out)";
constexpr std::string_view kSignedNote =
    "saved as an incremental update, which keeps the signed revisions in the file; the signatures now report that "
    "the document was changed after signing, and the earlier revision still holds what the edits removed";

class RemovedContent : public ProgramFolder {
 protected:
  std::string file_text(const std::string& name) const {
    return quirelet::testing::text_of(quirelet::testing::read_file(path(name)));
  }

  // The text pdftotext reads from every revision of the file: the bytes up to and including
  // each end-of-file marker, oldest first.
  std::vector<std::string> revision_texts(const std::string& name) const {
    const std::string bytes = file_text(name);
    std::vector<std::string> texts;
    for (std::size_t end = bytes.find("%%EOF"); end != std::string::npos; end = bytes.find("%%EOF", end + 1)) {
      const std::string revision = write(name + ".rev" + std::to_string(texts.size()), bytes.substr(0, end + 5));
      texts.push_back(quirelet::testing::run_program({"/usr/bin/pdftotext", revision, "-"}).output);
    }
    return texts;
  }

  // Every object of the file, unreferenced ones too, with its streams decoded, as qpdf writes it.
  std::string decoded_objects(const std::string& name) const {
    const std::string plain = path(name + ".qdf");
    const auto run = quirelet::testing::run_program(
        {"/usr/bin/qpdf", "--qdf", "--object-streams=disable", "--preserve-unreferenced", path(name), plain});
    EXPECT_TRUE(run.exit_code == 0 || run.exit_code == 3) << run.output;
    return quirelet::testing::text_of(quirelet::testing::read_file(plain));
  }

  // pages.pdf (Alpha, Bravo) signed on page 1 by a new digital ID into signed.pdf; its bytes.
  std::string signed_pages() {
    write("pages.pdf", text_document({"Alpha", "Bravo"}));
    const std::string signing = write("sign.json", R"([
    {"tool": "sign_id_create", "args": {"name": "Ann Lee", "password": "s3cret!", "path": "ann.p12"}},
    {"tool": "doc_open", "args": {"path": "pages.pdf"}},
    {"tool": "sign_document", "args": {"doc": 1, "id": "ann.p12", "password": "s3cret!", "page": 1,
                                       "out": "signed.pdf"}}])");
    const ProgramStreams got = run({"run", "--script", signing, "--root", folder_.string()});
    EXPECT_EQ(got.exit_code, 0) << got.err;
    return file_text("signed.pdf");
  }

  // `word` is neither in the raw bytes, nor in any decoded object, nor in the text of any revision.
  void expect_nowhere(const std::string& name, const std::string& word) const {
    EXPECT_EQ(file_text(name).find(word), std::string::npos);
    EXPECT_EQ(decoded_objects(name).find(word), std::string::npos);
    const std::vector<std::string> texts = revision_texts(name);
    EXPECT_FALSE(texts.empty());
    for (const std::string& text : texts) EXPECT_EQ(text.find(word), std::string::npos) << text;
  }
};

TEST_F(RemovedContent, DeletedPagesAreGoneFromACopyInAnotherFile) {
  const std::string source = text_document({"Alpha", "Bravo", "Charlie", "Delta"});
  const std::string in = write("in.pdf", source);
  ASSERT_NE(source.find("Bravo"), std::string::npos);

  const ProgramStreams got = run({"edit", in, "--delete", "2,4", "--out", path("new.pdf")});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(got.out + got.err, "");
  EXPECT_FALSE(file_text("new.pdf").starts_with(source));
  EXPECT_TRUE(qpdf_checks(path("new.pdf")));
  EXPECT_EQ(qpdf_pages(path("new.pdf")), 2);
  EXPECT_EQ(pdftotext_pages(path("new.pdf")), (std::vector<std::string>{"Alpha", "Charlie"}));
  expect_nowhere("new.pdf", "Bravo");
  expect_nowhere("new.pdf", "Delta");
}

TEST_F(RemovedContent, EditsThatRemoveNothingAndSavesInPlaceKeepTheUpdate) {
  const std::string source = text_document({"Alpha", "Bravo"});
  const std::string in = write("in.pdf", source);
  // Nothing taken out: the copy is the input with an update.
  ProgramStreams got = run({"edit", in, "--rotate", "2:90", "--title", "Turned", "--out", path("turned.pdf")});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(got.out, "");
  EXPECT_TRUE(file_text("turned.pdf").starts_with(source));
  EXPECT_EQ(pdfinfo_facts(path("turned.pdf")).rotations, (std::vector<int>{0, 90}));

  // The input overwritten in place keeps its update, and the note says what the first revision
  // still holds.
  got = run({"edit", in, "--delete", "2", "--out", in});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(got.out, in + ": " + std::string(kUnsignedNote) + "\n");
  EXPECT_TRUE(file_text("in.pdf").starts_with(source));
  EXPECT_EQ(qpdf_pages(in), 1);
  const std::vector<std::string> texts = revision_texts("in.pdf");
  ASSERT_EQ(texts.size(), 2U);
  EXPECT_NE(texts.front().find("Bravo"), std::string::npos);
  EXPECT_EQ(texts.back().find("Bravo"), std::string::npos);

  // Clearing the author takes it out too; asked for in full, nothing is noted.
  write("again.pdf", source);
  got = run({"edit", path("again.pdf"), "--author", "", "--full", "--out", path("again.pdf")});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(got.out, "");
}

TEST_F(RemovedContent, ASignedInputKeepsItsUpdateAndSaysWhatItHolds) {
  const std::string source = signed_pages();
  if (HasFailure()) return;
  ProgramStreams got;

  got = run({"edit", path("signed.pdf"), "--delete", "2", "--out", path("new.pdf")});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(got.out, path("new.pdf") + ": " + std::string(kSignedNote) + "\n");
  EXPECT_TRUE(file_text("new.pdf").starts_with(source));
  EXPECT_EQ(qpdf_pages(path("new.pdf")), 1);
  EXPECT_EQ(pdftotext_pages(path("new.pdf")), std::vector<std::string>{"Alpha"});
  const auto pdfsig = quirelet::testing::run_program({"/usr/bin/pdfsig", "-nocert", path("new.pdf")}, true);
  EXPECT_NE(pdfsig.output.find("Signature is Valid."), std::string::npos) << pdfsig.output;

  // The tool says the same in its result: an update asked for to a new path, and one in place.
  const std::string saving = write("save.json", R"([
    {"tool": "doc_open", "args": {"path": "signed.pdf"}},
    {"tool": "page_delete", "args": {"doc": 1, "pages": [2]}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "copy.pdf", "full": false}},
    {"tool": "doc_open", "args": {"path": "pages.pdf"}},
    {"tool": "page_delete", "args": {"doc": 2, "pages": [1]}},
    {"tool": "doc_save", "args": {"doc": 2}},
    {"tool": "page_rotate", "args": {"doc": 2, "pages": [1], "degrees": 90}},
    {"tool": "doc_save", "args": {"doc": 2}}])");
  got = run({"run", "--script", saving, "--root", folder_.string()});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  const std::vector<Json> steps = printed_steps(got.out);
  ASSERT_EQ(steps.size(), 8U) << got.out;
  EXPECT_EQ(steps[2].at("incremental"), true);
  EXPECT_EQ(steps[2].at("note"), kSignedNote);
  EXPECT_EQ(steps[5].at("note"), kUnsignedNote);
  // Saved and loaded again, the next save has nothing removed to speak of.
  EXPECT_FALSE(steps[7].contains("note")) << steps[7];
  const auto copy_sig = quirelet::testing::run_program({"/usr/bin/pdfsig", "-nocert", path("copy.pdf")}, true);
  EXPECT_NE(copy_sig.output.find("Signature is Valid."), std::string::npos) << copy_sig.output;
}

// Deleting the page that holds the signature takes neither the signature nor its signed revision
// with it, whether the copy goes elsewhere through `edit` or through `doc_save`.
TEST_F(RemovedContent, DeletingTheSignedPageKeepsTheSignature) {
  const std::string source = signed_pages();
  if (HasFailure()) return;
  ProgramStreams got;
  const auto signature_found = [&](const std::string& name) {
    const auto pdfsig = quirelet::testing::run_program({"/usr/bin/pdfsig", "-nocert", path(name)}, true);
    return pdfsig.output.find("Signature #1") != std::string::npos;
  };
  ASSERT_TRUE(signature_found("signed.pdf"));

  got = run({"edit", path("signed.pdf"), "--delete", "1", "--out", path("new.pdf")});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(got.out, path("new.pdf") + ": " + std::string(kSignedNote) + "\n");
  EXPECT_TRUE(file_text("new.pdf").starts_with(source));
  EXPECT_EQ(pdftotext_pages(path("new.pdf")), std::vector<std::string>{"Bravo"});
  EXPECT_TRUE(signature_found("new.pdf"));
  // Asked for in full, the rewrite is refused and nothing is written.
  got = run({"edit", path("signed.pdf"), "--delete", "1", "--full", "--out", path("full.pdf")});
  EXPECT_EQ(got.exit_code, 1);
  EXPECT_NE(got.err.find("this document is signed"), std::string::npos) << got.err;
  EXPECT_FALSE(std::filesystem::exists(path("full.pdf")));

  const std::string saving = write("save.json", R"([
    {"tool": "doc_open", "args": {"path": "signed.pdf"}},
    {"tool": "page_delete", "args": {"doc": 1, "pages": [1]}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "copy.pdf", "full": false}}])");
  got = run({"run", "--script", saving, "--root", folder_.string()});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  const std::vector<Json> steps = printed_steps(got.out);
  ASSERT_EQ(steps.size(), 3U) << got.out;
  EXPECT_EQ(steps[2].at("incremental"), true);
  EXPECT_TRUE(file_text("copy.pdf").starts_with(source));
  EXPECT_TRUE(signature_found("copy.pdf"));
  // A copy elsewhere in full, the tool's default, is refused as for any signed document, also once
  // the signature field itself is gone: the file still holds the signed revision.
  for (const std::string removal : {R"({"tool": "page_delete", "args": {"doc": 1, "pages": [1]}})",
                                    R"({"tool": "form_delete_field", "args": {"doc": 1, "field": "Signature1"}})"}) {
    const std::string rewriting =
        write("rewrite.json", R"([{"tool": "doc_open", "args": {"path": "signed.pdf"}}, )" + removal + R"(,
      {"tool": "doc_save", "args": {"doc": 1, "path": "rewritten.pdf"}}])");
    got = run({"run", "--script", rewriting, "--root", folder_.string()});
    EXPECT_NE(got.exit_code, 0) << removal;
    EXPECT_NE(got.err.find("this document is signed"), std::string::npos) << removal << got.err;
    EXPECT_FALSE(std::filesystem::exists(path("rewritten.pdf"))) << removal;
  }
}

TEST_F(RemovedContent, TheToolRewritesACopyElsewhereAfterADeletion) {
  write("pages.pdf", text_document({"Alpha", "Bravo", "Charlie"}));
  const std::string saving = write("save.json", R"([
    {"tool": "doc_open", "args": {"path": "pages.pdf"}},
    {"tool": "page_delete", "args": {"doc": 1, "pages": [2]}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "copy.pdf"}}])");
  const ProgramStreams got = run({"run", "--script", saving, "--root", folder_.string()});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  const std::vector<Json> steps = printed_steps(got.out);
  ASSERT_EQ(steps.size(), 3U) << got.out;
  EXPECT_EQ(steps[2].at("incremental"), false);
  EXPECT_FALSE(steps[2].contains("note"));
  EXPECT_EQ(pdftotext_pages(path("copy.pdf")), (std::vector<std::string>{"Alpha", "Charlie"}));
  expect_nowhere("copy.pdf", "Bravo");
}

}  // namespace
}  // namespace quirelet::cli
