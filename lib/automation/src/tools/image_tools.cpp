// page_images, image_edit and image_save: the pictures a page draws, numbered from 1 in drawing
// order, the edits of one of them through the engine's image operation, and one of them written
// to a file (as stored for JPEG, as PNG otherwise) without changing the document.
#include <filesystem>
#include <string>
#include <system_error>

#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_decoders.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/records/listing_records.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/automation/session/input_files.hpp"
#include "quirelet/automation/session/output_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"
#include "quirelet/edit/page_images.hpp"
#include "quirelet/engine/image_files.hpp"

namespace quirelet::automation {
namespace {

using engine::EditOperation;
using engine::ImageAction;

// A page whose document cannot be read or analysed has no pictures; that is no error here.
std::vector<edit::ImagePlacement> page_placements(const engine::DocumentSession& document, std::size_t page) {
  if (!document.document) return {};
  auto placements = edit::list_page_images(*document.document, page);
  return placements ? std::move(*placements) : std::vector<edit::ImagePlacement>{};
}

// An image choice that has passed resolve_image. Both numbers are 0-based here, and document
// points at a session owned elsewhere, so it is for use before an edit is applied, as both
// handlers do.
struct ChosenImage {
  std::size_t page = 0;
  std::uint64_t image = 0;  // 0-based
  const engine::DocumentSession* document = nullptr;
};

// `page` and `image` of the arguments, the image counted from 1 among the page's pictures.
ArgResult<ChosenImage> resolve_image(ToolSession& session, const Json& args) {
  const auto page = resolve_page(session.engine.sessions, args);
  if (!page) return std::unexpected(page.error());
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  // The bound comes from a fresh listing, so the number refers to the page as it is now; after an
  // edit that deletes a picture, a number noted earlier may mean another one.
  const std::size_t count = page_placements(**document, *page).size();
  const auto image = require_int_arg(args, "image");
  if (!image) return std::unexpected(image.error());
  // With 3 images, 1 to 3 pass and become 0 to 2. Values below 1 are caught first, so the cast to
  // unsigned only sees positive numbers.
  if (*image < 1 || static_cast<std::uint64_t>(*image) > count) {
    return std::unexpected(ToolError::invalid_argument("image " + std::to_string(*image) + " is out of range: page " +
                                                       std::to_string(*page + 1) + " has " + std::to_string(count) +
                                                       " images"));
  }
  // From here on the image is 0-based, the form that both ImageOperation and export_page_image are
  // given.
  return ChosenImage{*page, static_cast<std::uint64_t>(*image - 1), *document};
}

// Turns the action word and its own arguments into an ImageAction without changing the document.
// Arguments that belong to another action are not looked at, so a rect sent with rotate has no
// effect.
ArgResult<ImageAction> read_image_action(ToolSession& session, const Json& args, const ChosenImage& chosen) {
  const auto action = require_str_arg(args, "action");
  if (!action) return std::unexpected(action.error());
  if (*action == "move") {
    const auto rect = get_four_numbers_arg(args, "rect");
    // One message serves both a missing rect and a malformed one; the reader's own error is
    // dropped.
    if (!rect || !*rect) return std::unexpected(ToolError::invalid_argument("move needs rect: 4 numbers"));
    // The index into inspection.pages is not checked here. It relies on chosen coming from
    // resolve_image, where resolve_page has accepted the page.
    const render::PageGeometry geometry = render::page_geometry(chosen.document->inspection.pages[chosen.page]);
    const auto a = geometry.to_pdf_point32({static_cast<float>((**rect)[0]), static_cast<float>((**rect)[1])});
    const auto b = geometry.to_pdf_point32({static_cast<float>((**rect)[2]), static_cast<float>((**rect)[3])});
    // The corners are sorted after the conversion, since PDF space has y pointing up and a rotated
    // page can swap the sides; the caller may also name the corners in either order. Converted
    // corners (100, 700) and (250, 600) give 100, 600, 250, 700.
    return ImageAction{
        ImageAction::Move{{std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]), std::max(a[1], b[1])}}};
  }
  if (*action == "rotate") {
    const auto quarters = get_int_arg(args, "quarters");
    if (!quarters) return std::unexpected(quarters.error());
    // Without quarters the picture turns by one quarter.
    return ImageAction{ImageAction::Rotate{static_cast<std::int32_t>(quarters->value_or(1))}};
  }
  // The flag is true for a horizontal flip and false for a vertical one.
  if (*action == "flip_horizontal") return ImageAction{ImageAction::Flip{true}};
  if (*action == "flip_vertical") return ImageAction{ImageAction::Flip{false}};
  if (*action == "replace") {
    const auto text = require_str_arg(args, "path");
    if (!text) return std::unexpected(text.error());
    // The last argument is false for a file that is read, as here, and true where
    // handle_image_save resolves a file to write.
    const auto path = resolve_tool_path(session, *text, false);
    if (!path) return std::unexpected(path.error());
    // Read now, so the action carries the replacement's content and bare file name rather than a
    // path, and an unreadable file fails before any edit.
    auto bytes = read_whole_file(*path);
    if (!bytes) return std::unexpected(bytes.error());
    // The name goes on as text: bytes of the file name that are not UTF-8 are replaced.
    return ImageAction{ImageAction::Replace{convert_path_to_text(path->filename()), std::move(*bytes)}};
  }
  if (*action == "delete") return ImageAction{ImageAction::Delete{}};
  // The words are compared exactly, so "Rotate" with a capital ends up here too.
  return std::unexpected(ToolError::invalid_argument("unknown action " + std::string(*action)));
}

}  // namespace

