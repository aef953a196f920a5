#pragma once
// One change to an open document. Every change the window program, the scripting host, text
// recognition and the automation tools make travels as an EditOperation: the engine labels it
// for the history, checks it against the document's permissions and hands it to the feature that
// carries it out. The 76 kinds keep their declared order, so variant indices are stable.
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "quirelet/annot/new_comment.hpp"
#include "quirelet/annot/review.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/engine/edit_payloads.hpp"
#include "quirelet/forms/script_runner.hpp"

namespace quirelet::engine {

struct EditOperation {
  struct RotatePages {
    PageList pages;
    std::int64_t degrees = 90;
  };
  struct DeletePages {
    PageList pages;
  };
  struct MovePages {
    PageList pages;
    std::uint64_t target = 0;
  };
  struct InsertBlankPage {
    std::uint64_t index = 0;
    PageSize size;
  };
  struct DuplicatePages {
    PageList pages;
  };
  struct ReplacePages {
    PageList pages;
    std::string file_name;
    PageList source_pages;
    base::SharedBytes bytes;
  };
  struct SetPageBoxes {
    BoxGeometry geometry;
    PageList pages;
    std::uint8_t box_kind = 1;  // 1 is the crop box
  };
  struct SetInfoEntry {
    std::string key;
    std::string value;  // blank removes the entry
  };
  struct InsertPagesFromFile {
    std::string file_name;
    std::optional<PageList> source_pages;  // absent: every page of the other file
    base::SharedBytes bytes;
    std::uint64_t position = 0;
  };
  struct AddBookmark {
    BookmarkPath parent;
    std::string title;
    std::uint64_t position = 0;
    std::uint64_t page = 0;
  };
  struct RenameBookmark {
    BookmarkPath path;
    std::string title;
  };
  struct DeleteBookmark {
    BookmarkPath path;
  };
  struct MoveBookmark {
    BookmarkPath path;
    BookmarkPath new_parent;
    std::uint64_t position = 0;
  };
  struct SetBookmarkDestination {
    BookmarkPath path;
    std::uint64_t page = 0;
  };
  struct SetPageLabels {
    std::string prefix;
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::uint32_t start = 1;
    std::uint8_t style = 0;
  };
  struct AddMeasurement {
    NewMeasurement measurement;
  };
  struct SetMeasurementScale {
    std::string name;
    MeasureScale scale;
    std::uint64_t page = 0;
    PdfRect bounds;
  };
  struct AddComment {
    annot::NewComment comment;
  };
  struct AddStamp {
    std::string name;
    StampSource source;
    std::string text;
    std::uint64_t page = 0;
    PdfPoint from;
    PdfPoint to;  // equal to `from` when placed by a click
  };
  struct DeleteComment {
    std::uint64_t page = 0;
    std::uint64_t index = 0;
  };
  struct EditComment {
    std::string text;
    std::uint64_t page = 0;
    std::uint64_t index = 0;
  };
  struct ReplyToComment {
    std::string text;         // the reply's contents
    std::string second_text;  // its author
    std::uint64_t page = 0;
    std::uint64_t index = 0;
  };
  struct SetReviewStatus {
    std::string text;  // the reviewer
    std::uint64_t page = 0;
    std::uint64_t index = 0;
    std::uint8_t status = 0;  // 0 None, 1 Accepted, 2 Rejected, 3 Cancelled, 4 Completed
  };
  struct EraseInk {
    std::vector<PdfPoint> points;
    std::uint64_t page = 0;
    std::uint64_t index = 0;
    double radius = 4;
  };
  struct ReplaceTextComment {
    ReplaceTextSpec spec;
  };
  struct SetCheckmark {
    std::string text;  // the reviewer
    std::uint64_t page = 0;
    std::uint64_t index = 0;
    bool marked = true;
  };
  struct SetCommentLocked {
    std::uint64_t page = 0;
    std::uint64_t index = 0;
    bool locked = true;
  };
  struct MoveComment {
    std::uint64_t page = 0;
    std::uint64_t index = 0;
    PdfPoint delta;
  };
  struct ResizeComment {
    PdfRect rect;
    std::uint64_t page = 0;
    std::uint64_t index = 0;
  };
  struct SetCommentProperties {
    CommentStyleChange style;
    std::uint64_t page = 0;
    std::uint64_t index = 0;
  };
  struct SetCommentIcon {
    std::optional<std::string> icon;
    std::optional<std::string> second_text;  // the subject
    std::uint64_t page = 0;
    std::uint64_t index = 0;
    std::uint8_t flag = 0;
    // The details operation sets the author together with the subject and icon; absent: left as it is.
    std::optional<std::string> author;
  };
  struct FillField {
    std::string name;
    FieldValue value;
  };
  struct ClearForm {
    std::optional<std::vector<std::string>> names;  // absent: every field
  };
  struct AddField {
    std::optional<std::string> name;
    NewFieldSpec spec;
    std::uint64_t page = 0;
    PdfRect rect;
  };
  struct SetFieldProperties {
    std::string name;
    FieldProperties properties;
  };
  struct SetButtonImage {
    std::string name;
    base::SharedBytes image;
  };
  struct DuplicateField {
    std::string name;
    PageList pages;
  };
  struct DeleteField {
    std::string name;
  };
  struct SetTabOrder {
    PageList pages;
    std::uint8_t order = 0;
  };
  struct SetInitialView {
    InitialViewSettings settings;
  };
  struct SetAlternateText {
    std::optional<std::string> text;  // absent removes it
    std::uint32_t element = 0;
  };
  struct MarkFigureDecorative {
    std::uint32_t element = 0;
  };
  struct SetDocumentJavaScript {
    std::string name;
    std::optional<std::string> script;  // absent deletes the script
  };
  struct SetFieldScript {
    std::string field;
    std::string event;
    std::optional<std::string> script;
  };
  struct ConvertToPdfA {
    std::uint8_t conformance = 0;  // 0 PDF/A-2b, 1 PDF/A-3b
  };
  // What a script the user ran changed in fields, applied and then recalculated.
  struct RunJavaScript {
    std::vector<forms::FieldChange> actions;
  };
  struct RunFormScript {
    std::string target;
    std::string script;
  };
  struct RecognizeText {
    std::vector<PlacedWord> words;
    std::uint64_t page = 0;
  };
  struct ReplaceText {
    std::string text;
    std::uint64_t page = 0;
    std::uint64_t run = 0;
  };
  struct ImageOperation {
    ImageAction action;
    std::uint64_t page = 0;
    std::uint64_t image = 0;
  };
  struct EditParagraph {
    ParagraphEdit edit;
    std::string text;
    std::uint64_t page = 0;
    std::uint64_t paragraph = 0;
  };
  struct SetPageTabOrder {
    std::string name;
    std::uint8_t flag = 0;
  };
  struct SetHeaderFooter {
    PageList pages;
    HeaderFooterOptions options;
    bool update = false;
  };
  struct SetWatermark {
    PageList pages;
    WatermarkOptions options;
    std::optional<StampSource> picture;
    bool update = false;
  };
  struct SetBackground {
    PageList pages;
    std::optional<StampSource> picture;
    BackgroundOptions options;
    bool update = false;
  };
  struct RemovePageStamps {
    StampKind kind = StampKind::Watermark;
  };
  struct AddTextBox {
    TextBoxSpec text_box;
    std::uint64_t page = 0;
  };
  struct AddImage {
    ImagePlacement placement;
    std::string file_name;
    base::SharedBytes bytes;
    std::uint64_t page = 0;
  };
  struct EditAddedItem {
    AddedItemDescription description;
    AddedItemRef item;
  };
  struct DeleteAddedItem {
    AddedItemRef item;
  };
  struct ReplaceAddedImage {
    std::string file_name;
    base::SharedBytes bytes;
    AddedItemRef item;
  };
  struct ApplyRedactions {
    std::optional<PageList> pages;  // absent: every page
  };
  struct RemoveRedactionMarks {};
  struct AddLink {
    LinkTarget target;
    LinkStyle style;
    std::uint64_t page = 0;
    PdfRect rect;
  };
  struct SetLinkProperties {
    std::optional<LinkTarget> target;
    // A link is moved and resized by giving its new rectangle; absent: it stays where it is.
    std::optional<PdfRect> rect;
    std::optional<LinkStyle> style;
    std::uint64_t page = 0;
    std::uint64_t index = 0;
  };
  struct DeleteLink {
    std::uint64_t page = 0;
    std::uint64_t index = 0;
  };
  struct RemoveAllLinks {
    std::optional<PageList> pages;  // absent: every page
  };
  // The web addresses found in the text of `pages`, each with the rectangles of its characters. The
  // window sends the placements it showed, so the links made are the ones the user saw listed.
  struct CreateLinksFromText {
    PageList pages;
    LinkStyle style;
    std::vector<annot::WebLinkPlacement> placements;
  };
  struct ImportFormData {
    std::string file_name;
    base::SharedBytes data;
  };
  struct RemoveHiddenInformation {
    std::vector<HiddenInfoCategory> categories;
  };
  struct SanitizeDocument {};
  struct Flatten {
    bool comments = true;
    bool form_fields = true;
  };
  struct FlattenFillAndSign {};
  struct ProtectWithPassword {
    ProtectionSettings settings;
  };
  struct RemoveSecurity {};
  struct Batch {
    std::string label;  // the history label of the whole batch
    std::vector<EditOperation> operations;
  };

