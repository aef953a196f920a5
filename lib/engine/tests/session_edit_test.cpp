// Applying edits to open documents: the history with its bound, undo and redo, the rollback of
// failed edits, passwords that travel with document states, and the bytes to save.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "quirelet/cos/writer.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/organize/info.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

using Op = EditOperation;
using quirelet::testing::PdfBuilder;

// Builds a block of its own on each call, so equal text doesn't mean the same block. Tests that
// later ask same_block keep the handle they took from the session instead of calling this again.
base::SharedBytes shared(const std::string& text) {
  return base::SharedBytes(quirelet::testing::byte_vector(text));
}

// The objects are numbered in the order they are added: 1 is the catalog, 2 the page tree, pages
// start at 3 and extra objects at 3 + pages. Text passed as catalog_extra or extra_objects has to
// use those numbers: with one page the first extra object is 4, with two pages it is 5.
std::string document(int pages, const std::string& catalog_extra = "",
                     const std::vector<std::string>& extra_objects = {}) {
  PdfBuilder pdf;
  std::string kids;
  // The page references are written before the pages exist, which works because their numbers are
  // fixed by the order of the adds below. Two pages give "3 0 R 4 0 R ".
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  pdf.add("<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>");
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int i = 0; i < pages; ++i) pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  for (const std::string& object : extra_objects) pdf.add(object);
  return pdf.build("/Root 1 0 R");
}

// An engine with a fixed clock and one open document.
struct Fixture {
  Engine engine;
  std::uint64_t id = 0;

  // The clock is replaced before the document is opened, so that every edit and save in a test
  // carries the same time. A constructor can't use the ASSERT macros, which return from the
  // function, so a refused open is recorded with EXPECT and the id becomes 0.
  explicit Fixture(const base::SharedBytes& bytes, const std::optional<std::string>& password = std::nullopt) {
    engine.clock = [] { return std::uint64_t{1700000000}; };
    auto opened = engine.open_bytes("doc.pdf", bytes, password);
    EXPECT_TRUE(opened) << opened.error().describe();
    id = opened.value_or(0);
  }
  // Looks the session up by id on each call instead of keeping a pointer. The result is
  // dereferenced without a test, so the id must belong to an open document.
  DocumentSession& session() { return *engine.find(id); }
};

Op title(const std::string& text) {
  return Op::SetInfoEntry{"Title", text};
}

TEST(SessionEdit, AnEditIsOneStepThatUndoAndRedoMoveThrough) {
  Fixture f(shared(document(2)));
  // Holding this handle keeps the opened block alive, so the same_block check further down
  // compares against the real original and not against a reused address.
  const base::SharedBytes opened = f.session().file_bytes;
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, title("Quarterly report")));
  DocumentSession& session = f.session();
  EXPECT_EQ(session.inspection.title, "Quarterly report");
  EXPECT_TRUE(session.modified);
  EXPECT_EQ(session.revision, 1u);
  ASSERT_EQ(session.undo.size(), 1u);
  EXPECT_EQ(session.undo.back().label, "Change Title");
  // The edit gives the session a new block and leaves the opened one alone. Undo can then go back
  // by taking up an older block.
  EXPECT_FALSE(session.file_bytes.same_block(opened));

  EXPECT_EQ(f.engine.undo(f.id).value(), "Change Title");
  EXPECT_FALSE(f.session().inspection.title);
  EXPECT_EQ(f.engine.redo(f.id).value(), "Change Title");
  EXPECT_EQ(f.session().inspection.title, "Quarterly report");
  // Undo and redo are changes too, so the revision counts up through them and never returns to an
  // earlier number: 1 after the edit, 2 after undo, 3 after redo.
  EXPECT_EQ(f.session().revision, 3u);
  EXPECT_EQ(f.engine.redo(f.id).error().describe(), "nothing to redo");
}

TEST(SessionEdit, InformationValuesAreStoredTrimmedOfUnicodeWhiteSpace) {
  Fixture f(shared(document(1)));
  struct Case {
    std::string value;
    std::optional<std::string> stored;
  };
  // The cases run one after another on the same session, and the order matters for the last. It
  // follows a case that stored a title, so the missing entry shows that a value made only of white
  // space removes what was there, and doesn't merely write nothing. Spaces inside a value are
  // kept, as the third case shows.
  const Case cases[] = {
      {"  Caf\u00e9  ", "Caf\u00e9"},
      {"\u2003\tReport\u00a0\u3000", "Report"},
      {"Inner  spaces stay", "Inner  spaces stay"},
      {" \t\u2002 ", std::nullopt},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(apply_session_edit(f.engine, f.id, title(c.value))) << c.value;
    EXPECT_EQ(organize::read_info_text(*f.session().document, "Title"), c.stored) << c.value;
  }
}

