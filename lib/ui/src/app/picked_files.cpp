#include "app/picked_files.hpp"

#include <filesystem>

#include "app/document_files.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

std::expected<std::vector<PickedFile>, std::string> read_picked_files(const std::vector<std::string>& paths) {
  std::vector<PickedFile> files;
  files.reserve(paths.size());
  for (const std::string& path : paths) {
    const std::filesystem::path as_given(path);
    std::string name = as_given.has_filename() ? as_given.filename().string() : path;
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
