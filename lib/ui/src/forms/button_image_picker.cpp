/*
 * Opens a file dialog limited to picture types, reads the chosen file whole and hands its bytes to
 * the context as one edit. A failed read ends in a status message, with no edit made.
 */
#include "forms/button_image_picker.hpp"

#include "app/document_files.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

void pick_button_image(AreaContext& context, std::string field) {
  platform::FileDialogRequest dialog;
  dialog.title = std::string(ui::tr("Select Icon"));
  dialog.filters = {
      {std::string(ui::tr("Images")), {"png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp", "jp2", "j2k", "jpx"}}};
  // The callback owns `field` but holds `context` by reference, so the area must still exist when
  // it runs.
  context.request_file_dialog(
      platform::FileDialogKind::OpenFile, std::move(dialog), context.binding_of_active_tab(),
      [&context, field = std::move(field)](App&, std::vector<std::string> paths) {
        const std::string& path = paths.front();
        auto bytes = read_whole_file(path);
        if (!bytes) {
          context.set_status(
              ui::fill_placeholders(ui::tr("Couldn't read {name}: {e}"), {{"name", path}, {"e", bytes.error()}}));
          return;
        }
        (void)context.apply_edit({engine::EditOperation::SetButtonImage{field, std::move(*bytes)}});
      });
}

}  // namespace quirelet::gui
