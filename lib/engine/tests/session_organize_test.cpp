// Page and bookmark operations through the session edit: each step changes the pages as asked,
// undoing every step gives back the opened file, redoing them gives back the edited one, and
// failures leave the session and its history untouched. Pages are told apart by their widths.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/new_documents.hpp"
#include "quirelet/testing/attachment_locked.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

using Op = EditOperation;
using quirelet::testing::PdfBuilder;

// Pages 100, 200, ... points wide.
base::SharedBytes document_of_widths(int pages) {
  PdfBuilder pdf;
  std::string kids;
  // Page objects start at 3 because the catalog and the page tree are added first as 1 and 2.
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int i = 0; i < pages; ++i) {
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(100 * (i + 1)) + " 500] >>");
  }
  return base::SharedBytes(quirelet::testing::byte_vector(pdf.build("/Root 1 0 R")));
}

// Opens bytes in an engine of its own, so the tests also use it to read back files that another
// engine has produced. A file that does not open makes value() throw.
struct Fixture {
  Engine engine;
  std::uint64_t id = 0;

  explicit Fixture(const base::SharedBytes& bytes) {
    engine.clock = [] { return std::uint64_t{1700000000}; };
    id = engine.open_bytes("doc.pdf", bytes, std::nullopt).value();
  }
  DocumentSession& session() { return *engine.find(id); }

  // The unrotated width of every page, in order.
  std::vector<int> widths() {
    std::vector<int> out;
    for (const auto& page : session().inspection.pages) {
      // The inspection gives the size as displayed, with the sides swapped after a quarter turn. A
      // page 200 by 500 turned by 90 is reported as 500 wide, and taking its height gives 200
      // again.
      out.push_back(static_cast<int>(page.rotation % 180 == 0 ? page.width : page.height));
    }
    return out;
  }
};

int qpdf_page_count(const base::SharedBytes& bytes) {
  const auto run = quirelet::testing::run_qpdf("--show-npages", bytes.span(), quirelet::testing::QpdfOutput::None);
  // A failed run gives -1, which never matches a real page count.
  return run.exit_code == 0 ? std::stoi(run.messages) : -1;
}

// Exit code 0 rules out warnings as well as errors, which is fair to ask of files built from these
// plain documents.
void expect_qpdf_accepts(const base::SharedBytes& bytes, int pages) {
  const auto checked = quirelet::testing::run_qpdf("--check", bytes.span(), quirelet::testing::QpdfOutput::None);
  EXPECT_EQ(checked.exit_code, 0) << checked.messages;
  EXPECT_EQ(qpdf_page_count(bytes), pages);
}

