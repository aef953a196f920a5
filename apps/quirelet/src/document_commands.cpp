// The commands that open, create and save files and move pages through the page clipboard, and
// files dropped on the window.
#include "app.hpp"
#include "document_options.hpp"

namespace quirelet::gui {

void App::pick_files_to_convert() {
  platform::FileDialogRequest request;
  request.filters = {{"PDF", {"pdf"}},
                     {"Images and text (converted to PDF)",
                      {"png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp", "jp2", "j2k", "jpx", "txt", "text"}}};
  request_file_dialog(platform::FileDialogKind::OpenFile, std::move(request), {},
                      [](App& app, std::vector<std::string> paths) {
                        for (const std::string& path : paths) (void)app.open_path(path);
                      });
}

// Files dropped anywhere the page organizer or the combine screen does not take them open in
// tabs of their own, each through the same path as the Open dialog.
void App::open_dropped_files(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) (void)open_path(path);
}

bool App::run_file_command(std::string_view id) {
  if (id == "file.open" || id == "create.file") {
    pick_files_to_convert();
  } else if (id == "file.save_as") {
    if (active_tab_) (void)save_tab(*active_tab_, true);
  } else if (id == "create.blank") {
    create_blank_pdf();
  } else if (id == "create.multiple") {
    pick_files_for_one_pdf();
  } else if (id == "create.images") {
    choose_images_for_pdf();
  } else if (id == "create.clipboard") {
    create_pdf_from_clipboard();
  } else {
    return false;
  }
  return true;
}

std::optional<std::expected<void, std::string>> App::set_document_option(const std::string& key,
                                                                         const std::string& value) {
  if (key != "select") return std::nullopt;
  if (!active_tab_ || *active_tab_ >= tabs_.size()) {
    return std::unexpected("`" + key + "` needs an open document");
  }
  auto pages = parse_page_selection(value);
  if (!pages) return std::unexpected(pages.error());
  select_pages(std::move(*pages));
  return std::expected<void, std::string>();
}

}  // namespace quirelet::gui
