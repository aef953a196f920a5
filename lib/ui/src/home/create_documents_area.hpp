#pragma once
// New PDFs that exist only in memory until saved: a blank page, the clipboard's picture or text,
// one page per chosen image (through the create-from-images dialog), one PDF made of a mixed set
// of chosen files, and the Open dialog that converts images and text as it opens them. It keeps
// the images waiting for the dialog and reaches the window through its context only.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/area_context.hpp"
#include "app/clipboard_pictures.hpp"
#include "app/document_files.hpp"
#include "app/picked_files.hpp"
#include "dialogs/dialog_state.hpp"
#include "page_dialogs/organizer_area.hpp"
#include "quirelet/engine/created_documents.hpp"

namespace quirelet::gui {

class CreateDocumentsArea {
 public:
  // The PDF made of several files opens on the organizer of `organizer`.
  CreateDocumentsArea(AreaContext& app, OrganizerArea& organizer) : app_(app), organizer_(organizer) {}

  // "file.open", "create.file" and "create.multiple"; false for other ids.
  bool run_command(std::string_view id);

  void create_blank_pdf();
  void create_pdf_from_clipboard();
  void create_pdf_from_images(std::vector<ImageFile> files, std::optional<double> dpi);
  // The images of the --create-images start-up path, read whole and offered for a new PDF: every
  // file must be readable, else nothing is offered and the first failure's text comes back.
  [[nodiscard]] std::expected<void, std::string> offer_image_files(const std::vector<std::string>& paths);

  // The create-from-images dialog's body: how many images wait, and the resolution their pages
  // take; "Create" hands back `create_images`.
  void draw_images_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  // The waiting images become one new PDF at the dialog's resolution.
  void create_from_waiting_images();
  // The dialog closed without creating: the images wait no longer.
  void forget_waiting_images() { pending_images_.reset(); }
  // The open dialog whose chosen images wait for the create-from-images dialog.
  void choose_images_for_pdf();
  // Keeps images read for the create-from-images dialog and opens it; nothing without images.
  void offer_images_for_pdf(std::vector<ImageFile> files);
  // One new PDF of every PDF, image and text file read (at most the first 1000), in order,
  // opened in the organizer.
  void create_pdf_from_files(std::vector<PickedFile> files);

 private:
  // Makes and opens the document of one clipboard content; the error is the reason alone.
  std::expected<void, std::string> clipboard_content_to_pdf(const ClipboardContent& content);
  // The chosen images read whole; none when one can't be read (said on the status line).
  [[nodiscard]] std::optional<std::vector<ImageFile>> read_chosen_images(const std::vector<std::string>& paths);
  // The open dialog whose PDFs, images and text files become one new PDF.
  void pick_files_for_one_pdf();

  AreaContext& app_;
  OrganizerArea& organizer_;
  // The images waiting for the create-from-images dialog and the dialog's choices.
  std::optional<std::vector<ImageFile>> pending_images_;
  std::uint8_t pending_images_resolution_ = static_cast<std::uint8_t>(ImageResolution::OwnResolution);
  double pending_images_dpi_ = 300;
};

}  // namespace quirelet::gui