TEST(SessionEdit, ANewEditClearsRedo) {
  Fixture f(shared(document(1)));
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, title("one")));
  // Puts one step on the redo side. Without it the check for an empty redo list would hold even if
  // new edits left that list alone.
  ASSERT_TRUE(f.engine.undo(f.id));
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, title("two")));
  EXPECT_TRUE(f.session().redo.empty());
  EXPECT_EQ(f.engine.redo(f.id).error().describe(), "nothing to redo");
}

TEST(SessionEdit, TheHistoryKeepsTheNewestHundredSteps) {
  Fixture f(shared(document(1)));
  // The bound is inclusive, so this makes 101 edits, "v0" to "v100", one more than the history
  // holds.
  for (int i = 0; i <= 100; ++i) ASSERT_TRUE(apply_session_edit(f.engine, f.id, title("v" + std::to_string(i))));
  EXPECT_EQ(f.session().undo.size(), kMaxHistorySteps);
  // These hundred undos take back "v100" down to "v1". The step that would take back "v0" is the
  // one that fell out, so the untitled document can't be reached any more.
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(f.engine.undo(f.id)) << i;
  // The first edit's step was dropped: the oldest state left is after it.
  EXPECT_EQ(f.session().inspection.title, "v0");
  EXPECT_EQ(f.engine.undo(f.id).error().describe(), "nothing to undo");
}

TEST(SessionEdit, AFailingBatchMemberLeavesSessionAndHistoryAsTheyWere) {
  Fixture f(shared(document(2)));
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, title("kept")));
  const base::SharedBytes before = f.session().file_bytes;
  // The number of changed objects is compared as well as the bytes, because a batch works on the
  // document in memory first. A rollback that restored only the bytes would leave the title and
  // the rotation behind there.
  const auto changes = f.session().document->changes().size();
  // The first two members can be carried out and the third can't, so the failure comes when there
  // is already work to take back. Page indexes count from 0 while messages count from 1: index 5
  // in this two-page document is reported as page 6.
  const Op batch = Op::Batch{"Tidy up", {title("lost"), Op::RotatePages{{0}, 90}, Op::DeletePages{{5}}}};
  const auto failed = apply_session_edit(f.engine, f.id, batch);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().describe(), "page 6 does not exist");
  DocumentSession& session = f.session();
  // The very same block, not just equal bytes, is still in place. The revision below also stays at
  // the 1 that the "kept" edit gave it.
  EXPECT_TRUE(session.file_bytes.same_block(before));
  EXPECT_EQ(session.document->changes().size(), changes);
  EXPECT_EQ(session.inspection.title, "kept");
  EXPECT_EQ(session.undo.size(), 1u);
  EXPECT_EQ(session.revision, 1u);
}

TEST(SessionEdit, AFailedRebuildRollsTheEditBack) {
  Fixture f(shared(document(1)));
  // Edit, undo, redo and undo leave an empty undo list, one redo step and revision 4. That gives
  // the failing edit below a history on both sides to disturb.
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, title("first")));
  ASSERT_TRUE(f.engine.undo(f.id));
  ASSERT_TRUE(f.engine.redo(f.id));
  ASSERT_TRUE(f.engine.undo(f.id));
  ASSERT_EQ(f.session().redo.size(), 1u);
  const base::SharedBytes before = f.session().file_bytes;
  int calls = 0;
  // This replaces a stage that runs when the session is rebuilt from edited bytes. It throws on
  // its first run only, so that the edit fails after it has been applied but a later rebuild, such
  // as one made while rolling back, can finish.
  f.engine.stages.derive_features = [&calls](DocumentSession&) {
    if (calls++ == 0) throw std::runtime_error("features exploded");
  };
  const auto failed = apply_session_edit(f.engine, f.id, title("second"));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().describe(), "the edited document could not be reopened: features exploded");
  DocumentSession& session = f.session();
  EXPECT_TRUE(session.undo.empty());
  // The redo step that existed before the failed edit is not brought back. The document and its
  // bytes return to their earlier state, but redo is empty afterwards, unlike the undo list, which
  // was empty before as well.
  EXPECT_TRUE(session.redo.empty());
  EXPECT_FALSE(session.inspection.title);
  EXPECT_TRUE(session.document->changes().empty());
  // The four successful moves above account for this number; the failed edit and its rollback add
  // nothing to it.
  EXPECT_EQ(session.revision, 4u);
  EXPECT_TRUE(f.engine.document_bytes(f.id).value().same_block(before));
}