TEST(SessionOrganize, PageOperationsApplyUndoAndRedo) {
  QUIRELET_REQUIRE_QPDF();
  Fixture f(document_of_widths(4));
  // Kept so that the state after the last undo can be compared with the very block that was
  // opened.
  const base::SharedBytes opened = f.session().file_bytes;
  const base::SharedBytes other = document_of_widths(6);  // its pages 500 and 600 wide are new here
  organize::InitialView two_columns;
  two_columns.page_layout = organize::InitialPageLayout::TwoColumnLeft;

  // Each step works on the outcome of the one before, and widths lists all pages after it. A step
  // added in the middle changes the expectations of those that follow.
  struct Step {
    Op operation;
    std::string label;
    std::vector<int> widths;
  };
  // Page arguments count from 0. Inserting pages 5 and 4 keeps that order, giving 600 before 500,
  // and duplicates go in as a group behind the pages copied. The margin of 10 comes off the
  // unrotated width, 200 to 190, although that page is turned.
  const std::vector<Step> steps{
      {Op::RotatePages{{1}, 90}, "Rotate page", {100, 200, 300, 400}},
      {Op::MovePages{{0}, 3}, "Move page", {200, 300, 400, 100}},
      {Op::DuplicatePages{{0, 1}}, "Duplicate pages", {200, 300, 200, 300, 400, 100}},
      {Op::DeletePages{{2, 3}}, "Delete pages", {200, 300, 400, 100}},
      {Op::InsertBlankPage{1, PageSize{50, 60}}, "Insert blank page", {200, 50, 300, 400, 100}},
      {Op::InsertPagesFromFile{"other.pdf", PageList{5, 4}, other, 0},
       "Insert pages from other.pdf",
       {600, 500, 200, 50, 300, 400, 100}},
      {Op::ReplacePages{{6}, "other.pdf", {4}, other}, "Replace page", {600, 500, 200, 50, 300, 400, 500}},
      {Op::SetPageLabels{"A-", 0, 1, 1, 0}, "Number pages", {600, 500, 200, 50, 300, 400, 500}},
      {Op::SetPageBoxes{organize::BoxChange::Margins{10, 0, 0, 0}, {2}, 1},
       "Crop page",
       {600, 500, 190, 50, 300, 400, 500}},
      {Op::AddBookmark{{}, "Start", 0, 2}, "Add bookmark", {600, 500, 190, 50, 300, 400, 500}},
      {Op::SetInitialView{two_columns}, "Change initial view", {600, 500, 190, 50, 300, 400, 500}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label);
    const auto applied = apply_session_edit(f.engine, f.id, step.operation);
    ASSERT_TRUE(applied) << applied.error().describe();
    // The label is what tells a history entry apart, down to page or pages by the number of pages
    // concerned.
    EXPECT_EQ(f.session().undo.back().label, step.label);
    EXPECT_EQ(f.widths(), step.widths);
  }
  const auto& pages = f.session().inspection.pages;
  EXPECT_EQ(pages[2].rotation, 90);  // the page 200 wide, turned by the first step
  EXPECT_EQ(pages[3].rotation, 0);
  // Numbering covers indexes 0 and 1 and starts at 1, so the second page is the prefix with 2.
  EXPECT_EQ(pages[1].label, "A-2");
  EXPECT_EQ(pages[2].label, "3");  // the pages after the relabelled range keep their numbers
  ASSERT_EQ(f.session().inspection.outline.size(), 1u);
  EXPECT_EQ(f.session().inspection.outline[0].title, "Start");

  const base::SharedBytes edited = f.engine.document_bytes(f.id).value();
  expect_qpdf_accepts(edited, 7);

  // As many undos as operations must lead exactly back to the opened file, which holds only if
  // each operation made one history entry.
  for (std::size_t i = 0; i < steps.size(); ++i) ASSERT_TRUE(f.engine.undo(f.id));
  EXPECT_TRUE(f.engine.document_bytes(f.id).value().same_block(opened));
  EXPECT_EQ(f.widths(), (std::vector<int>{100, 200, 300, 400}));
  for (std::size_t i = 0; i < steps.size(); ++i) ASSERT_TRUE(f.engine.redo(f.id));
  const base::SharedBytes redone = f.engine.document_bytes(f.id).value();
  // Redoing builds the file anew, so it is compared by content and not by block.
  EXPECT_TRUE(std::ranges::equal(redone.span(), edited.span()));
  EXPECT_EQ(f.widths(), steps.back().widths);
}

