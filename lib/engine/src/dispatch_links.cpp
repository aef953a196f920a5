// Link operations, carried out by the comments library on the session's working document.
#include "dispatch_families.hpp"
#include "quirelet/annot/links.hpp"
#include "quirelet/annot/web_links.hpp"
#include "quirelet/base/overloaded.hpp"

namespace quirelet::engine::dispatch {
namespace {

using Op = EditOperation;

// Keeps the library's error object intact, so that links and comments fail with the same kind of
// engine error.
Result annot_failure(const annot::AnnotError& error) {
  return std::unexpected(EngineError::Annot{error});
}

annot::LinkRect corners(const PdfRect& rect) {
  return {rect.x0, rect.y0, rect.x1, rect.y1};
}

// A missing rectangle stays missing instead of turning into an empty one at the origin, so the
// library can tell the two apart. The inner call picks the overload for a plain rectangle and does
// not call itself.
std::optional<annot::LinkRect> corners(const std::optional<PdfRect>& rect) {
  if (!rect) return std::nullopt;
  return corners(*rect);
}

// A count of zero is the operation's own failure: an edit that changes nothing is no step.
Result counted(const std::expected<std::uint64_t, annot::AnnotError>& count, std::string_view none) {
  // The error is tested before the count is read. A count of 3 is plain success and the number is
  // dropped; a count of 0 becomes an EngineError::Edit with the caller's words, while a library
  // failure stays an EngineError::Annot.
  if (!count) return annot_failure(count.error());
  if (*count == 0) return std::unexpected(EngineError::Edit{edit::EditError::message(std::string(none))});
  return {};
}

}  // namespace

Result links(cos::CosDocument& document, const EditOperation& operation, EditContext&) {
  return std::visit(
      base::Overloaded{
          [&](const Op::AddLink& op) -> Result {
            const auto added = annot::add_link(document, op.page, corners(op.rect), op.target, op.style);
            if (!added) return annot_failure(added.error());
            return {};
          },
          [&](const Op::SetLinkProperties& op) -> Result {
            // The page and index name the existing link; rectangle, target and style are passed on
            // together in one call.
            const auto set =
                annot::set_link_properties(document, op.page, op.index, corners(op.rect), op.target, op.style);
            if (!set) return annot_failure(set.error());
            return {};
          },
          [&](const Op::DeleteLink& op) -> Result {
            const auto deleted = annot::delete_link(document, op.page, op.index);
            if (!deleted) return annot_failure(deleted.error());
            return {};
          },
          [&](const Op::RemoveAllLinks& op) {
            // The text is the message for a count of zero, here when the given pages hold no link.
            return counted(annot::remove_all_links(document, op.pages), "there are no links to remove");
          },
          [&](const Op::CreateLinksFromText& op) {
            // The placements come with the operation, so no page text is searched at this point.
            return counted(annot::create_links_from_web_addresses(document, op.placements, op.style),
                           "no web addresses were found");
          },
          [](const auto&) -> Result {
            return std::unexpected(EngineError::Annot{annot::AnnotError::message("that is not a link operation")});
          },
      },
      operation.kind);
}

}  // namespace quirelet::engine::dispatch