TEST(SessionEdit, RedactionWithoutMarksFailsAndLeavesNoUndoStep) {
  Fixture f(shared(document(2)));
  // Both operations run on the same session and give the same message, although the second only
  // removes marks. The checks after the loop therefore cover two failures, not one.
  for (const auto& operation : {Op{Op::ApplyRedactions{}}, Op{Op::RemoveRedactionMarks{}}}) {
    const auto failed = apply_session_edit(f.engine, f.id, operation);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().describe(), "there are no redaction marks to apply");
  }
  EXPECT_TRUE(f.session().undo.empty());
  EXPECT_EQ(f.session().revision, 0u);
}

TEST(SessionEdit, CommentsAreAddedUndoneAndRedone) {
  Fixture f(shared(document(2)));
  annot::NewComment note;
  note.kind = annot::StickyNote{annot::NoteIcon::Note, {100, 700}};
  note.contents = "check this";
  // Pages count from 0, so the note goes on the second page. DeleteComment below uses the same
  // page index, followed by the comment's index on that page.
  note.page = 1;
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::AddComment{note}));
  EXPECT_EQ(f.session().undo.back().kind, EditKind::Comments);
  EXPECT_EQ(f.session().undo.back().label, "Add sticky note");
  // The count is read back instead of being fixed at one, because a note may bring further
  // annotations with it. Deleting the note must still leave the list empty, so whatever came with
  // it has to go too.
  const std::size_t with_note = f.session().inspection.annotations.size();
  ASSERT_GT(with_note, 0u);
  ASSERT_EQ(f.engine.undo(f.id).value(), "Add sticky note");
  EXPECT_TRUE(f.session().inspection.annotations.empty());
  ASSERT_TRUE(f.engine.redo(f.id));
  EXPECT_EQ(f.session().inspection.annotations.size(), with_note);
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::DeleteComment{1, 0}));
  EXPECT_TRUE(f.session().inspection.annotations.empty());
  ASSERT_EQ(f.engine.undo(f.id).value(), "Delete comment");
  EXPECT_EQ(f.session().inspection.annotations.size(), with_note);
  // The first page never had a comment, so index 3 there can't be found. The error keeps the kind
  // that belongs to the annotation library, which lets callers tell it from the engine's own
  // errors.
  const auto missing = apply_session_edit(f.engine, f.id, Op::DeleteComment{0, 3});
  ASSERT_FALSE(missing);
  EXPECT_TRUE(std::holds_alternative<EngineError::Annot>(missing.error().kind()));
}

TEST(SessionEdit, ReadOnlySessionsCannotBeEditedOrUndone) {
  Fixture f(shared(document(1)));
  // The session is put into the read-only state by hand: it has no editable document, and the
  // reason is the text that ends the error message.
  f.session().document.reset();
  f.session().read_only_reason = "the structure is damaged";
  EXPECT_EQ(apply_session_edit(f.engine, f.id, title("x")).error().describe(),
            "this document can't be edited: the structure is damaged");
  // Undo doesn't report the read-only reason. With an empty history it gives its usual answer.
  EXPECT_EQ(f.engine.undo(f.id).error().describe(), "nothing to undo");
  EXPECT_EQ(apply_session_edit(f.engine, 99, title("x")).error().describe(), "no such document");
}