TEST(SessionOrganize, FailuresLeaveTheSessionAsItWas) {
  Fixture f(document_of_widths(2));
  const base::SharedBytes broken(quirelet::testing::byte_vector("this is no PDF"));
  struct Case {
    Op operation;
    std::string text;
  };
  // Indexes count from 0 but messages name pages from 1, so index 2 is reported as page 3. In the
  // replacement case the missing page is one of the source file, which has two.
  const std::vector<Case> cases{
      {Op::RotatePages{{2}, 90}, "page 3 does not exist"},
      {Op::DeletePages{{0, 1}}, "a document must keep at least one page"},
      {Op::InsertPagesFromFile{"broken.pdf", std::nullopt, broken, 0}, "couldn't use broken.pdf: "},
      {Op::ReplacePages{{0}, "other.pdf", {3}, document_of_widths(2)}, "page 4 does not exist"},
      {Op::SetPageBoxes{organize::BoxChange::Margins{-1, 0, 0, 0}, {0}, 1}, "margins must be zero or more"},
      {Op::SetPageBoxes{organize::BoxChange::Remove{}, {0}, 0}, "the media box can't be removed"},
      {Op::SetPageBoxes{organize::BoxChange::Remove{}, {0}, 9}, "there is no page box kind 9"},
      {Op::SetPageLabels{"", 0, 0, 1, 17}, "there is no numbering style 17"},
      {Op::RenameBookmark{{0}, "x"}, "there is no bookmark at [0]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto failed = apply_session_edit(f.engine, f.id, c.operation);
    ASSERT_FALSE(failed);
    // Only the beginning is compared, because the message for an unreadable file goes on with the
    // reason the reader gave.
    EXPECT_TRUE(failed.error().describe().starts_with(c.text)) << failed.error().describe();
    // Checked after every case, since they share one session and a change left by one would
    // mislead the next.
    EXPECT_TRUE(f.session().undo.empty());
    EXPECT_EQ(f.widths(), (std::vector<int>{100, 200}));
  }
  // The organiser's own error comes back whole, so a caller can tell its kind without reading
  // the text.
  const auto last = apply_session_edit(f.engine, f.id, Op::DeletePages{{0, 1}});
  ASSERT_FALSE(last);
  // The error kind is a variant: get_if gives null for any other alternative, so the assertion
  // below has to come before the pointer is used.
  const auto* organized = std::get_if<EngineError::Organize>(&last.error().kind());
  ASSERT_NE(organized, nullptr);
  EXPECT_EQ(organized->error.kind, organize::OrganizeErrorKind::LastPage);
  const auto missing = apply_session_edit(f.engine, f.id, Op::RenameBookmark{{3, 1}, "x"});
  ASSERT_FALSE(missing);
  const auto* outlined = std::get_if<EngineError::Outline>(&missing.error().kind());
  ASSERT_NE(outlined, nullptr);
  // The whole path comes back, not just the level at which the lookup failed.
  EXPECT_EQ(outlined->error.path, (organize::BookmarkPath{3, 1}));
}

TEST(SessionOrganize, ExtractedPagesAndSplitPartsAreNewFiles) {
  QUIRELET_REQUIRE_QPDF();
  Fixture f(document_of_widths(5));
  // Turning the last page first shows that extraction works from the edited state and not from the
  // file as opened.
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::RotatePages{{4}, 90}));
  // The list sets the order and may name a page twice: 4, 0, 4 gives three pages, 500, 100 and 500
  // wide.
  const auto extracted = f.engine.extract_pages(f.id, {4, 0, 4});
  ASSERT_TRUE(extracted) << extracted.error().describe();
  expect_qpdf_accepts(*extracted, 3);
  Fixture copy(*extracted);
  EXPECT_EQ(copy.widths(), (std::vector<int>{500, 100, 500}));
  EXPECT_EQ(copy.session().inspection.pages[0].rotation, 90);

  // Cuts come after pages 2 and 3, counted from 1, so five pages fall into 1 to 2, 3 alone and 4
  // to 5.
  const auto parts = f.engine.split_document(f.id, AtPages{{2, 3}});
  ASSERT_TRUE(parts) << parts.error().describe();
  ASSERT_EQ(parts->size(), 3u);
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges{{1, 2}, {3, 3}, {4, 5}};
  for (std::size_t i = 0; i < parts->size(); ++i) {
    const SplitPart& part = (*parts)[i];
    EXPECT_EQ(std::pair(part.first_page, part.last_page), ranges[i]);
    expect_qpdf_accepts(part.bytes, static_cast<int>(part.last_page - part.first_page + 1));
    // Page n was made 100 × n wide, so the first width shows where a part really begins: the third
    // part starts at page 4 and must give 400.
    EXPECT_EQ(Fixture(part.bytes).widths().front(), static_cast<int>(100 * part.first_page));
  }

  const auto out_of_range = f.engine.extract_pages(f.id, {5});
  ASSERT_FALSE(out_of_range);
  EXPECT_EQ(out_of_range.error().describe(), "page 6 does not exist");
}

// A file that encrypts only its attachments opens without the password. What would carry them,
// still encrypted, into a new file, or add one that could not be encrypted as they are, waits for
// the password, which then lets it through.
TEST(SessionOrganize, LockedAttachmentsStayInTheirFile) {
  const base::SharedBytes locked(quirelet::testing::attachment_locked_file());
  // Opened without a password, and the pages are readable all the same; only the edits and exports
  // below are held back.
  Fixture f(locked);
  EXPECT_EQ(f.session().inspection.pages.size(), 1u);
  const std::string refusal =
      "the attachments of this document are protected by a password: open it with the password to make this change";
  const auto extracted = f.engine.extract_pages(f.id, {0});
  ASSERT_FALSE(extracted);
  EXPECT_EQ(extracted.error().describe(), refusal);
  // The attachment has no content set. The refusal comes from the state of the document, whatever
  // would be attached.
  annot::NewComment attachment;
  attachment.kind = annot::FileAttachment{};
  const auto attached = apply_session_edit(f.engine, f.id, Op::AddComment{attachment});
  ASSERT_FALSE(attached);
  EXPECT_EQ(attached.error().describe(), refusal);
  // Combining reports the protection in its own words, led by the name given for the input, so
  // that one file among several can be found.
  const auto combined = combine_files(f.engine, {{"locked", locked, std::nullopt}});
  ASSERT_FALSE(combined);
  EXPECT_EQ(combined.error().describe(), "locked: the document is protected by a password");

  // The same bytes opened with the password, in a second engine, allow the extraction refused
  // above.
  Engine engine;
  const auto opened = engine.open_bytes("locked.pdf", locked, std::string(quirelet::testing::kAttachmentPassword));
  ASSERT_TRUE(opened) << opened.error().describe();
  EXPECT_TRUE(engine.extract_pages(*opened, {0}));
}

