// History labels, permission groups and edit kinds of every operation.
#include "quirelet/engine/edit_rules.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace quirelet::engine {
namespace {

using Op = EditOperation;

// One row of the label table: an operation and the exact history text expected for it. The removal
// test walks the same rows and uses the label as its key, so rewording a label may mean changing
// the set in that test too.
struct LabelCase {
  EditOperation operation;
  std::string label;
};

// Gives a new comment with the kind filled in and every other member left at its default, so a
// table row can build one inside a single expression. The kind is taken by value and moved into
// the comment.
annot::NewComment comment_of(annot::NewCommentKind kind) {
  annot::NewComment comment;
  comment.kind = std::move(kind);
  return comment;
}

// One case per variant, in declaration order, plus the alternative wordings.
std::vector<LabelCase> label_cases() {
  // The wording can hang on a member's value, so several rows differ in one value only. A page
  // list with one entry gives the singular, as {0} gives "Rotate page", while an empty list gives
  // "Rotate pages". For document JavaScript an empty string still reads as an edit, and only
  // nullopt turns the label into "Delete document JavaScript". A batch shows its own text whatever
  // it contains, so the one holding a rotation is still "Recognize text". Flatten names comments
  // or form fields only when exactly one of its two flags is set.
  return {
      {Op::RotatePages{{0}, 90}, "Rotate page"},
      {Op::DeletePages{{0, 1}}, "Delete pages"},
      {Op::MovePages{{}, 0}, "Move pages"},
      {Op::InsertBlankPage{}, "Insert blank page"},
      {Op::DuplicatePages{{3}}, "Duplicate page"},
      {Op::ReplacePages{{1, 2}, "other.pdf", {0}, {}}, "Replace pages"},
      {Op::SetPageBoxes{{}, {0, 1, 2}, 1}, "Crop pages"},
      {Op::SetInfoEntry{"Title", "x"}, "Change Title"},
      {Op::InsertPagesFromFile{"b.pdf", std::nullopt, {}, 0}, "Insert pages from b.pdf"},
      {Op::AddBookmark{}, "Add bookmark"},
      {Op::RenameBookmark{}, "Rename bookmark"},
      {Op::DeleteBookmark{}, "Delete bookmark"},
      {Op::MoveBookmark{}, "Move bookmark"},
      {Op::SetBookmarkDestination{}, "Set bookmark destination"},
      {Op::SetPageLabels{}, "Number pages"},
      {Op::AddMeasurement{{.kind = measure::MeasureKind::Perimeter}}, "Measure perimeter"},
      {Op::SetMeasurementScale{}, "Set measurement scale"},
      {Op::AddComment{comment_of(annot::StickyNote{})}, "Add sticky note"},
      {Op::AddStamp{}, "Add stamp"},
      {Op::DeleteComment{}, "Delete comment"},
      {Op::EditComment{}, "Edit comment"},
      {Op::ReplyToComment{}, "Reply"},
      {Op::SetReviewStatus{"me", 0, 0, 3}, "Set status Cancelled"},
      {Op::EraseInk{}, "Erase"},
      {Op::ReplaceTextComment{}, "Replace text"},
      {Op::SetCheckmark{"", 0, 0, true}, "Mark with checkmark"},
      {Op::SetCommentLocked{0, 0, false}, "Unlock comment"},
      {Op::MoveComment{}, "Move comment"},
      {Op::ResizeComment{}, "Resize comment"},
      {Op::SetCommentProperties{}, "Change comment properties"},
      {Op::SetCommentIcon{}, "Change comment properties"},
      {Op::FillField{"", forms::FieldValue::Text{"x"}}, "Fill in "},
      {Op::ClearForm{}, "Clear form"},
      {Op::AddField{}, "Add field"},
      {Op::SetFieldProperties{}, "Change field properties"},
      {Op::SetButtonImage{"Photo", {}}, "Set the image of Photo"},
      {Op::DuplicateField{}, "Duplicate field"},
      {Op::DeleteField{}, "Delete field"},
      {Op::SetTabOrder{}, "Set tab order"},
      {Op::SetInitialView{}, "Change initial view"},
      {Op::SetAlternateText{std::nullopt, 4}, "Set alternate text"},
      {Op::MarkFigureDecorative{}, "Mark figure as decorative"},
      {Op::SetDocumentJavaScript{"init", std::string()}, "Edit document JavaScript"},
      {Op::SetFieldScript{"Total", "calculate", std::nullopt}, "Edit script of Total"},
      {Op::ConvertToPdfA{7}, "Save as PDF/A-3b"},
      {Op::RunJavaScript{}, "Run JavaScript"},
      {Op::RunFormScript{}, "Run form script"},
      {Op::RecognizeText{}, "Recognize text"},
      {Op::ReplaceText{}, "Edit text"},
      {Op::ImageOperation{{ImageAction::Flip{false}}, 0, 0}, "Flip image"},
      {Op::EditParagraph{}, "Edit text"},
      {Op::SetPageTabOrder{}, "Set tab order"},
      {Op::SetHeaderFooter{{}, {}, true}, "Update header & footer"},
      {Op::SetWatermark{{}, {}, std::nullopt, false}, "Add watermark"},
      {Op::SetBackground{{}, std::nullopt, {}, true}, "Update background"},
      {Op::RemovePageStamps{StampKind::HeaderFooter}, "Remove header & footer"},
      {Op::AddTextBox{}, "Add text"},
      {Op::AddImage{}, "Add image"},
      {Op::EditAddedItem{}, "Edit content"},
      {Op::DeleteAddedItem{}, "Delete content"},
      {Op::ReplaceAddedImage{}, "Replace image"},
      {Op::ApplyRedactions{}, "Apply redactions"},
      {Op::RemoveRedactionMarks{}, "Remove redaction marks"},
      {Op::AddLink{}, "Add link"},
      {Op::SetLinkProperties{}, "Change link properties"},
      {Op::DeleteLink{}, "Delete link"},
      {Op::RemoveAllLinks{}, "Remove all links"},
      {Op::CreateLinksFromText{{4}, {}, {}}, "Create link"},
      {Op::ImportFormData{"data.xfdf", {}}, "Import data.xfdf"},
      {Op::RemoveHiddenInformation{}, "Remove hidden information"},
      {Op::SanitizeDocument{}, "Sanitize document"},
      {Op::Flatten{false, false}, "Flatten"},
      {Op::FlattenFillAndSign{}, "Flatten Fill & Sign"},
      {Op::ProtectWithPassword{}, "Protect with password"},
      {Op::RemoveSecurity{}, "Remove security"},
      {Op::Batch{"Recognize text", {Op::RotatePages{{0}, 90}}}, "Recognize text"},
      // Alternative wordings.
      {Op::RotatePages{{}, 90}, "Rotate pages"},
      {Op::SetPageBoxes{{}, {0, 1, 2}, 3}, "Set page boxes"},
      {Op::SetPageBoxes{{}, {0}, 1}, "Crop page"},
      {Op::AddMeasurement{{.kind = measure::MeasureKind::Distance}}, "Measure distance"},
      {Op::AddMeasurement{{.kind = measure::MeasureKind::Area}}, "Measure area"},
      {Op::AddComment{comment_of(annot::TextMarkup{2, {}})}, "Add strikethrough"},
      {Op::AddComment{comment_of(annot::Line{annot::LineEnding::None, annot::LineEnding::OpenArrow, {}, {}})},
       "Add arrow"},
      {Op::AddComment{comment_of(annot::Line{})}, "Add line"},
      {Op::AddComment{comment_of(annot::Polygon{1, {}})}, "Add cloud"},
      {Op::AddComment{comment_of(annot::RedactionMark{})}, "Add redaction mark"},
      {Op::AddComment{comment_of(annot::Mark{2, {}, {}})}, "Add dot"},
      {Op::AddComment{comment_of(annot::Mark{3, {}, {}})}, "Add line"},
      {Op::SetReviewStatus{"", 0, 0, 0}, "Set status None"},
      {Op::SetCheckmark{"", 0, 0, false}, "Remove checkmark"},
      {Op::SetCommentLocked{0, 0, true}, "Lock comment"},
      {Op::SetDocumentJavaScript{"init", std::nullopt}, "Delete document JavaScript"},
      {Op::ConvertToPdfA{0}, "Save as PDF/A-2b"},
      {Op::ImageOperation{{ImageAction::Replace{}}, 0, 0}, "Replace image"},
      {Op::ImageOperation{{ImageAction::Delete{}}, 0, 0}, "Delete image"},
      {Op::SetHeaderFooter{{}, {}, false}, "Add header & footer"},
      {Op::RemovePageStamps{StampKind::Background}, "Remove background"},
      {Op::CreateLinksFromText{{1, 2}, {}, {}}, "Create links"},
      {Op::Flatten{true, false}, "Flatten comments"},
      {Op::Flatten{false, true}, "Flatten form fields"},
      {Op::Flatten{true, true}, "Flatten"},
      {Op::Batch{"", {}}, ""},
  };
}

// Checks the wording of each row and, alongside, that the table leaves no operation out.
TEST(EditLabels, EveryOperationHasItsLabel) {
  // Holds variant indices rather than labels, because a label doesn't identify an operation: "Set
  // tab order" is expected for both SetTabOrder and SetPageTabOrder.
  std::set<std::size_t> covered;
  for (const LabelCase& c : label_cases()) {
    EXPECT_EQ(edit_operation_label(c.operation), c.label) << "variant " << c.operation.index();
    covered.insert(c.operation.index());
  }
  // The alternative wordings repeat indices already in the set and so don't raise its size. An
  // operation that is counted in kEditOperationCount but has no row in the table makes this fail,
  // so a new operation needs its row here.
  EXPECT_EQ(covered.size(), kEditOperationCount);
}

// Zero takes the plural form, so the choice is "exactly one or not" rather than "more than one".
// That agrees with the table row where a rotation with an empty page list reads "Rotate pages".
TEST(EditLabels, PluralsTakeTheManyFormForEveryCountButOne) {
  EXPECT_EQ(pluralize_label("Rotate page", "Rotate pages", 0), "Rotate pages");
  EXPECT_EQ(pluralize_label("Rotate page", "Rotate pages", 1), "Rotate page");
  EXPECT_EQ(pluralize_label("Rotate page", "Rotate pages", 2), "Rotate pages");
}

// Each row checks one operation against a set of permission bits, without the owner password. A
// row with a single bit shows that this bit alone is enough for the operation, or that it isn't.
TEST(EditPermissions, GroupsNeedTheirBits) {
  struct Case {
    EditOperation operation;
    // The permission bits granted to someone who did not give the owner password.
    std::uint32_t p;
    // The words that name the refused group inside the error message; nullopt means the operation
    // must be allowed.
    std::optional<std::string> refused;
  };
  // The rows pin where the groups part. 0x400 is enough to rotate pages but not to change an info
  // entry, and 0x8 is enough for page labels and flattening but not for adding a comment. 0xf3c
  // with 0x200 cleared is 0xd3c, and the loss of that one bit is what refuses RemoveSecurity. In
  // the batch row 0x20 covers the comment but not the page deletion, so the whole batch is refused
  // with the deletion's group. An empty batch has nothing to refuse and passes with no bits at
  // all.
  const std::vector<Case> cases = {
      {Op::RotatePages{{0}, 90}, 0x4, "page changes"},
      {Op::RotatePages{{0}, 90}, 0x400, std::nullopt},
      {Op::SetPageLabels{}, 0x8, std::nullopt},
      {Op::AddComment{}, 0x8, "comments"},
      {Op::SetMeasurementScale{}, 0x20, std::nullopt},
      {Op::SetCommentIcon{}, 0x20, std::nullopt},
      {Op::FillField{}, 0x100, std::nullopt},
      {Op::RunFormScript{}, 0x4, "filling in form fields"},
      {Op::RemoveSecurity{}, 0xf3c & ~0x200u, "changing security"},
      {Op::ProtectWithPassword{}, 0xf3c, std::nullopt},
      {Op::SetInfoEntry{}, 0x400, "changes to the document"},
      {Op::Flatten{}, 0x8, std::nullopt},
      {Op::Batch{"", {Op::AddComment{}, Op::DeletePages{{0}}}}, 0x20, "page changes"},
      {Op::Batch{"", {}}, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    // The false says that the owner password was not given; with true the bits would not matter,
    // as the next test shows.
    const auto checked = check_edit_permission(c.operation, {c.p, false});
    // An allowed row has no error to read, so it ends here before the message is compared.
    if (!c.refused) {
      EXPECT_TRUE(checked) << "variant " << c.operation.index();
      continue;
    }
    // Must be an ASSERT: the next statement reads the error, which exists only when the check was
    // refused.
    ASSERT_FALSE(checked) << "variant " << c.operation.index();
    // Compares the whole sentence, so the row supplies just the group's words and the fixed text
    // around them is pinned here for every refused row.
    EXPECT_EQ(checked.error().describe(), "the document's security settings don't allow " + *c.refused +
                                              "; open it with the owner password to make this change");
  }
}

// Uses the hardest case: no permission bits at all, and an operation that was refused above when
// just 0x200 was missing.
TEST(EditPermissions, TheOwnerPasswordAllowsEverything) {
  EXPECT_TRUE(check_edit_permission(Op::RemoveSecurity{}, {0, true}));
}

// The kind of an added comment depends on what is added: a sticky note counts as a comment, a file
// attachment does not. A batch has a kind of its own only when its operations agree, so two field
// fills are FormFill, a fill with a comment is Other, and so is an empty batch.
TEST(EditKinds, CommentsFormFillingAndTheRest) {
  EXPECT_EQ(edit_kind(Op::AddComment{comment_of(annot::StickyNote{})}), EditKind::Comments);
  EXPECT_EQ(edit_kind(Op::AddComment{comment_of(annot::FileAttachment{})}), EditKind::Other);
  EXPECT_EQ(edit_kind(Op::AddMeasurement{}), EditKind::Comments);
  EXPECT_EQ(edit_kind(Op::SetMeasurementScale{}), EditKind::Other);
  EXPECT_EQ(edit_kind(Op::AddStamp{}), EditKind::Comments);
  // The two script operations fall on different sides: RunJavaScript counts as form filling,
  // RunFormScript does not.
  EXPECT_EQ(edit_kind(Op::RunJavaScript{}), EditKind::FormFill);
  EXPECT_EQ(edit_kind(Op::RunFormScript{}), EditKind::Other);
  EXPECT_EQ(edit_kind(Op::Batch{"", {Op::FillField{}, Op::FillField{}}}), EditKind::FormFill);
  EXPECT_EQ(edit_kind(Op::Batch{"", {Op::FillField{}, Op::AddComment{}}}), EditKind::Other);
  EXPECT_EQ(edit_kind(Op::Batch{"", {}}), EditKind::Other);
}

// A batch runs scripts if something inside it does, at any depth tried here: the first case finds
// a field fill two batches down. An empty batch runs none.
TEST(EditKinds, ScriptsRunForFillingScriptsAndNestedBatches) {
  EXPECT_TRUE(edit_runs_scripts(Op::Batch{"", {Op::Batch{"", {Op::FillField{}}}}}));
  EXPECT_FALSE(edit_runs_scripts(Op::Batch{"", {Op::RotatePages{}, Op::RotatePages{}}}));
  EXPECT_FALSE(edit_runs_scripts(Op::Batch{"", {}}));
  EXPECT_TRUE(edit_runs_scripts(Op::SetFieldScript{}));
  // The name suggests otherwise, but this operation must answer false, unlike SetFieldScript
  // above.
  EXPECT_FALSE(edit_runs_scripts(Op::RunFormScript{}));
}

// Goes through the whole label table first, then through values and nestings that the table
// doesn't hold.
TEST(EditRemovals, OperationsThatTakeSomethingOut) {
  // By history label: each of these labels names only operations that take something out.
  const std::set<std::string> removing{"Delete pages",
                                       "Replace pages",
                                       "Delete bookmark",
                                       "Delete comment",
                                       "Erase",
                                       "Clear form",
                                       "Delete field",
                                       "Set alternate text",
                                       "Edit script of Total",
                                       "Delete image",
                                       "Remove header & footer",
                                       "Remove background",
                                       "Delete content",
                                       "Apply redactions",
                                       "Remove redaction marks",
                                       "Delete link",
                                       "Remove all links",
                                       "Remove hidden information",
                                       "Sanitize document",
                                       "Delete document JavaScript"};
  for (const LabelCase& c : label_cases()) {
    // Checks both directions: a label in the set must remove something and a label outside it must
    // not. Some labels are in the set only because of the value in their row. "Set alternate text"
    // and "Edit script of Total" carry nullopt there.
    EXPECT_EQ(edit_removes_content(c.operation), removing.contains(c.label)) << c.label;
  }
  // An info entry set to nothing counts as removed, and a value made only of blanks or tabs counts
  // as nothing. The table's "Change Title" row sets "x" and so removes nothing.
  EXPECT_TRUE(edit_removes_content(Op::SetInfoEntry{"Author", ""}));
  EXPECT_TRUE(edit_removes_content(Op::SetInfoEntry{"Author", " \t"}));
  // The deletion sits in a batch inside a batch, so the answer has to come from looking through
  // every level.
  EXPECT_TRUE(edit_removes_content(Op::Batch{"", {Op::RotatePages{}, Op::Batch{"", {Op::DeletePages{{1}}}}}}));
  // With a text given, setting alternate text removes nothing, unlike the nullopt row of the
  // table.
  EXPECT_FALSE(edit_removes_content(Op::Batch{"", {Op::RotatePages{}, Op::SetAlternateText{"a", 1}}}));
}

}  // namespace
}  // namespace quirelet::engine
