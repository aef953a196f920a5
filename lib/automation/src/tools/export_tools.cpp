// Exports that leave the document unchanged: doc_export_office (DOCX, HTML or RTF of the page
// content), doc_export_text (reading-order page text), doc_export_images (pages drawn as PNG,
// JPEG or TIFF files) and doc_export_all_images (the image objects the pages use, as files).
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/session/output_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/engine/document_export.hpp"
#include "quirelet/engine/image_files.hpp"
#include "quirelet/engine/page_export.hpp"
#include "quirelet/render/render_document.hpp"

namespace quirelet::automation {
namespace {

constexpr double kDefaultDpi = 150.0;
constexpr std::int64_t kDefaultQuality = 85;
// The running number of an exported image is written with at least this many digits.
constexpr std::size_t kImageNumberDigits = 4;

// The text after the last dot of the path's last component, unless that dot starts it.
std::string extension_of(const std::filesystem::path& path) {
  const std::string name = convert_path_to_text(path.filename());
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

// The display name without every trailing ".pdf", then every trailing ".PDF".
std::string export_base_name(std::string_view name) {
  while (name.ends_with(".pdf")) name.remove_suffix(4);
  while (name.ends_with(".PDF")) name.remove_suffix(4);
  return std::string(name);
}

// A render document opened afresh over what the document's pages currently draw, with the pages it has.
engine::PageExportSource open_export_source(const engine::DocumentSession& document) {
  return {render::RenderDocument::open(document.render_source, document.render_options), page_count(document)};
}

std::expected<std::filesystem::path, ToolError> output_folder(ToolSession& session, const Json& args) {
  const auto text = require_str_arg(args, "folder");
  if (!text) return std::unexpected(text.error());
  return prepare_output_folder(session, *text);
}

ToolResult handle_doc_export_office(ToolSession& session, const Json& args) {
  const auto path_text = require_str_arg(args, "path");
  if (!path_text) return std::unexpected(path_text.error());
  const auto path = resolve_tool_path(session, *path_text, true);
  if (!path) return std::unexpected(path.error());
  const std::string extension = extension_of(*path);
  const auto format = engine::ExportFormat::from_extension(extension);
  if (!format)
    return std::unexpected(ToolError::invalid_argument("unsupported extension " + extension + " (docx, html or rtf)"));
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const std::vector<std::uint8_t> bytes = engine::export_document(**document, *format);
  if (auto written = atomic_write(*path, bytes); !written) return std::unexpected(written.error());
  return ToolOutputs{Json{{"bytes", bytes.size()},
                          {"format", std::string(engine::export_format_name(*format))},
                          {"path", convert_path_to_text(*path)}}};
}

ToolResult handle_doc_export_text(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const auto pages = resolve_listed_or_all_pages(session.engine.sessions, args);
  if (!pages) return std::unexpected(pages.error());
  const auto path_text = require_str_arg(args, "path");
  if (!path_text) return std::unexpected(path_text.error());
  const auto path = resolve_tool_path(session, *path_text, true);
  if (!path) return std::unexpected(path.error());

  engine::PageExportSource source = open_export_source(**document);
  const std::vector<std::uint64_t> indices(pages->begin(), pages->end());
  const auto text = engine::export_pages_text(source, indices);
  if (!text) return std::unexpected(ToolError::failure(text.error()));
  if (auto written = atomic_write(*path, base::byte_view(*text)); !written) return std::unexpected(written.error());
  return ToolOutputs{Json{{"bytes", text->size()}, {"pages", pages->size()}, {"path", convert_path_to_text(*path)}}};
}

ToolResult handle_doc_export_images(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const auto pages = resolve_listed_or_all_pages(session.engine.sessions, args);
  if (!pages) return std::unexpected(pages.error());
  const auto folder = output_folder(session, args);
  if (!folder) return std::unexpected(folder.error());
  const auto dpi_arg = get_number_arg(args, "dpi");
  if (!dpi_arg) return std::unexpected(dpi_arg.error());
  const double dpi = dpi_arg->value_or(kDefaultDpi);
  const auto quality_arg = get_int_arg(args, "quality");
  if (!quality_arg) return std::unexpected(quality_arg.error());
  const auto quality =
      static_cast<std::uint8_t>(std::clamp<std::int64_t>(quality_arg->value_or(kDefaultQuality), 1, 100));
  const auto format_arg = get_str_arg(args, "format");
  if (!format_arg) return std::unexpected(format_arg.error());
  const std::string_view format = format_arg->value_or("png");
  engine::PageImageFormat kind = engine::PageImageFormat::Png;
  std::string_view suffix = "png";
  if (format == "jpg" || format == "jpeg") {
    kind = engine::PageImageFormat::Jpeg;
    suffix = "jpg";
  } else if (format == "tif" || format == "tiff") {
    kind = engine::PageImageFormat::Tiff;
    suffix = "tif";
  } else if (format != "png") {
    return std::unexpected(ToolError::invalid_argument("unknown format " + std::string(format) + " (png, jpeg, tiff)"));
  }

  const std::string base = export_base_name((*document)->display_name);
  engine::PageExportSource source = open_export_source(**document);
  Json files = Json::array();
  for (const std::size_t index : *pages) {
    const auto bytes = engine::export_page_as_image(source, index, dpi, kind, quality);
    if (!bytes) return std::unexpected(ToolError::failure(bytes.error()));
    const std::filesystem::path target =
        join_sanitized_file_name(*folder, base + "_page_" + std::to_string(index + 1) + "." + std::string(suffix));
    if (auto written = atomic_write(target, *bytes); !written) return std::unexpected(written.error());
    files.push_back(convert_path_to_text(target));
  }
  return ToolOutputs{Json{{"count", files.size()}, {"files", std::move(files)}}};
}

std::string image_number(std::size_t k) {
  std::string digits = std::to_string(k);
  if (digits.size() < kImageNumberDigits) digits.insert(0, kImageNumberDigits - digits.size(), '0');
  return digits;
}

ToolResult handle_doc_export_all_images(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const auto pages = resolve_listed_or_all_pages(session.engine.sessions, args);
  if (!pages) return std::unexpected(pages.error());
  const auto folder = output_folder(session, args);
  if (!folder) return std::unexpected(folder.error());
  const auto min_size_arg = get_int_arg(args, "min_size");
  if (!min_size_arg) return std::unexpected(min_size_arg.error());
  const auto min_size = static_cast<std::uint32_t>(std::clamp<std::int64_t>(min_size_arg->value_or(0), 0, UINT32_MAX));

  const std::vector<std::uint64_t> indices(pages->begin(), pages->end());
  const auto gathered = engine::export_document_images(**document, indices, min_size);
  if (!gathered) return std::unexpected(ToolError::failure(gathered.error()));
  const std::string base = export_base_name((*document)->display_name);
  Json files = Json::array();
  std::size_t k = 0;
  for (const create::PageImage& image : gathered->images) {
    const std::string page_number = std::to_string(image.page_index + 1);
    const std::filesystem::path target = join_sanitized_file_name(
        *folder, base + "_Page_" + page_number + "_Image_" + image_number(++k) + "." + std::string(image.extension));
    if (auto written = atomic_write(target, image.data); !written) return std::unexpected(written.error());
    files.push_back(Json{{"height", image.height},
                         {"page", image.page_index + 1},
                         {"path", convert_path_to_text(target)},
                         {"width", image.width}});
  }
  Json skipped = Json::array();
  for (const create::SkippedPageImage& image : gathered->skipped) {
    skipped.push_back(Json{{"object", image.object.number}, {"page", image.page_index + 1}, {"reason", image.reason}});
  }
  return ToolOutputs{Json{{"count", files.size()}, {"files", std::move(files)}, {"skipped", std::move(skipped)}}};
}

const HandlerRow kExportRows[] = {
    {"doc_export_office", handle_doc_export_office},
    {"doc_export_text", handle_doc_export_text},
    {"doc_export_images", handle_doc_export_images},
    {"doc_export_all_images", handle_doc_export_all_images},
};

}  // namespace

std::span<const HandlerRow> export_handler_rows() {
  return kExportRows;
}

}  // namespace quirelet::automation
