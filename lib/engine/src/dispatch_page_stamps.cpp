// Headers and footers, watermarks and backgrounds: the engine hands each operation to the edit
// library with the chosen pages, places a chosen picture in the document first, and passes
// today's date to the header and footer tokens.
#include <algorithm>

#include "dispatch_families.hpp"
#include "quirelet/base/overloaded.hpp"
#include "quirelet/edit/page_stamps.hpp"
#include "quirelet/edit/stamp_marks.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "source_documents.hpp"

namespace quirelet::engine::dispatch {
namespace {

using Op = EditOperation;

// Keeps only the failure of an edit library call. The value, such as the number of stamps removed,
// is dropped, so a caller that needs it must read it first, as the removal below does.
template <class T>
Result edited(const std::expected<T, edit::EditError>& result) {
  if (!result) return std::unexpected(EngineError::Edit{result.error()});
  return {};
}

// The comment and edit libraries each have their own colour type. The channels are copied one for
// one, without scaling or clamping.
edit::Rgb rgb(const annot::RgbColor& color) {
  return {color.r, color.g, color.b};
}

// Copies the engine's page list into the vector type the edit library takes, keeping order and
// repeats.
std::vector<std::uint64_t> pages_of(const PageList& pages) {
  return {pages.begin(), pages.end()};
}

// Translates the engine's options field by field, since the two structures name the six text slots
// the other way round (left_header becomes header_left). An option added to the engine's structure
// has no effect until it is copied here too.
edit::HeaderFooterOptions header_footer(const HeaderFooterOptions& o) {
  edit::HeaderFooterOptions out;
  out.header_left = o.left_header;
  out.header_center = o.center_header;
  out.header_right = o.right_header;
  out.footer_left = o.left_footer;
  out.footer_center = o.center_footer;
  out.footer_right = o.right_footer;
  out.font_size = o.font_size;
  out.color = rgb(o.color);
  out.margin_top = o.margin_top;
  out.margin_bottom = o.margin_bottom;
  out.margin_left = o.margin_left;
  out.margin_right = o.margin_right;
  // The engine counts in 64 bits and the edit library in 32. Clamping first keeps a huge start
  // number at the top of the range: 4294967296 becomes 4294967295, where a bare cast would wrap it
  // to 0.
  out.start_number = static_cast<std::uint32_t>(std::min<std::uint64_t>(o.first_number, 0xFFFFFFFFu));
  out.underline = o.underline;
  return out;
}

Result watermark(cos::CosDocument& document, const Op::SetWatermark& op) {
  edit::WatermarkOptions options;
  options.text = op.options.text;
  options.scale = op.options.scale;
  options.font_size = op.options.font_size;
  options.color = rgb(op.options.color);
  options.opacity = op.options.opacity;
  options.rotation = op.options.rotation;
  options.offset_x = op.options.offset_x;
  options.offset_y = op.options.offset_y;
  options.behind = op.options.behind;
  // The picture has to be in the document before the stamp is applied, because the options carry
  // the placed result. If placing fails, no page has been stamped yet. Without a picture the field
  // keeps its default.
  if (op.picture) {
    auto placed = place_stamp_source(document, *op.picture);
    if (!placed) return std::unexpected(placed.error());
    options.picture = *placed;
  }
  return edited(edit::apply_watermark(document, pages_of(op.pages), options, op.update));
}

// Follows the same steps as the watermark: copy the options, place the picture if there is one,
// then stamp the chosen pages.
Result background(cos::CosDocument& document, const Op::SetBackground& op) {
  edit::BackgroundOptions options;
  options.color = rgb(op.options.color);
  options.opacity = op.options.opacity;
  options.scale = op.options.scale;
  if (op.picture) {
    auto placed = place_stamp_source(document, *op.picture);
    if (!placed) return std::unexpected(placed.error());
    options.picture = *placed;
  }
  return edited(edit::apply_background(document, pages_of(op.pages), options, op.update));
}

// Removal takes no page choice, so it builds the list of all page indexes from the flattened page
// tree. A document of three pages gives 0, 1, 2.
Result remove_stamps(cos::CosDocument& document, StampKind kind) {
  std::vector<std::uint64_t> every_page(pagetree::flatten_page_tree(document).size());
  for (std::size_t i = 0; i < every_page.size(); ++i) every_page[i] = i;
  // The cast carries the stamp kind over by number, so the engine's and the edit library's
  // enumerations must keep the same order.
  const auto removed = edit::remove_page_stamps(document, every_page, static_cast<edit::StampKind>(kind));
  if (!removed) return edited(removed);
  // Removing nothing counts as a failure, so an edit that found no stamps is not reported as a
  // successful change.
  if (*removed == 0) return std::unexpected(EngineError::Edit{edit::EditError::message("there is nothing to remove")});
  return {};
}

}  // namespace

Result page_stamps(cos::CosDocument& document, const EditOperation& operation, EditContext& context) {
  return std::visit(
      base::Overloaded{
          [&](const Op::SetHeaderFooter& op) -> Result {
            const edit::StampDate today{context.today.year, context.today.month, context.today.day};
            return edited(
                edit::apply_header_footer(document, pages_of(op.pages), header_footer(op.options), op.update, today));
          },
          [&](const Op::SetWatermark& op) { return watermark(document, op); },
          [&](const Op::SetBackground& op) { return background(document, op); },
          [&](const Op::RemovePageStamps& op) { return remove_stamps(document, op.kind); },
          [](const auto&) -> Result {
            // The written return type on this handler is needed: a bare std::unexpected is a
            // different type from Result, and std::visit requires all handlers to return the same
            // one.
            return std::unexpected(EngineError::Edit{edit::EditError::message("not a page stamp operation")});
          },
      },
      operation.kind);
}

}  // namespace quirelet::engine::dispatch