TEST(SessionOrganize, ASplitCursorHandsOutPartsUntilOneFails) {
  Fixture f(document_of_widths(5));
  // A reference into the open session, so the fixture has to outlive both cursors.
  const cos::CosDocument& source = *f.session().document;
  // Ranges count from 0 and leave out their end, while the parts report pages from 1 with the last
  // included: 0 to 3 becomes pages 1 to 3, and 3 to 5 becomes 4 and 5.
  SplitCursor cursor(f.engine, source, {{0, 3}, {3, 5}});
  const auto first = cursor.next_split_part();
  const auto second = cursor.next_split_part();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(std::pair(first->first_page, first->last_page), std::pair(std::uint64_t{1}, std::uint64_t{3}));
  EXPECT_EQ(std::pair(second->first_page, second->last_page), std::pair(std::uint64_t{4}, std::uint64_t{5}));
  EXPECT_EQ(Fixture(second->bytes).widths(), (std::vector<int>{400, 500}));
  // An empty result means either the end or a failure. Callers have to ask error() to tell which,
  // and here there is none.
  EXPECT_FALSE(cursor.next_split_part());
  EXPECT_FALSE(cursor.error());

  // The second range runs past the last page: the first part is out already, then the cursor stops.
  SplitCursor failing(f.engine, source, {{0, 3}, {3, 9}, {0, 1}});
  const auto made = failing.next_split_part();
  ASSERT_TRUE(made);
  EXPECT_EQ(Fixture(made->bytes).widths(), (std::vector<int>{100, 200, 300}));
  EXPECT_FALSE(failing.next_split_part());
  ASSERT_TRUE(failing.error());
  EXPECT_TRUE(std::holds_alternative<EngineError::Organize>(failing.error()->kind())) << failing.error()->describe();
  EXPECT_FALSE(failing.next_split_part());  // a failed cursor stays ended
}

TEST(SessionOrganize, CombinedFilesHoldEveryPageOfEveryInput) {
  QUIRELET_REQUIRE_QPDF();
  Engine engine;
  const auto combined = combine_files(
      engine, {{"first", document_of_widths(2), std::nullopt}, {"second", document_of_widths(1), std::nullopt}});
  ASSERT_TRUE(combined) << combined.error().describe();
  expect_qpdf_accepts(*combined, 3);
  // Pages follow the order of the inputs, so the 100 of the second file comes after both pages of
  // the first.
  EXPECT_EQ(Fixture(*combined).widths(), (std::vector<int>{100, 200, 100}));

  const base::SharedBytes broken(quirelet::testing::byte_vector("this is no PDF"));
  // One unreadable input refuses the whole result, even though the first could be used, and the
  // message starts with the name of the input at fault.
  const auto refused =
      combine_files(engine, {{"first", document_of_widths(1), std::nullopt}, {"notes", broken, std::nullopt}});
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().describe().starts_with("notes: the file is not a readable PDF: "))
      << refused.error().describe();
}

TEST(SessionOrganize, SavesAppendAnUpdateOrRewriteTheFile) {
  QUIRELET_REQUIRE_QPDF();
  Fixture f(document_of_widths(3));
  const base::SharedBytes opened = f.session().file_bytes;
  const auto unchanged = f.engine.document_bytes(f.id);
  ASSERT_TRUE(unchanged);
  EXPECT_TRUE(std::ranges::equal(unchanged->span(), opened.span()));

  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::DeletePages{{1}}));
  const auto update = f.engine.document_bytes(f.id);
  const auto full = f.engine.save_rewritten(f.id);
  ASSERT_TRUE(update && full);
  // The update leaves the opened bytes untouched at the front and adds the change behind them.
  EXPECT_TRUE(std::ranges::equal(update->span().first(opened.size()), opened.span()));
  // The rewrite may be shorter than the opened file, and first() must not be asked for more bytes
  // than there are, hence the minimum.
  EXPECT_FALSE(std::ranges::equal(full->span().first(std::min(full->size(), opened.size())), opened.span()));
  // However they are written, both files must read back as the same two pages.
  for (const base::SharedBytes& saved : {*update, *full}) {
    expect_qpdf_accepts(saved, 2);
    EXPECT_EQ(Fixture(saved).widths(), (std::vector<int>{100, 300}));
  }
  EXPECT_FALSE(f.engine.save_rewritten(f.id + 1));
}

