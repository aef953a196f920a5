// New documents that exist only in memory until saved: a blank page, the clipboard's picture or
// text, and one page per chosen image.

#include "app/app.hpp"
#include "app/clipboard_pictures.hpp"
#include "quirelet/engine/new_documents.hpp"
#include "quirelet/platform/clipboard_image.hpp"
#include "quirelet/ui/shell/clipboard_text.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

std::expected<engine::ImageFile, std::string> read_image(const std::string& path) {
  auto bytes = read_file_bytes(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  engine::ImageFile file;
  file.bytes = std::move(*bytes);
  file.name = display_file_name(path);
  // When the display name is still the whole path although the path contains a slash, the name is
  // left empty, so no directory path is carried along as a file name.
  if (file.name == path && path.find('/') != std::string::npos) file.name.clear();
  return file;
}

namespace {

// Turns the engine's error into plain text, giving the builders' results the type
// open_created_document takes.
std::expected<base::SharedBytes, std::string> as_text(std::expected<base::SharedBytes, engine::EngineError> made) {
  if (!made) return std::unexpected(made.error().describe());
  return std::move(*made);
}

std::string creation_failed(const std::string& reason) {
  return ui::fill_placeholders(ui::tr("Couldn't create a PDF: {e}"), {{"e", reason}});
}

}  // namespace

void App::create_blank_pdf() {
  auto made = as_text(engine::create_blank_document(engine_.clock, 1, 612, 792));
  // A failed build is handed over as it is, so failing to build and failing to open both end in
  // this one message.
  if (auto opened = open_created_document("Untitled.pdf", std::move(made)); !opened) {
    workspace_.set_status(creation_failed(opened.error()));
  }
}

// A picture takes precedence: the clipboard's text is read only when no picture was found, and
// text of nothing but white space counts as an empty clipboard.
void App::create_pdf_from_clipboard() {
  std::optional<ClipboardContent> content;
  if (auto picture = platform::read_clipboard_image()) {
    content = ClipboardContent{std::move(*picture), {}};
  } else if (auto text = ui::shell::read_clipboard_text(); text && !is_blank_text(*text)) {
    content = ClipboardContent{std::nullopt, std::move(*text)};
  }
  if (!content) {
    workspace_.set_status("The clipboard has no image or text");
    return;
  }
  std::expected<base::SharedBytes, std::string> made;
  if (content->picture) {
    auto file = clipboard_picture_file(*content->picture);
    if (!file) {
      // Kept in `made` instead of returning here, so a bad picture is reported through the same
      // branch as a failed build.
      made = std::unexpected(file.error());
    } else {
      made = as_text(engine::create_image_document(engine_.clock, {std::move(*file)}, std::nullopt));
    }
  } else {
    made = as_text(engine::create_text_document(engine_.clock, "Clipboard", content->text));
  }
  if (auto opened = open_created_document("Clipboard.pdf", std::move(made)); !opened) {
    workspace_.set_status(creation_failed(opened.error()));
  }
}

void App::choose_images_for_pdf() {
  platform::FileDialogRequest request;
  request.title = std::string(ui::tr("Choose images"));
  request.filters = {
      {std::string(ui::tr("Images")), {"png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp", "jp2", "j2k", "jpx"}}};
  // The lambda captures nothing and works on the App it is given, so it holds no reference to this
  // call's locals when the answer arrives.
  workspace_.request_file_dialog(platform::FileDialogKind::OpenFiles, std::move(request), {},
                                 [](App& app, std::vector<std::string> paths) { app.read_chosen_images(paths); });
}

// All or nothing: the first unreadable file ends the run with a status message. If the second of
// three fails, the first is dropped, the third is never read, and images already pending stay as
// they were.
void App::read_chosen_images(const std::vector<std::string>& paths) {
  std::vector<engine::ImageFile> files;
  for (const std::string& path : paths) {
    auto file = read_image(path);
    if (!file) {
      workspace_.set_status(
          ui::fill_placeholders(ui::tr("Couldn't read {name}: {e}"), {{"name", path}, {"e", file.error()}}));
      return;
    }
    files.push_back(std::move(*file));
  }
  offer_images_for_pdf(std::move(files));
}

// Reads under the same all-or-nothing rule as read_chosen_images, but returns the error to the
// caller and leaves the status line alone.
std::expected<void, std::string> App::offer_image_files(const std::vector<std::string>& paths) {
  std::vector<engine::ImageFile> files;
  for (const std::string& path : paths) {
    auto file = read_image(path);
    if (!file) return std::unexpected("Couldn't read " + path + ": " + file.error());
    files.push_back(std::move(*file));
  }
  offer_images_for_pdf(std::move(files));
  return {};
}

// Only parks the images in `files_.pending_images`; no PDF is built here. A new set replaces one
// still pending, while an empty list leaves it in place.
void App::offer_images_for_pdf(std::vector<engine::ImageFile> files) {
  if (files.empty()) return;
  files_.pending_images = PendingImages{std::move(files)};
}

// Builds the document from the images in the order given. An empty list does nothing and shows no
// message; `dpi` may be empty, as it always is for a clipboard picture.
void App::create_pdf_from_images(std::vector<engine::ImageFile> files, std::optional<double> dpi) {
  if (files.empty()) return;
  const std::string name = image_document_name(files);
  auto made = as_text(engine::create_image_document(engine_.clock, files, dpi));
  if (auto opened = open_created_document(name, std::move(made)); !opened) {
    workspace_.set_status(creation_failed(opened.error()));
  }
}

}  // namespace quirelet::gui
