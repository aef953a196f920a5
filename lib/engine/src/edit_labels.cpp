// History labels of edit operations and the nouns of new comments.
#include <array>

#include "quirelet/base/overloaded.hpp"
#include "quirelet/engine/edit_rules.hpp"

namespace quirelet::engine {
namespace {

using Op = EditOperation;

// The label of every variant whose label does not depend on its payload, by variant index;
// empty where the payload decides.
constexpr std::array<std::string_view, kEditOperationCount> kFixedLabels = {"",
                                                                            "",
                                                                            "",
                                                                            "Insert blank page",
                                                                            "",
                                                                            "",
                                                                            "",
                                                                            "",
                                                                            "",  // 0-8
                                                                            "Add bookmark",
                                                                            "Rename bookmark",
                                                                            "Delete bookmark",
                                                                            "Move bookmark",  // 9-12
                                                                            "Set bookmark destination",
                                                                            "Number pages",
                                                                            "",
                                                                            "Set measurement scale",
                                                                            "",
                                                                            "Add stamp",
                                                                            "Delete comment",
                                                                            "Edit comment",
                                                                            "Reply",
                                                                            "",
                                                                            "Erase",
                                                                            "Replace text",
                                                                            "",
                                                                            "",  // 19-26
                                                                            "Move comment",
                                                                            "Resize comment",
                                                                            "Change comment properties",
                                                                            "Change comment properties",
                                                                            "",
                                                                            "Clear form",
                                                                            "Add field",
                                                                            "Change field properties",
                                                                            "",
                                                                            "Duplicate field",
                                                                            "Delete field",  // 32-37
                                                                            "Set tab order",
                                                                            "Change initial view",
                                                                            "Set alternate text",
                                                                            "Mark figure as decorative",
                                                                            "",
                                                                            "",
                                                                            "",
                                                                            "Run JavaScript",
                                                                            "Run form script",
                                                                            "Recognize text",
                                                                            "Edit text",
                                                                            "",
                                                                            "Edit text",  // 45-50
                                                                            "Set tab order",
                                                                            "",
                                                                            "",
                                                                            "",
                                                                            "",
                                                                            "Add text",
                                                                            "Add image",
                                                                            "Edit content",
                                                                            "Delete content",
                                                                            "Replace image",
                                                                            "Apply redactions",
                                                                            "Remove redaction marks",
                                                                            "Add link",
                                                                            "Change link properties",
                                                                            "Delete link",
                                                                            "Remove all links",
                                                                            "",
                                                                            "",
                                                                            "Remove hidden information",
                                                                            "Sanitize document",
                                                                            "",
                                                                            "Flatten Fill & Sign",
                                                                            "Protect with password",
                                                                            "Remove security",
                                                                            ""};

// The labels built around a noun, written out whole: the window translates a label only as a
// whole, so each needs to stand in the sources as it is shown.
constexpr std::array<std::string_view, 30> kNounLabels = {"Add sticky note",
                                                          "Add highlight",
                                                          "Add underline",
                                                          "Add strikethrough",
                                                          "Add squiggly underline",
                                                          "Add rectangle",
                                                          "Add oval",
                                                          "Add arrow",
                                                          "Add line",
                                                          "Add drawing",
                                                          "Add text box",
                                                          "Add text",
                                                          "Add checkmark",
                                                          "Add cross",
                                                          "Add dot",
                                                          "Add signature",
                                                          "Add stamp",
                                                          "Add redaction mark",
                                                          "Add cloud",
                                                          "Add polygon",
                                                          "Add connected lines",
                                                          "Add callout",
                                                          "Add inserted text",
                                                          "Add file attachment",
                                                          "Add header & footer",
                                                          "Add watermark",
                                                          "Add background",
                                                          "Update header & footer",
                                                          "Update watermark",
                                                          "Update background"};

// Both ways out give the same text: the verb, one space and the noun. Going through kNounLabels
// ties that text to a literal that stands whole in the sources. The entries of the table are all
// different, so at most one can match and their order does not matter.
std::string noun_label(std::string_view verb, std::string_view noun) {
  for (const std::string_view label : kNounLabels) {
    // The length test has to come first, because it keeps label[verb.size()] in range. It also
    // makes the match exact. For "Add" and "line" it asks for 3 + 1 + 4 = 8 characters, so "Add
    // underline" with 13 is passed over and "Add line" is found. Without it "Add underline", which
    // stands earlier in the table, would match, since it starts with "Add", has a space next and
    // ends with "line".
    if (label.size() == verb.size() + 1 + noun.size() && label.starts_with(verb) && label[verb.size()] == ' ' &&
        label.ends_with(noun)) {
      return std::string(label);
    }
  }
  // Reached by a pair that the table lacks. The label still reads the same, but no literal in the
  // table backs it for translation, so a new verb or noun needs its own entry in kNounLabels.
  return std::string(verb) + " " + std::string(noun);
}

// Serves the three page decorations, which can be added or updated. Both verbs have an entry in
// kNounLabels for each of them, so the lookup succeeds: true with "watermark" gives "Update
// watermark", false gives "Add watermark".
std::string updated(bool update, std::string_view what) {
  return noun_label(update ? "Update" : "Add", what);
}

}  // namespace

// Takes both forms written out instead of adding an ending, so that each stays a whole literal
// that can be translated. Only a count of exactly 1 picks the first form; 0 takes the plural, as 2
// does.
std::string pluralize_label(std::string_view one, std::string_view many, std::uint64_t count) {
  return std::string(count == 1 ? one : many);
}

// The noun is meant to follow "Add", and each one returned here has such an entry in kNounLabels.
// The views point at string literals, so they stay valid after the comment kind is gone. There is
// no catch-all lambda, so a new alternative in the variant does not compile until it has a noun
// here.
std::string_view new_comment_noun(const annot::NewCommentKind& kind) {
  return std::visit(
      base::Overloaded{
          [](const annot::StickyNote&) -> std::string_view { return "sticky note"; },
          [](const annot::TextMarkup& markup) -> std::string_view {
            // The order is the meaning of the style number: 0 is a highlight, 1 an underline, 2 a
            // strikethrough and 3 a squiggly underline. The array is local, but the views copied
            // out of it refer to literals, which outlive the call.
            constexpr std::array<std::string_view, 4> kNouns = {"highlight", "underline", "strikethrough",
                                                                "squiggly underline"};
            // The style is checked before it is used as an index. A value of 4 or more is named
            // "highlight", so a number out of range still gives a noun and never reads past the
            // array.
            return markup.style < kNouns.size() ? kNouns[markup.style] : "highlight";
          },
          [](const annot::Rectangle&) -> std::string_view { return "rectangle"; },
          [](const annot::Oval&) -> std::string_view { return "oval"; },
          [](const annot::Line& line) -> std::string_view {
            // An arrow is a line with no start ending and an open arrow at its end.
            const bool arrow =
                line.start_ending == annot::LineEnding::None && line.end_ending == annot::LineEnding::OpenArrow;
            // Both endings count. An open arrow at the end with nothing at the start is an
            // "arrow", while open arrows at both ends, or another arrow style at the end, give
            // "line".
            return arrow ? "arrow" : "line";
          },
          [](const annot::Drawing&) -> std::string_view { return "drawing"; },
          [](const annot::TextBox&) -> std::string_view { return "text box"; },
          [](const annot::Typewriter&) -> std::string_view { return "text"; },
          [](const annot::Mark& mark) -> std::string_view {
            // Shape 3 shares its noun with a drawn line, so both comments end up with the label
            // "Add line". Nothing can tell the two apart from the label alone.
            constexpr std::array<std::string_view, 4> kNouns = {"checkmark", "cross", "dot", "line"};
            // As with the markup styles, the range is checked first: shape 2 gives "dot", shape 4
            // or more gives "checkmark".
            return mark.shape < kNouns.size() ? kNouns[mark.shape] : "checkmark";
          },
          [](const annot::InkSignature&) -> std::string_view { return "signature"; },
          [](const annot::PlacedSignature&) -> std::string_view { return "signature"; },
          [](const annot::Stamp&) -> std::string_view { return "stamp"; },
          [](const annot::PointStamp&) -> std::string_view { return "stamp"; },
          [](const annot::RedactionMark&) -> std::string_view { return "redaction mark"; },
          [](const annot::Polygon& polygon) -> std::string_view { return polygon.cloud == 1 ? "cloud" : "polygon"; },
          [](const annot::ConnectedLines&) -> std::string_view { return "connected lines"; },
          [](const annot::Callout&) -> std::string_view { return "callout"; },
          [](const annot::InsertedText&) -> std::string_view { return "inserted text"; },
          [](const annot::FileAttachment&) -> std::string_view { return "file attachment"; },
      },
      kind);
}

// Labels that depend on the payload have a lambda of their own, which overload resolution prefers
// to the generic one at the end. That last lambda looks up kFixedLabels by variant index, so the
// table must keep the order of the variant. An operation with neither its own lambda nor a text in
// the table still compiles and gets an empty label. A batch is not described from its members; it
// carries its label with it.
std::string edit_operation_label(const EditOperation& operation) {
  return std::visit(
      base::Overloaded{
          [](const Op::RotatePages& op) { return pluralize_label("Rotate page", "Rotate pages", op.pages.size()); },
          [](const Op::DeletePages& op) { return pluralize_label("Delete page", "Delete pages", op.pages.size()); },
          [](const Op::MovePages& op) { return pluralize_label("Move page", "Move pages", op.pages.size()); },
          [](const Op::DuplicatePages& op) {
            // The plural follows the number of pages in the operation, not the number of copies
            // made: one page gives "Duplicate page", three give "Duplicate pages".
            return pluralize_label("Duplicate page", "Duplicate pages", op.pages.size());
          },
          [](const Op::ReplacePages& op) { return pluralize_label("Replace page", "Replace pages", op.pages.size()); },
          [](const Op::SetPageBoxes& op) {
            // Only box kind 1 is called cropping and gets a singular and a plural. The other kinds
            // share one text, whatever the number of pages. The explicit std::string gives both
            // branches, and so the lambda, the type that std::visit needs from every alternative.
            return op.box_kind == 1 ? pluralize_label("Crop page", "Crop pages", op.pages.size())
                                    : std::string("Set page boxes");
          },
          [](const Op::SetInfoEntry& op) { return "Change " + op.key; },
          [](const Op::InsertPagesFromFile& op) { return "Insert pages from " + op.file_name; },
          [](const Op::AddMeasurement& op) {
            // The label is put together from a word for the kind of measurement, so unlike the
            // fixed labels it does not stand whole in this table or in kNounLabels.
            return "Measure " + std::string(measure::measure_kind_word(op.measurement.kind));
          },
          [](const Op::AddComment& op) { return noun_label("Add", new_comment_noun(op.comment.kind)); },
          [](const Op::SetReviewStatus& op) {
            // Indexed by the status number, so the order is fixed: 0 None, 1 Accepted, 2 Rejected,
            // 3 Cancelled, 4 Completed. Each text repeats "Set status" in full to remain one
            // translatable label.
            constexpr std::array<std::string_view, 5> kStatuses = {"Set status None", "Set status Accepted",
                                                                   "Set status Rejected", "Set status Cancelled",
                                                                   "Set status Completed"};
            // Status 3 gives "Set status Cancelled"; 5 or more falls back to entry 0, "Set status
            // None". The literal 5 has to grow with the array when a status is added, or the new
            // one would be labelled None.
            return std::string(kStatuses[op.status < 5 ? op.status : 0]);
          },
          [](const Op::SetCheckmark& op) {
            // The conditional yields a plain character pointer here, and std::visit accepts only
            // lambdas that all return the same type, hence the wrapping in std::string. The other
            // two-way labels below do it for the same reason.
            return std::string(op.marked ? "Mark with checkmark" : "Remove checkmark");
          },
          [](const Op::SetCommentLocked& op) { return std::string(op.locked ? "Lock comment" : "Unlock comment"); },
          [](const Op::FillField& op) { return "Fill in " + op.name; },
          [](const Op::SetButtonImage& op) { return "Set the image of " + op.name; },
          [](const Op::SetDocumentJavaScript& op) {
            // Tests whether a script is present, not whether it has any text. An empty script that
            // is present is therefore still an edit, and only an absent one is a deletion.
            return std::string(op.script ? "Edit document JavaScript" : "Delete document JavaScript");
          },
          [](const Op::SetFieldScript& op) { return "Edit script of " + op.field; },
          [](const Op::ConvertToPdfA& op) {
            // Conformance 0 is PDF/A-2b; every other value is labelled PDF/A-3b.
            return std::string(op.conformance == 0 ? "Save as PDF/A-2b" : "Save as PDF/A-3b");
          },
          [](const Op::ImageOperation& op) {
            // Entries follow the order of the alternatives in the action's variant: the first
            // alternative is a move, the fifth a deletion. Reordering the variant without this
            // array would give wrong labels with no compile error.
            constexpr std::array<std::string_view, 5> kActions = {"Move image", "Rotate image", "Flip image",
                                                                  "Replace image", "Delete image"};
            // The index comes from the variant itself and is not range-checked as the status is,
            // so a new kind of image action needs an entry in kActions at the same position.
            return std::string(kActions[op.action.kind.index()]);
          },
          [](const Op::SetHeaderFooter& op) { return updated(op.update, "header & footer"); },
          [](const Op::SetWatermark& op) { return updated(op.update, "watermark"); },
          [](const Op::SetBackground& op) { return updated(op.update, "background"); },
          [](const Op::RemovePageStamps& op) {
            // Each case returns a whole label instead of joining "Remove" with a noun, because
            // kNounLabels has entries for "Add" and "Update" only.
            switch (op.kind) {
              case StampKind::HeaderFooter: return std::string("Remove header & footer");
              case StampKind::Watermark: return std::string("Remove watermark");
              // Leaves the switch for the return below it, which also gives the lambda a result
              // for a value outside the enumeration.
              case StampKind::Background: break;
            }
            return std::string("Remove background");
          },
          [](const Op::CreateLinksFromText& op) {
            // The singular or plural comes from the number of pages, not of links: five links
            // created on a single page are still labelled "Create link".
            return pluralize_label("Create link", "Create links", op.pages.size());
          },
          [](const Op::ImportFormData& op) { return "Import " + op.file_name; },
          [](const Op::Flatten& op) {
            // Equal flags mean that neither part is singled out, so the label names none. Past
            // this line exactly one flag is set, which is why testing the comments flag alone is
            // enough to choose between the two remaining labels.
            if (op.comments == op.form_fields) return std::string("Flatten");
            return std::string(op.comments ? "Flatten comments" : "Flatten form fields");
          },
          [](const Op::Batch& op) { return op.label; },
          [&operation](const auto&) { return std::string(kFixedLabels[operation.index()]); },
      },
      operation.kind);
}

}  // namespace quirelet::engine