// A signature the validation reported refuses the rewrite before a document that could not be
// loaded for editing does: either way the file stays as it is, and the signature is the reason
// that does not go away by opening the file again.
TEST(SessionOrganize, RewriteOfASignedDocumentIsRefusedFirst) {
  struct Case {
    const char* name;
    bool loaded;
    bool reported_signed;
    bool refused_as_signed;
  };
  // A loaded document without a signature is missing from the cases because its rewrite succeeds,
  // while the loop expects a refusal each time.
  for (const Case& c : {Case{"read-only, signed", false, true, true}, Case{"read-only, unsigned", false, false, false},
                        Case{"loaded, signed", true, true, true}}) {
    SCOPED_TRACE(c.name);
    Fixture f(document_of_widths(1));
    sign::SignatureReport report;
    report.is_signed = c.reported_signed;
    // The file itself is unsigned. The report is put into the session by hand, so the refusal has
    // to rest on the reported result and not on the bytes.
    f.session().features.signatures = std::make_shared<const std::vector<sign::SignatureReport>>(1, report);
    // Dropping the document and giving a reason puts the session in the state of a file that
    // opened for reading only.
    if (!c.loaded) {
      f.session().document.reset();
      f.session().read_only_reason = "the document structure could not be read for editing";
    }
    const auto rewritten = f.engine.save_rewritten(f.id);
    ASSERT_FALSE(rewritten);
    if (c.refused_as_signed) {
      EXPECT_TRUE(std::holds_alternative<EngineError::SignedDocumentRewrite>(rewritten.error().kind()));
    } else {
      const auto* cannot = std::get_if<EngineError::CannotEdit>(&rewritten.error().kind());
      ASSERT_NE(cannot, nullptr) << rewritten.error().describe();
      // The reason stored in the session reaches the caller unchanged.
      EXPECT_EQ(cannot->reason, "the document structure could not be read for editing");
    }
  }
}

TEST(SessionOrganize, RemovingEditsAskForARewriteOfACopyElsewhere) {
  Fixture f(document_of_widths(3));
  EXPECT_FALSE(f.engine.rewrite_for_other_file(f.id));
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::RotatePages{{0}, 90}));
  // Turning a page changes the document but removes nothing, so no rewrite is asked for and there
  // is no note.
  EXPECT_FALSE(f.engine.rewrite_for_other_file(f.id));
  EXPECT_EQ(f.engine.earlier_revision_note(f.id), std::nullopt);

  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::DeletePages{{1}}));
  // An appended update keeps the old bytes, deleted page included, so a copy saved elsewhere asks
  // for a rewrite.
  EXPECT_TRUE(f.engine.rewrite_for_other_file(f.id));
  EXPECT_EQ(f.engine.earlier_revision_note(f.id),
            "saved as an incremental update; the earlier revision in the file still holds what the edits removed (a "
            "full rewrite leaves it out)");
  // The mark belongs to the state: undoing the deletion takes it away, redoing brings it back.
  ASSERT_TRUE(f.engine.undo(f.id));
  EXPECT_FALSE(f.engine.rewrite_for_other_file(f.id));
  ASSERT_TRUE(f.engine.redo(f.id));
  EXPECT_TRUE(f.engine.rewrite_for_other_file(f.id));
  // A later edit that removes nothing keeps it; a failed removal adds none.
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::RotatePages{{0}, 90}));
  EXPECT_TRUE(f.engine.rewrite_for_other_file(f.id));
  Fixture g(document_of_widths(2));
  EXPECT_FALSE(apply_session_edit(g.engine, g.id, Op::DeletePages{{0, 1}}));
  // Deleting both pages is refused because one must remain, and a refused edit must not set the
  // mark.
  EXPECT_FALSE(g.engine.rewrite_for_other_file(g.id));

  // Saved and loaded again, the document starts afresh.
  const auto saved = f.engine.document_bytes(f.id);
  ASSERT_TRUE(saved);
  ASSERT_TRUE(f.engine.reload_from_bytes(f.id, *saved, std::nullopt));
  // The mark follows the edits made since loading, not the content of the file: the saved bytes
  // were written as an update after a deletion, and still it is gone. An unknown id answers false
  // and gives no note.
  EXPECT_FALSE(f.engine.rewrite_for_other_file(f.id));
  EXPECT_FALSE(f.engine.rewrite_for_other_file(f.id + 1));
  EXPECT_EQ(f.engine.earlier_revision_note(f.id + 1), std::nullopt);
}

}  // namespace
}  // namespace quirelet::engine
