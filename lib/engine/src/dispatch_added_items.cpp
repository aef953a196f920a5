// Text boxes and pictures added as page content: the engine stores a chosen picture file in the
// document, places a picture on the page when no box was drawn, and turns an item's identity (its
// page and stream) into its position among that page's items for the edit library.
#include <algorithm>

#include "dispatch_families.hpp"
#include "quirelet/base/overloaded.hpp"
#include "quirelet/create/image_pages.hpp"
#include "quirelet/edit/added_items.hpp"
#include "quirelet/pagetree/page_geometry.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::engine::dispatch {
namespace {

using Op = EditOperation;

// Refusals worded here and failures described by the edit library both leave as EngineError::Edit,
// so the caller handles them alike. A picture file that can't be used is the exception; embed
// reports that one.
EngineError edit_error(std::string text) {
  return EngineError::Edit{edit::EditError::message(std::move(text))};
}

// An operation reports only success or failure, so the value of a successful call is dropped,
// whatever its type. An error is passed on as its described text, not as the library's own error
// object.
template <class T>
Result edited(const std::expected<T, edit::EditError>& result) {
  if (!result) return std::unexpected(edit_error(result.error().describe()));
  return {};
}

// The position counts only the items of one page, in the order read_added_items gives them.
// Deleting an earlier item shifts the later ones, so it is looked up afresh for each operation and
// not kept.
struct Located {
  edit::AddedItem item;
  std::uint64_t position = 0;
};

// With items read as page 0 stream 12, page 1 stream 7 and page 1 stream 9, a reference to page 1
// stream 9 skips the first, counts the second as 0 and returns position 1.
std::optional<Located> locate(const cos::CosDocument& document, const AddedItemRef& ref) {
  std::uint64_t position = 0;
  for (edit::AddedItem& item : edit::read_added_items(document)) {
    if (item.page_index != ref.page) continue;
    // Only the object number is compared, not the generation. The item can be moved out because
    // the loop ends here and nothing reads it again.
    if (item.stream_id.number == ref.stream) return Located{std::move(item), position};
    ++position;
  }
  return std::nullopt;
}

// The page index counts from zero and the message from one, so a miss on index 0 reads "page 1 has
// no such added item".
std::expected<Located, EngineError> located(const cos::CosDocument& document, const AddedItemRef& ref) {
  auto found = locate(document, ref);
  if (!found) return std::unexpected(edit_error("page " + std::to_string(ref.page + 1) + " has no such added item"));
  return std::move(*found);
}

// Stores the picture without placing it on a page; the caller still has to put the returned id
// into an item.
std::expected<create::PlacedImage, EngineError> embed(cos::CosDocument& document, const std::string& name,
                                                      const base::SharedBytes& bytes) {
  auto image = create::add_image_file_xobject(document, name, bytes.span());
  if (!image) return std::unexpected(EngineError::CouldNotUse{image.error().describe()});
  return *image;
}

// At most 80 % of the page either way, never enlarged, centred.
std::expected<content::Rect, EngineError> fit_on_page(const cos::CosDocument& document, std::uint64_t page,
                                                      const create::PlacedImage& image) {
  const auto pages = pagetree::flatten_page_tree(document);
  if (page >= pages.size()) return std::unexpected(edit_error(edit::EditError::page_out_of_range(page).describe()));
  const auto size = pagetree::page_display_size(document, pages[page].dict);
  // A width or height below 1 counts as 1, which keeps the divisions below from dividing by zero.
  const double width = std::max(image.width, 1.0), height = std::max(image.height, 1.0);
  // One factor serves both directions, so the proportions hold. A 1200 x 400 picture on a 600 x
  // 800 page gives min(0.4, 1.6, 1.0) = 0.4, hence 480 x 160 in the box (60, 320, 540, 480). A 100
  // x 100 picture is capped at 1.0 and keeps its size.
  const double s = std::min({0.8 * size.width / width, 0.8 * size.height / height, 1.0});
  return content::Rect{(size.width - s * width) / 2, (size.height - s * height) / 2, (size.width + s * width) / 2,
                       (size.height + s * height) / 2};
}

Result add_image(cos::CosDocument& document, const Op::AddImage& op) {
  // The page is checked before the picture is stored, or a refusal would leave an unused picture
  // in the document. Only a placement without a drawn box needs it here, since fit_on_page would
  // otherwise find the bad page after embedding.
  if (const auto* fit = std::get_if<FitOnPage>(&op.placement);
      fit != nullptr && op.page >= pagetree::flatten_page_tree(document).size()) {
    return std::unexpected(edit_error(edit::EditError::page_out_of_range(op.page).describe()));
  }
  const auto image = embed(document, op.file_name, op.bytes);
  if (!image) return std::unexpected(image.error());
  edit::AddedItemKind::Image item;
  item.image = image->id;
  if (const auto* rect = std::get_if<PdfRect>(&op.placement)) {
    item.rect = {rect->x0, rect->y0, rect->x1, rect->y1};
  } else {
    auto placed = fit_on_page(document, op.page, *image);
    if (!placed) return std::unexpected(placed.error());
    item.rect = *placed;
  }
  return edited(edit::add_added_item(document, op.page, item));
}

Result replace_image(cos::CosDocument& document, const Op::ReplaceAddedImage& op) {
  const auto found = locate(document, op.item);
  // This points into found, which has to stay alive until the item is copied below. A missing item
  // and an item of another kind both give null and so share one message.
  const auto* old = found ? std::get_if<edit::AddedItemKind::Image>(&found->item.kind) : nullptr;
  if (old == nullptr) return std::unexpected(edit_error("that item is not an image"));
  const auto image = embed(document, op.file_name, op.bytes);
  if (!image) return std::unexpected(image.error());
  // Starting from a copy keeps the old box and changes only the picture, so the new one takes over
  // the place of the old whatever its proportions.
  edit::AddedItemKind::Image item = *old;
  item.image = image->id;
  return edited(edit::edit_added_item(document, op.item.page, found->position, item));
}

}  // namespace

Result added_items(cos::CosDocument& document, const EditOperation& operation, EditContext&) {
  // The typed lambdas are exact matches and win over the generic one at the end, which therefore
  // receives just the operations that have no branch of their own.
  return std::visit(
      base::Overloaded{
          [&](const Op::AddTextBox& op) -> Result {
            return edited(edit::add_added_item(document, op.page, op.text_box));
          },
          [&](const Op::AddImage& op) { return add_image(document, op); },
          [&](const Op::EditAddedItem& op) -> Result {
            // The lookup comes first because the library wants a position, while the operation
            // names a stream; if it fails, the document has not been touched.
            const auto found = located(document, op.item);
            if (!found) return std::unexpected(found.error());
            return edited(edit::edit_added_item(document, op.item.page, found->position, op.description));
          },
          [&](const Op::DeleteAddedItem& op) -> Result {
            const auto found = located(document, op.item);
            if (!found) return std::unexpected(found.error());
            return edited(edit::delete_added_item(document, op.item.page, found->position));
          },
          [&](const Op::ReplaceAddedImage& op) { return replace_image(document, op); },
          [](const auto&) -> Result { return std::unexpected(edit_error("not an added-item operation")); },
      },
      operation.kind);
}

}  // namespace quirelet::engine::dispatch
