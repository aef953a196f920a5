#include "app/picked_files.hpp"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "app/document_files.hpp"
#include "app/workspace.hpp"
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

namespace {

// What the engine turns into a PDF of its own.
std::vector<std::string> images_and_text_extensions() {
  return {"png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp", "jp2", "j2k", "jpx", "txt", "text"};
}

}  // namespace

std::vector<platform::FileFilter> pdf_images_and_text_filters() {
  std::vector<std::string> extensions{"pdf"};
  std::ranges::copy(images_and_text_extensions(), std::back_inserter(extensions));
  return {{std::string(ui::tr("PDF, images and text")), std::move(extensions)}, {"PDF", {"pdf"}}};
}

void Workspace::pick_open_paths(PickPurpose purpose, platform::FileDialogSpec spec, bool several) {
  // Pages go into, or replace pages of, the document shown now, as it is now; the other files
  // make documents of their own, whatever happens to the tabs meanwhile.
  const bool bound = purpose == PickPurpose::InsertPages || purpose == PickPurpose::ReplacePages;
  (void)request_file_dialog(
      several ? platform::FileDialogKind::OpenFiles : platform::FileDialogKind::OpenFile, std::move(spec),
      bound ? DocumentBinding::of_active_tab(*this) : DocumentBinding{},
      [purpose](App& app, std::vector<std::string> paths) { open_picked_paths(purpose, app, std::move(paths)); });
}

void Workspace::pick_files_to_open(PickPurpose purpose) {
  platform::FileDialogSpec spec;
  // Replacing pages and recognising text take PDFs only.
  if (purpose == PickPurpose::ReplacePages || purpose == PickPurpose::RecognizeText) {
    spec.filters = {{"PDF", {"pdf"}}};
  } else {
    spec.filters = pdf_images_and_text_filters();
  }
  pick_open_paths(purpose, std::move(spec), true);
}

// The home screen stays while the dialog is up and after a cancel: with no tab it is the only
// screen with anything to offer, so leaving it first would show an empty window.
void Workspace::pick_files_to_convert() {
  platform::FileDialogSpec spec;
  spec.filters = {{"PDF", {"pdf"}},
                  {std::string(ui::tr("Images and text (converted to PDF)")), images_and_text_extensions()}};
  pick_open_paths(PickPurpose::Open, std::move(spec), false);
}

}  // namespace quirelet::gui
