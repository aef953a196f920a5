// image_save: one of a page's images (numbered as page_images lists them) written to a file, as
// stored for JPEG and as PNG otherwise; the document is not changed.
#include <filesystem>
#include <system_error>

#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/session/output_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"
#include "quirelet/edit/page_images.hpp"
#include "quirelet/engine/image_files.hpp"

namespace quirelet::automation {
namespace {

// A document that cannot be read and a listing that fails both count as 0 images, so
// handle_image_save then answers that the image is out of range.
std::size_t placed_image_count(const engine::DocumentSession& document, std::size_t page) {
  if (!document.document) return 0;
  const auto placements = edit::list_page_images(*document.document, page);
  return placements ? placements->size() : 0;
}

ToolResult handle_image_save(ToolSession& session, const Json& args) {
  const auto page = resolve_page(session.engine.sessions, args);
  if (!page) return std::unexpected(page.error());
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const std::size_t count = placed_image_count(**document, *page);
  const auto image = require_int_arg(args, "image");
  if (!image) return std::unexpected(image.error());
  // With 4 images, 4 passes and becomes index 3, while 5 is refused. The lower bound matters as
  // much: 0 would otherwise turn into index -1 and wrap to the largest unsigned value.
  if (*image < 1 || static_cast<std::uint64_t>(*image) > count) {
    return std::unexpected(ToolError::invalid_argument("image " + std::to_string(*image) + " is out of range: page " +
                                                       std::to_string(*page + 1) + " has " + std::to_string(count) +
                                                       " images"));
  }
  // The export comes before the path is completed because a missing extension is filled in from
  // its result.
  auto exported = engine::export_page_image(**document, *page, static_cast<std::uint64_t>(*image - 1));
  if (!exported) return std::unexpected(ToolError::from_string(std::move(exported.error())));
  const auto path_text = require_str_arg(args, "path");
  if (!path_text) return std::unexpected(path_text.error());
  auto path = resolve_tool_path(session, *path_text, true);
  if (!path) return std::unexpected(path.error());
  std::error_code error;
  // The error_code overload does not throw, and a path that does not exist yet simply tests false.
  // Testing before an extension is added means that naming an existing folder "out" fails instead
  // of writing a file such as out.png beside it.
  if (std::filesystem::is_directory(*path, error)) {
    return std::unexpected(ToolError::failure(convert_path_to_text(*path) + ": is a folder, not a file"));
  }
  // Only a name without an extension is completed: shot becomes shot.png for a PNG export, while
  // shot.dat stays as given whatever the format.
  if (!path->has_extension())
    path->replace_filename(path->filename().string() + "." + std::string(exported->extension));
  if (auto written = atomic_write(*path, exported->data); !written) return std::unexpected(written.error());
  // The path reported is the final one, with any extension added above.
  return ToolOutputs{Json{{"bytes", exported->data.size()},
                          {"format", std::string(exported->extension)},
                          {"path", convert_path_to_text(*path)}}};
}

const HandlerRow kImageSaveRows[] = {
    {"image_save", handle_image_save},
};

}  // namespace

std::span<const HandlerRow> image_save_handler_rows() {
  return kImageSaveRows;
}

}  // namespace quirelet::automation