  using Kind =
      std::variant<RotatePages, DeletePages, MovePages, InsertBlankPage, DuplicatePages, ReplacePages, SetPageBoxes,
                   SetInfoEntry, InsertPagesFromFile, AddBookmark, RenameBookmark, DeleteBookmark, MoveBookmark,
                   SetBookmarkDestination, SetPageLabels, AddMeasurement, SetMeasurementScale, AddComment, AddStamp,
                   DeleteComment, EditComment, ReplyToComment, SetReviewStatus, EraseInk, ReplaceTextComment,
                   SetCheckmark, SetCommentLocked, MoveComment, ResizeComment, SetCommentProperties, SetCommentIcon,
                   FillField, ClearForm, AddField, SetFieldProperties, SetButtonImage, DuplicateField, DeleteField,
                   SetTabOrder, SetInitialView, SetAlternateText, MarkFigureDecorative, SetDocumentJavaScript,
                   SetFieldScript, ConvertToPdfA, RunJavaScript, RunFormScript, RecognizeText, ReplaceText,
                   ImageOperation, EditParagraph, SetPageTabOrder, SetHeaderFooter, SetWatermark, SetBackground,
                   RemovePageStamps, AddTextBox, AddImage, EditAddedItem, DeleteAddedItem, ReplaceAddedImage,
                   ApplyRedactions, RemoveRedactionMarks, AddLink, SetLinkProperties, DeleteLink, RemoveAllLinks,
                   CreateLinksFromText, ImportFormData, RemoveHiddenInformation, SanitizeDocument, Flatten,
                   FlattenFillAndSign, ProtectWithPassword, RemoveSecurity, Batch>;

  template <class Alternative>
    requires std::is_constructible_v<Kind, Alternative>
  EditOperation(Alternative kind) : kind(std::move(kind)) {}  // NOLINT(google-explicit-constructor)

  Kind kind;

  // The variant's position in the declared order (0 to 75).
  [[nodiscard]] std::size_t index() const noexcept { return kind.index(); }
  template <class Alternative>
  [[nodiscard]] const Alternative* get_if() const noexcept {
    return std::get_if<Alternative>(&kind);
  }
};

inline constexpr std::size_t kEditOperationCount = 76;

namespace detail {
template <class T, class Variant>
struct AlternativeIndex;
template <class T, class... Alternatives>
struct AlternativeIndex<T, std::variant<Alternatives...>> {
  static constexpr std::size_t value = [] {
    std::size_t index = 0;
    (void)((std::is_same_v<T, Alternatives> ? true : (++index, false)) || ...);
    return index;
  }();
};
}  // namespace detail

// The position of one kind of operation, for switches over `EditOperation::index()`.
template <class T>
inline constexpr std::size_t edit_index = detail::AlternativeIndex<T, EditOperation::Kind>::value;
static_assert(std::variant_size_v<EditOperation::Kind> == kEditOperationCount);

}  // namespace quirelet::engine
