#include "app/picked_files.hpp"

#include <filesystem>

#include "app/document_files.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

std::string picked_file_name(const std::string& path) {
  std::filesystem::path last = std::filesystem::path(path).relative_path();
  // A "." at the end names the folder before it, as a trailing slash does.
  while (!last.empty() && (!last.has_filename() || last.filename() == ".")) last = last.parent_path();
  if (last.empty() || last.filename() == "..") return {};
  return base::utf8_lossy(base::byte_view(last.filename().native()));
}

std::expected<std::vector<PickedFile>, std::string> read_picked_files(const std::vector<std::string>& paths) {
  std::vector<PickedFile> files;
  files.reserve(paths.size());
  for (const std::string& path : paths) {
    std::string name = picked_file_name(path);
    auto bytes = read_whole_file(path);
    if (!bytes) {
      return std::unexpected(
          ui::fill_placeholders(ui::tr("Couldn't read {name}: {e}"), {{"name", name}, {"e", bytes.error()}}));
    }
    files.push_back({std::move(name), std::move(*bytes)});
  }
  return files;
}

std::vector<platform::FileFilter> pdf_images_and_text_filters() {
  return {{std::string(ui::tr("PDF, images and text")),
           {"pdf", "png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp", "jp2", "j2k", "jpx", "txt", "text"}},
          {"PDF", {"pdf"}}};
}

}  // namespace quirelet::gui
