// Routing each edit operation to the subsystem that owns it.
#include "quirelet/engine/edit_dispatcher.hpp"

#include <array>

#include "dispatch_families.hpp"
#include "quirelet/base/chars.hpp"
#include "quirelet/engine/edit_rules.hpp"

namespace quirelet::engine {
namespace {

using Op = EditOperation;
using Family = dispatch::Result (*)(cos::CosDocument&, const EditOperation&, EditContext&);

// An odd step, so its multiples modulo 2^64 don't repeat until the counter has run through all
// 64-bit values.
constexpr std::uint64_t kGoldenGamma = 0x9E3779B97F4A7C15ULL;

// SplitMix64's finaliser: consecutive multiples of the golden gamma come out as unrelated words,
// so the seed and the counter fix every name an edit draws.
std::uint64_t splitmix_finalise(std::uint64_t value) {
  // Each step, a shifted xor or a multiplication by an odd constant, can be undone, so different
  // inputs give different outputs.
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
  return value ^ (value >> 31);
}

// Writes exactly the given number of digits, highest first, with leading zeros; higher bits are
// dropped. The value 0xAB with 4 digits gives "00ab". At most 16 digits, or the shift would reach
// the width of the value.
void append_hex(std::string& text, std::uint64_t value, int digits) {
  for (int i = digits - 1; i >= 0; --i)
    text += base::hex_digit(static_cast<unsigned>(value >> (4 * i)) & 0xF, base::HexCase::Lower);
}

// Looks the handler up by the operation's position in the variant, with labels fixed at compile
// time. A new operation needs its label here before apply_edit_operation can run it, since the
// result is called directly. Batch has none because it is unpacked before the lookup.
Family family_of(std::size_t index) {
  switch (index) {
    case edit_index<Op::SetInfoEntry>: return dispatch::document_info;
    case edit_index<Op::RotatePages>:
    case edit_index<Op::DeletePages>:
    case edit_index<Op::MovePages>:
    case edit_index<Op::InsertBlankPage>:
    case edit_index<Op::DuplicatePages>:
    case edit_index<Op::ReplacePages>:
    case edit_index<Op::SetPageBoxes>:
    case edit_index<Op::InsertPagesFromFile>:
    case edit_index<Op::SetPageLabels>:
    case edit_index<Op::SetInitialView>: return dispatch::page_organisation;
    case edit_index<Op::AddBookmark>:
    case edit_index<Op::RenameBookmark>:
    case edit_index<Op::DeleteBookmark>:
    case edit_index<Op::MoveBookmark>:
    case edit_index<Op::SetBookmarkDestination>: return dispatch::bookmarks;
    case edit_index<Op::AddMeasurement>:
    case edit_index<Op::SetMeasurementScale>: return dispatch::measurements;
    // Stamps placed as comments have a handler of their own, apart from page_stamps, which takes
    // headers, footers, watermarks and backgrounds.
    case edit_index<Op::AddStamp>: return dispatch::stamps_as_comments;
    case edit_index<Op::AddComment>:
    case edit_index<Op::DeleteComment>:
    case edit_index<Op::EditComment>:
    case edit_index<Op::ReplyToComment>:
    case edit_index<Op::SetReviewStatus>:
    case edit_index<Op::EraseInk>:
    case edit_index<Op::ReplaceTextComment>:
    case edit_index<Op::SetCheckmark>:
    case edit_index<Op::SetCommentLocked>:
    case edit_index<Op::MoveComment>:
    case edit_index<Op::ResizeComment>:
    case edit_index<Op::SetCommentProperties>:
    case edit_index<Op::SetCommentIcon>: return dispatch::comments;
    case edit_index<Op::FillField>:
    case edit_index<Op::ClearForm>:
    case edit_index<Op::AddField>:
    case edit_index<Op::SetFieldProperties>:
    case edit_index<Op::SetButtonImage>:
    case edit_index<Op::DuplicateField>:
    case edit_index<Op::DeleteField>:
    case edit_index<Op::SetTabOrder>:
    case edit_index<Op::SetPageTabOrder>: return dispatch::form_fields;
    case edit_index<Op::SetDocumentJavaScript>:
    case edit_index<Op::SetFieldScript>:
    // RunJavaScript carries the field changes of a script that has already run, while
    // RunFormScript below names a script and its event.
    case edit_index<Op::RunJavaScript>: return dispatch::javascript;
    case edit_index<Op::RunFormScript>: return dispatch::form_scripts;
    case edit_index<Op::SetAlternateText>:
    case edit_index<Op::MarkFigureDecorative>: return dispatch::accessibility;
    case edit_index<Op::ConvertToPdfA>: return dispatch::pdfa_conversion;
    case edit_index<Op::RecognizeText>: return dispatch::text_recognition;
    case edit_index<Op::ReplaceText>:
    case edit_index<Op::ImageOperation>:
    case edit_index<Op::EditParagraph>: return dispatch::text_and_images;
    case edit_index<Op::SetHeaderFooter>:
    case edit_index<Op::SetWatermark>:
    case edit_index<Op::SetBackground>:
    case edit_index<Op::RemovePageStamps>: return dispatch::page_stamps;
    case edit_index<Op::AddTextBox>:
    case edit_index<Op::AddImage>:
    case edit_index<Op::EditAddedItem>:
    case edit_index<Op::DeleteAddedItem>:
    case edit_index<Op::ReplaceAddedImage>: return dispatch::added_items;
    case edit_index<Op::ApplyRedactions>:
    case edit_index<Op::RemoveRedactionMarks>:
    case edit_index<Op::RemoveHiddenInformation>:
    case edit_index<Op::SanitizeDocument>: return dispatch::redaction;
    case edit_index<Op::AddLink>:
    case edit_index<Op::SetLinkProperties>:
    case edit_index<Op::DeleteLink>:
    case edit_index<Op::RemoveAllLinks>:
    case edit_index<Op::CreateLinksFromText>: return dispatch::links;
    case edit_index<Op::ImportFormData>: return dispatch::form_data;
    case edit_index<Op::Flatten>:
    case edit_index<Op::FlattenFillAndSign>: return dispatch::flattening;
    case edit_index<Op::ProtectWithPassword>:
    case edit_index<Op::RemoveSecurity>: return dispatch::protection;
    default: return nullptr;
  }
}

}  // namespace

// Builds a name in UUID form from two mixed words. The same seed and counter reproduce the same
// name, so replaying an edit with an equal context gives equal names.
AnnotationIdentity next_annotation_identity(EditContext& context) {
  const std::uint64_t x = context.id_seed + context.id_counter * kGoldenGamma;
  const std::uint64_t a = splitmix_finalise(x + kGoldenGamma);
  const std::uint64_t b = splitmix_finalise(x + 2 * kGoldenGamma);
  // Two steps, one for each word drawn. From counter 0 the words use the seed plus one and two
  // gammas, and the next call uses three and four; a step of one would reuse this call's second
  // word as the next call's first.
  context.id_counter += 2;
  // Version 4 in the third group, the RFC 4122 variant in the fourth.
  std::string name;
  append_hex(name, a >> 32, 8);
  name += '-';
  append_hex(name, (a >> 16) & 0xFFFF, 4);
  name += "-4";
  // Twelve bits only, because the literal 4 before them takes the group's first digit.
  append_hex(name, a & 0xFFF, 3);
  name += '-';
  // Fourteen bits plus 0x8000 range from 8000 to bfff, so the group starts with 8, 9, a or b.
  append_hex(name, ((b >> 48) & 0x3FFF) + 0x8000, 4);
  name += '-';
  // The low 48 bits of b, which don't overlap the bits taken for the group before.
  append_hex(name, b & 0xFFFFFFFFFFFFULL, 12);
  // The edit's context carries no author name: a comment's author comes with its operation.
  return AnnotationIdentity{std::move(name), std::nullopt};
}

std::expected<void, EngineError> apply_edit_operation(cos::CosDocument& document, const EditOperation& operation,
                                                      EditContext& context) {
  // Batches are unpacked here, nested ones by recursion, and an empty one succeeds. The members
  // share one context, so the counter runs on and their names stay distinct.
  if (const auto* batch = operation.get_if<Op::Batch>()) {
    for (const EditOperation& member : batch->operations) {
      // The first failure ends the batch and is returned as it is. Nothing here undoes the members
      // already applied, so the document may be partly changed when an error comes back.
      if (auto applied = apply_edit_operation(document, member, context); !applied) return applied;
    }
    return {};
  }
  const Family family = family_of(operation.index());
  // The result is held so that the removal mark is set only after success. Batch members pass
  // through here one by one, so each sets the mark for itself and the batch needs none.
  auto applied = family(document, operation, context);
  // What was taken out stays readable in the loaded revision; a save elsewhere reads this mark.
  if (applied && edit_removes_content(operation)) document.mark_content_removed();
  return applied;
}

}  // namespace quirelet::engine
