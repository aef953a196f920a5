// The create-from-images dialog: how many images wait, and the resolution their pages take.
#include <imgui.h>

#include "home/create_documents_area.hpp"
#include "quirelet/ui/kit/dialog_footer.hpp"
#include "quirelet/ui/kit/option_fields.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

// Draws the dialog for the waiting images and, in a separate step, turns them into a PDF. The
// choices live in the area's members, so they last from frame to frame while the dialog is up.
// Drawing never makes the document: it only reports the clicked button through the outcome, and
// create_from_waiting_images does the work.
void CreateDocumentsArea::draw_images_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  // Another dialog took the images' place: nothing waits for this one.
  if (!pending_images_) {
    outcome.close = true;
    return;
  }
  ui::kit::label(app_.ui(), ui::fill_placeholders(ui::tr("Selected image files: {count}"),
                                                  {{"count", std::to_string(pending_images_->size())}}));
  // The radio buttons work on an int, so the stored byte is copied out here and written back after
  // they have run.
  int resolution = pending_images_resolution_;
  ui::kit::space_between(8);
  ui::kit::radio_button(app_.ui(), ui::tr("Use image resolution"), resolution,
                        static_cast<int>(ImageResolution::OwnResolution));
  ui::kit::label(app_.ui(), ui::tr("Use each image's embedded DPI; use 72 DPI when it is absent."));
  ui::kit::radio_button(app_.ui(), ui::tr("Use 72 DPI (one point per pixel)"), resolution,
                        static_cast<int>(ImageResolution::SeventyTwo));
  ui::kit::radio_button(app_.ui(), ui::tr("Use custom DPI"), resolution, static_cast<int>(ImageResolution::Custom));
  ui::kit::NumberFieldOptions dpi;
  dpi.min = 1;
  dpi.max = 1200;
  dpi.suffix = " DPI";
  // The radio buttons above have already run, so the field follows a changed choice within the
  // same frame.
  dpi.enabled = resolution == static_cast<int>(ImageResolution::Custom);
  dpi.width = 160;
  ui::kit::number_field(app_.ui(), ui::tr("Custom DPI"), pending_images_dpi_, dpi);
  pending_images_resolution_ = static_cast<std::uint8_t>(resolution);
  ui::kit::label(app_.ui(), ui::tr("DPI sets the printed page size without resampling the image."));
  ui::kit::space_before_end_row(12);
  const std::string create_label(ui::tr("Create"));
  const std::string cancel_label(ui::tr("Cancel"));
  const ui::kit::RowButton buttons[] = {{create_label, true}, {cancel_label}};
  const int clicked = ui::kit::dialog_end_row(app_.ui(), buttons, width, palette);
  // The index follows the order of the buttons: 0 is Create, 1 is Cancel, and a negative value
  // means no click. Either button closes the dialog, but only 0 asks for the PDF.
  outcome.create_images = clicked == 0;
  outcome.close = clicked >= 0;
}

void CreateDocumentsArea::create_from_waiting_images() {
  if (!pending_images_) return;
  const std::optional<double> chosen = chosen_image_dpi(pending_images_resolution_, pending_images_dpi_);
  std::vector<engine::ImageInput> files = std::move(*pending_images_);
  // Moving the list out leaves the optional filled with a moved-from vector, so it is reset to say
  // that nothing waits. A second call then does nothing, and after a failed creation the images
  // have to be chosen again.
  pending_images_.reset();
  create_pdf_from_images(std::move(files), chosen);
}

}  // namespace quirelet::gui