TEST(SessionEdit, ProtectionTravelsWithTheDocumentState) {
  QUIRELET_REQUIRE_QPDF();
  Fixture f(shared(document(1)));
  Op protect = Op::ProtectWithPassword{ProtectionSettings{.open_password = "s3cret"}};
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, protect));
  DocumentSession& session = f.session();
  // Only an open password was given, so it stands in both places: whoever opens the document with
  // it also holds the owner's rights.
  EXPECT_EQ(session.passwords, (DocumentPasswords{"s3cret", "s3cret"}));
  EXPECT_EQ(session.reload_password, "s3cret");
  // The renderer reads the protected bytes on its own, so the password has to reach its options
  // too. Undo must clear it there again, which the end of this test checks.
  ASSERT_NE(session.render_options.password, nullptr);
  EXPECT_TRUE(session.inspection.encrypted);

  const base::SharedBytes saved = f.engine.document_bytes(f.id).value();
  const auto checked =
      quirelet::testing::run_qpdf("--password=s3cret --check", saved.span(), quirelet::testing::QpdfOutput::None);
  EXPECT_EQ(checked.exit_code, 0) << checked.messages;
  // A second engine knows nothing of the first session. It can only go by the saved bytes, so its
  // refusal without a password shows that the protection is in the file.
  Engine other;
  EXPECT_EQ(other.open_bytes("p.pdf", saved, std::nullopt).error().describe(),
            "the document is protected by a password");
  EXPECT_TRUE(other.open_bytes("p.pdf", saved, std::string("s3cret")));

  ASSERT_EQ(f.engine.undo(f.id).value(), "Protect with password");
  // Passwords belong to the state they were set in. Undo returns to unprotected bytes, so the
  // session's passwords, the reload password and the render option must all go back together.
  EXPECT_EQ(f.session().passwords, DocumentPasswords{});
  EXPECT_FALSE(f.session().reload_password);
  EXPECT_EQ(f.session().render_options.password, nullptr);
  EXPECT_FALSE(f.session().inspection.encrypted);
}

// Everything the edit's identifiers are made of (the file, its revision, the time) is known to
// whoever holds the document: the file key and the unspoken permissions password must not be.
TEST(SessionEdit, ProtectionKeysAreNotAFunctionOfTheDocumentAndTheTime) {
  const base::SharedBytes original = shared(document(1));
  const Op protect = Op::ProtectWithPassword{ProtectionSettings{.open_password = "s3cret"}};
  // Both fixtures get the same block, file name, clock and operation. With every input equal, the
  // difference between the two saved files has to come from something drawn afresh for each edit.
  Fixture first(original);
  Fixture second(original);
  ASSERT_TRUE(apply_session_edit(first.engine, first.id, protect));
  ASSERT_TRUE(apply_session_edit(second.engine, second.id, protect));
  const base::SharedBytes one = first.engine.document_bytes(first.id).value();
  const base::SharedBytes two = second.engine.document_bytes(second.id).value();
  EXPECT_FALSE(std::ranges::equal(one.span(), two.span()));
  // Different bytes alone could also come from a broken file, so each result is opened with the
  // password.
  Engine reader;
  EXPECT_TRUE(reader.open_bytes("one.pdf", one, std::string("s3cret")));
  EXPECT_TRUE(reader.open_bytes("two.pdf", two, std::string("s3cret")));
}

TEST(SessionEdit, ProtectionSettingsAreCheckedFirst) {
  Fixture f(shared(document(1)));
  // The settings are refused before anything is encrypted. Equal passwords would leave no
  // difference between opening the document and having full rights to it.
  const auto same = apply_session_edit(
      f.engine, f.id, Op::ProtectWithPassword{ProtectionSettings{.open_password = "a", .permissions_password = "a"}});
  EXPECT_EQ(same.error().describe(), "the open password and the permissions password must be different");
  EXPECT_EQ(apply_session_edit(f.engine, f.id, Op::RemoveSecurity{}).error().describe(),
            "the document isn't protected");
  EXPECT_TRUE(f.session().undo.empty());
}

TEST(SessionEdit, PermissionsOfAnEncryptedDocumentAreEnforcedAndRevertFindsOlderPasswords) {
  QUIRELET_REQUIRE_QPDF();
  // The file gets separate user and owner passwords, 256-bit encryption, and limits on changing
  // and extracting. Those limits bind whoever opens it with "user" but not with "owner", which is
  // what the two sessions below compare.
  const auto locked = quirelet::testing::run_qpdf("--encrypt user owner 256 --modify=none --extract=n --",
                                                  quirelet::testing::bytes(document(1)));
  ASSERT_EQ(locked.exit_code, 0) << locked.messages;
  const base::SharedBytes bytes(locked.output);
  {
    Fixture as_user(bytes, std::string("user"));
    const auto refused = apply_session_edit(as_user.engine, as_user.id, Op::RemoveSecurity{});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(std::holds_alternative<EngineError::NotPermitted>(refused.error().kind()));
    EXPECT_EQ(refused.error().describe(),
              "the document's security settings don't allow changing security; open it with the owner password to "
              "make this change");
  }
  Fixture as_owner(bytes, std::string("owner"));
  Op reprotect =
      Op::ProtectWithPassword{ProtectionSettings{.open_password = "new-user", .permissions_password = "new-owner"}};
  ASSERT_TRUE(apply_session_edit(as_owner.engine, as_owner.id, reprotect));
  EXPECT_EQ(as_owner.session().passwords, (DocumentPasswords{"new-user", "new-owner"}));
  // The current passwords are "new-user" and "new-owner", and neither opens the file as it was
  // read. The revert has to find the password that belonged to those older bytes, so the owner
  // password is "owner" again afterwards.
  ASSERT_TRUE(as_owner.engine.revert_to_saved(as_owner.id));
  EXPECT_EQ(as_owner.session().passwords.owner, "owner");
  EXPECT_TRUE(as_owner.session().undo.empty());
  EXPECT_FALSE(as_owner.session().modified);
}

