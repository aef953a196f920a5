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

// SplitMix64: a full-period mix of a counter, enough for identifiers and key material seeds
// whose unpredictability comes from the seed.
std::uint64_t mix(std::uint64_t value) {
  value += 0x9E3779B97F4A7C15ULL;
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
  return value ^ (value >> 31);
}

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

std::uint64_t EditContext::next_random() {
  return mix(id_seed ^ mix(id_counter++));
}

std::string EditContext::next_unique_name() {
  const std::uint64_t high = (next_random() & ~0xF000ULL) | 0x4000ULL;       // version 4
  const std::uint64_t low = (next_random() & ~(3ULL << 62)) | (2ULL << 62);  // the RFC 4122 variant
  std::string name;
  const auto append = [&](std::uint64_t value, int from_bit, int digits) {
    for (int i = 0; i < digits; ++i)
      name += base::hex_digit(static_cast<unsigned>(value >> (from_bit - 4 * (i + 1))), base::HexCase::Lower);
  };
  append(high, 64, 8);
  name += '-';
  append(high, 32, 4);
  name += '-';
  append(high, 16, 4);
  name += '-';
  append(low, 64, 4);
  name += '-';
  append(low, 48, 12);
  return name;
}

std::expected<void, EngineError> apply_edit_operation(cos::CosDocument& document, const EditOperation& operation,
                                                      EditContext& context) {
  if (const auto* batch = operation.get_if<Op::Batch>()) {
    for (const EditOperation& member : batch->operations) {
      if (auto applied = apply_edit_operation(document, member, context); !applied) return applied;
    }
    return {};
  }
  const Family family = family_of(operation.index());
  auto applied = family(document, operation, context);
  // What was taken out stays readable in the loaded revision; a save elsewhere reads this mark.
  if (applied && edit_removes_content(operation)) document.mark_content_removed();
  return applied;
}

}  // namespace quirelet::engine
