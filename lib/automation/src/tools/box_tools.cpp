// page_set_box: one page box set by margins, by a rectangle on the displayed page, or reset.
#include <cmath>

#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_decoders.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/records/listing_records.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/organize/boxes.hpp"

namespace quirelet::automation {
namespace {

// The lower and upper of two coordinates; when one is not a number the other serves as both.
std::pair<double, double> ordered(float a, float b) {
  // std::min and std::max compare with <, which is false for NaN, so their result would depend on
  // argument order; the two tests come first for that reason. When both are NaN, the pair is NaN
  // twice.
  if (std::isnan(a)) return {b, b};
  if (std::isnan(b)) return {a, a};
  return {std::min(a, b), std::max(a, b)};
}

// Arguments are read and checked in full before the edit is applied, so a refused call leaves the
// document untouched. The summary of the edit is then extended with page sizes.
std::expected<Json, ToolError> set_box(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  auto listed = resolve_listed_or_all_pages(session.engine.sessions, args);
  if (!listed) return std::unexpected(listed.error());
  std::vector<std::size_t> indices = std::move(*listed);

  organize::PageBoxKind kind = organize::PageBoxKind::CropBox;
  if (const Json* box = find_arg(args, "box")) {
    if (!box->is_string()) return std::unexpected(ToolError::invalid_argument("box must be a string"));
    const std::string& word = box->get_ref<const std::string&>();
    const auto parsed = organize::parse_page_box_name(word);
    if (!parsed) return std::unexpected(ToolError::invalid_argument("unknown box " + word));
    kind = *parsed;
  }
  const auto margins = get_four_numbers_arg(args, "margins");
  if (!margins) return std::unexpected(margins.error());
  const auto rect = get_four_numbers_arg(args, "rect");
  if (!rect) return std::unexpected(rect.error());
  // Giving neither is allowed: change keeps its starting value Remove, which resets the box.
  if (*margins && *rect) return std::unexpected(ToolError::invalid_argument("pass margins or rect, not both"));

  organize::BoxChange change = organize::BoxChange::Remove{};
  if (*margins) {
    const Rect& m = **margins;
    change = organize::BoxChange::Margins{m[0], m[1], m[2], m[3]};
  } else if (*rect) {
    // The rectangle is mapped through the geometry of one page, so it has no meaning for a list of
    // pages that may differ in size or rotation.
    if (indices.size() != 1) {
      return std::unexpected(ToolError::invalid_argument("rect applies to a single page; use margins for several"));
    }
    const render::PageGeometry geometry = render::page_geometry((*document)->inspection.pages[indices.front()]);
    const Rect& r = **rect;
    // Only two opposite corners are mapped. Either one can end up lower on an axis, so each axis
    // is sorted afterwards: (10, 700) and (200, 500) become x 10 to 200 and y 500 to 700.
    const auto a = geometry.to_pdf_point32({static_cast<float>(r[0]), static_cast<float>(r[1])});
    const auto b = geometry.to_pdf_point32({static_cast<float>(r[2]), static_cast<float>(r[3])});
    const auto [x0, x1] = ordered(a[0], b[0]);
    const auto [y0, y1] = ordered(a[1], b[1]);
    change = organize::BoxChange::Rectangle{x0, y0, x1, y1};
  }
  engine::EditOperation::SetPageBoxes operation;
  operation.geometry = change;
  operation.pages = {indices.begin(), indices.end()};
  operation.box_kind = static_cast<std::uint8_t>(kind);
  auto summary = apply_document_edit(session, args, std::move(operation));
  if (!summary) return summary;
  // The document is resolved again after the edit, so page_sizes comes from the edited state and
  // not from the handle taken at the start.
  const auto after = resolve_document(session.engine.sessions, args);
  if (!after) return std::unexpected(after.error());
  (*summary)["page_sizes"] = collect_page_display_sizes(**after);
  return summary;
}

}  // namespace

ToolResult handle_page_set_box(ToolSession& session, const Json& args) {
  return json_output(set_box(session, args));
}

std::span<const HandlerRow> box_handler_rows() {
  // The table is static because the returned span only points at it and must stay valid after the
  // call.
  static constexpr HandlerRow kRows[] = {
      {"page_set_box", handle_page_set_box},
  };
  return kRows;
}

}  // namespace quirelet::automation