TEST(SessionEdit, SignedDocumentsRefuseChangesThatRewriteTheFile) {
  // With one page the two extra objects become 4, the signature field, and 5, its value. These are
  // the numbers that /Fields and /V refer to. The value is what makes the field count as signed;
  // its contents are only placeholders.
  const std::string signed_pdf =
      document(1, "/AcroForm << /Fields [4 0 R] /SigFlags 3 >>",
               {"<< /FT /Sig /T (Signature1) /V 5 0 R /Rect [0 0 0 0] /Subtype /Widget /P 3 0 R >>",
                "<< /Type /Sig /Filter /Adobe.PPKLite /Contents <00> /ByteRange [0 0 0 0] >>"});
  Fixture f(shared(signed_pdf));
  const auto refused =
      apply_session_edit(f.engine, f.id, Op::ProtectWithPassword{ProtectionSettings{.open_password = "x"}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().describe(),
            "Protect with password isn't possible in a signed document: it would rewrite the file and invalidate the "
            "signatures");
  // A title change can be appended behind the signed bytes, so the same document accepts it.
  // Encryption has to rewrite every string and stream and can't be appended that way.
  EXPECT_TRUE(apply_session_edit(f.engine, f.id, title("still incremental")));
}

TEST(DocumentBytes, UnchangedDocumentsGiveTheirOwnBytesAndEditedOnesADatedSave) {
  Fixture f(shared(document(1)));
  const base::SharedBytes opened = f.session().file_bytes;
  // Without an edit nothing is written anew: the caller gets the opened block itself, with no new
  // date in it.
  EXPECT_TRUE(f.engine.document_bytes(f.id).value().same_block(opened));
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, title("dated")));
  const base::SharedBytes saved = f.engine.document_bytes(f.id).value();
  const std::string text = quirelet::testing::text_of(saved.span());
  // The fixture's clock supplies the time, so the date text is known in advance.
  EXPECT_NE(text.find(cos::format_pdf_date(1700000000)), std::string::npos);
  // An incremental update keeps the opened bytes in front.
  EXPECT_EQ(text.substr(0, opened.size()), quirelet::testing::text_of(opened.span()));
  // The saved file is made for the caller. The session goes on with its own block and doesn't take
  // over the dated one.
  EXPECT_FALSE(f.session().file_bytes.same_block(saved));
  EXPECT_EQ(f.engine.document_bytes(42).error().describe(), "no such document");
}

TEST(DocumentBytes, ReloadingTakesNewBytesAndRefusesUnloadableOnes) {
  Fixture f(shared(document(1)));
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, title("before")));
  // The bytes and the path are taken together or not at all. After the refusal the session still
  // has its old name and title, although the path itself was usable.
  const auto refused = f.engine.reload_from_bytes(f.id, shared("garbage"), std::filesystem::path("/tmp/x.pdf"));
  ASSERT_FALSE(refused);
  EXPECT_TRUE(std::holds_alternative<EngineError::ReopenFailed>(refused.error().kind()));
  EXPECT_EQ(f.session().display_name, "doc.pdf");
  EXPECT_EQ(f.session().inspection.title, "before");

  ASSERT_TRUE(f.engine.reload_from_bytes(f.id, shared(document(3)), std::filesystem::path("/tmp/renamed.pdf")));
  DocumentSession& session = f.session();
  EXPECT_EQ(session.display_name, "renamed.pdf");
  EXPECT_EQ(session.inspection.pages.size(), 3u);
  EXPECT_FALSE(session.modified);
  // The history still holds one step, as it did after the title edit. Reloading clears the
  // modified flag but doesn't empty the history, as reverting to the saved file does.
  EXPECT_EQ(session.undo.size(), 1u);
}

}  // namespace
}  // namespace quirelet::engine
