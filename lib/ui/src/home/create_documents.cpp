// New documents that exist only in memory until saved: a blank page, the clipboard's picture or
// text, and one page per chosen image; and the Open dialog, which converts images and text.
#include "app/app.hpp"
#include "home/create_documents_area.hpp"
#include "quirelet/engine/new_documents.hpp"
#include "quirelet/platform/clipboard_image.hpp"
#include "quirelet/ui/shell/clipboard_text.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

// Makes PDFs in memory from a blank page, the clipboard or images and passes each to the window to
// open under a suggested name. The engine's result, with its error turned to text here, goes into
// the open call unchecked, so callers look only at the one result that call returns. Images from
// files take a longer path: they are read whole, kept as the waiting images and reach
// create_pdf_from_images only once the dialog has settled their resolution.
std::expected<base::SharedBytes, std::string> as_text(std::expected<base::SharedBytes, engine::EngineError> made) {
  if (!made) return std::unexpected(made.error().describe());
  return std::move(*made);
}

std::string creation_failed(const std::string& reason) {
  return ui::fill_placeholders(ui::tr("Couldn't create a PDF: {e}"), {{"e", reason}});
}

}  // namespace

// True says only that the id was recognised; whether the user then picks anything is not reported
// back.
bool CreateDocumentsArea::run_command(std::string_view id) {
  if (id == "file.open" || id == "create.file") {
    app_.pick_files_to_convert();
  } else if (id == "create.multiple") {
    pick_files_for_one_pdf();
  } else {
    return false;
  }
  return true;
}

void CreateDocumentsArea::create_blank_pdf() {
  auto made = as_text(engine::create_blank_document(app_.engine().clock, 1, 612, 792));
  if (auto opened = app_.open_created_document("Untitled.pdf", std::move(made)); !opened) {
    app_.set_status(creation_failed(opened.error()));
  }
}

void CreateDocumentsArea::create_pdf_from_clipboard() {
  std::optional<ClipboardContent> content;
  // A picture wins over text: the text is read only when no picture came back, and text that is
  // blank counts as nothing.
  if (auto picture = platform::read_clipboard_image()) {
    content = ClipboardContent{std::move(*picture), {}};
  } else if (auto text = ui::shell::read_clipboard_text(); text && !is_blank_text(*text)) {
    content = ClipboardContent{std::nullopt, std::move(*text)};
  }
  if (!content) {
    app_.set_status("The clipboard has no image or text");
    return;
  }
  if (auto opened = clipboard_content_to_pdf(*content); !opened) app_.set_status(creation_failed(opened.error()));
}

std::expected<void, std::string> CreateDocumentsArea::clipboard_content_to_pdf(const ClipboardContent& content) {
  // Starts out as a success holding empty bytes, so every path below must assign it before it is
  // opened.
  std::expected<base::SharedBytes, std::string> made;
  if (content.picture) {
    auto file = clipboard_picture_file(*content.picture);
    if (!file) {
      // The failure is carried on rather than returned, so it takes the same way through the open
      // call as a failure of the engine.
      made = std::unexpected(file.error());
    } else {
      // The clipboard's picture has no resolution of its own, so its page is one point per
      // pixel; a JPEG or BMP handed over as its file would bring the resolution it was saved with.
      made = as_text(app_.engine().create_image_pdf({std::move(*file)}, 72.0));
    }
  } else {
    made = as_text(engine::create_text_document(app_.engine().clock, "Clipboard", content.text));
  }
  return app_.open_created_document("Clipboard.pdf", std::move(made));
}

void CreateDocumentsArea::choose_images_for_pdf() {
  platform::FileDialogSpec request;
  request.title = std::string(ui::tr("Choose images"));
  request.filters = {
      {std::string(ui::tr("Images")), {"png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp", "jp2", "j2k", "jpx"}}};
  // The paths arrive later through the callback, which holds this area by pointer, so the area
  // must still exist when the dialog is answered. When a read fails, the status line already says
  // so and nothing is offered.
  app_.request_file_dialog(platform::FileDialogKind::OpenFiles, std::move(request), {},
                           [this](App& app, std::vector<std::string> paths) {
                             if (auto files = read_chosen_images(paths)) app.offer_images_for_pdf(std::move(*files));
                           });
}

std::optional<std::vector<engine::ImageInput>> CreateDocumentsArea::read_chosen_images(
    const std::vector<std::string>& paths) {
  std::vector<engine::ImageInput> files;
  for (const std::string& path : paths) {
    auto file = read_image_file(path);
    if (!file) {
      app_.set_status(
          ui::fill_placeholders(ui::tr("Couldn't read {name}: {e}"), {{"name", path}, {"e", file.error()}}));
      // All or nothing: the images read before the failing one are dropped with the list.
      return std::nullopt;
    }
    files.push_back(std::move(*file));
  }
  return files;
}

std::expected<void, std::string> CreateDocumentsArea::offer_image_files(const std::vector<std::string>& paths) {
  std::vector<engine::ImageInput> files;
  for (const std::string& path : paths) {
    auto file = read_image_file(path);
    // Unlike read_chosen_images, the failure goes to the caller and the status line stays
    // untouched.
    if (!file) return std::unexpected("Couldn't read " + path + ": " + file.error());
    files.push_back(std::move(*file));
  }
  // An empty path list gets here too and counts as success, though no dialog opens.
  offer_images_for_pdf(std::move(files));
  return {};
}

void CreateDocumentsArea::offer_images_for_pdf(std::vector<engine::ImageInput> files) {
  // Leaves images that already wait, and the dialog's choices, as they were.
  if (files.empty()) return;
  // New images replace those still waiting, and both choices go back to their defaults rather than
  // keeping the last dialog's. The images must be in place when the dialog is drawn, because it
  // closes itself when none wait.
  pending_images_ = std::move(files);
  pending_images_dpi_ = 300;
  pending_images_resolution_ = static_cast<std::uint8_t>(ImageResolution::OwnResolution);
  app_.open_dialog(ModalDialog::of(ModalDialog::Kind::CreateImages));
}

void CreateDocumentsArea::create_pdf_from_images(std::vector<engine::ImageInput> files, std::optional<double> dpi) {
  if (files.empty()) return;
  const std::string name = image_document_name(files);
  auto made = as_text(app_.engine().create_image_pdf(files, dpi));
  if (auto opened = app_.open_created_document(name, std::move(made)); !opened) {
    app_.set_status(creation_failed(opened.error()));
  }
}

}  // namespace quirelet::gui
