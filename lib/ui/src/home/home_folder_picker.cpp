#include "home/home_folder_picker.hpp"

#include "app/app.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

void pick_folder_to_pin(AreaContext& context) {
  platform::FileDialogRequest request;
  request.title = std::string(ui::tr("Pin a folder to Home"));
  // The dialog says itself why it could not be shown; only the first folder chosen counts.
  (void)context.request_file_dialog(platform::FileDialogKind::ChooseFolder, std::move(request), {},
                                    [](App& app, std::vector<std::string> paths) {
                                      if (paths.empty()) return;
                                      (void)app.pin_folder(base::utf8_lossy(base::byte_view(paths.front())));
                                    });
}

}  // namespace quirelet::gui