ToolResult handle_page_images(ToolSession& session, const Json& args) {
  const auto page = resolve_page(session.engine.sessions, args);
  if (!page) return std::unexpected(page.error());
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  // An empty list is a normal reply with count 0, unlike in resolve_image, where it makes every
  // image number out of range.
  const std::vector<edit::ImagePlacement> placements = page_placements(**document, *page);
  // resolve_page has checked the page against the same page list.
  const render::PageGeometry geometry = render::page_geometry((*document)->inspection.pages[*page]);
  // The page goes back to the 1-based number that callers use.
  return ToolOutputs{Json{
      {"count", placements.size()}, {"images", describe_page_images(placements, 0, geometry)}, {"page", *page + 1}}};
}

// The choice and the action are both complete before the edit starts, so a bad image number, an
// unknown action or a failed file read ends the call with the document unchanged.
ToolResult handle_image_edit(ToolSession& session, const Json& args) {
  const auto chosen = resolve_image(session, args);
  if (!chosen) return std::unexpected(chosen.error());
  auto action = read_image_action(session, args, *chosen);
  if (!action) return std::unexpected(action.error());
  return json_output(apply_document_edit(
      session, args, EditOperation::ImageOperation{std::move(*action), chosen->page, chosen->image}));
}

// Shares the numbering and bounds of handle_image_edit through resolve_image, but hands the
// document to the exporter and not to apply_document_edit, so no undo step comes from here.
ToolResult handle_image_save(ToolSession& session, const Json& args) {
  const auto chosen = resolve_image(session, args);
  if (!chosen) return std::unexpected(chosen.error());
  auto exported = engine::export_page_image(*chosen->document, chosen->page, chosen->image);
  if (!exported) return std::unexpected(ToolError::from_string(std::move(exported.error())));
  const auto path_text = require_str_arg(args, "path");
  if (!path_text) return std::unexpected(path_text.error());
  auto path = resolve_tool_path(session, *path_text, true);
  if (!path) return std::unexpected(path.error());
  std::error_code error;
  // Has to come before the extension is added: afterwards the path would name a different entry,
  // and an existing folder given as the target would go unnoticed.
  if (std::filesystem::is_directory(*path, error)) {
    return std::unexpected(ToolError::failure(convert_path_to_text(*path) + ": is a folder, not a file"));
  }
  // Anything after a last dot counts as an extension, so scan.v2 is kept as it is, while scan gets
  // the one that belongs to the exported data.
  if (!path->has_extension())
    path->replace_filename(path->filename().string() + "." + std::string(exported->extension));
  if (auto written = atomic_write(*path, exported->data); !written) return std::unexpected(written.error());
  return ToolOutputs{Json{{"bytes", exported->data.size()},
                          {"format", std::string(exported->extension)},
                          {"path", convert_path_to_text(*path)}}};
}

std::span<const HandlerRow> image_handler_rows() {
  static constexpr HandlerRow kRows[] = {
      {"page_images", handle_page_images},
      {"image_edit", handle_image_edit},
  };
  return kRows;
}

std::span<const HandlerRow> image_save_handler_rows() {
  static constexpr HandlerRow kRows[] = {
      {"image_save", handle_image_save},
  };
  return kRows;
}

}  // namespace quirelet::automation
