#include "home/home_folder_picker.hpp"

#include "home/home_folders.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

namespace {

// The folder dialog's answer: only the first folder chosen counts, a cancelled dialog pins nothing.
void pin_picked_folder(AreaContext& context, HomeState& home, const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  (void)pin_folder(context, home, base::utf8_lossy(base::byte_view(paths.front())));
}

}  // namespace

void pick_folder_to_pin(AreaContext& context, HomeState& home) {
  platform::FileDialogSpec request;
  request.title = std::string(ui::tr("Pin a folder to Home"));
  // The dialog says itself why it could not be shown.
  (void)context.request_file_dialog(
      platform::FileDialogKind::ChooseFolder, std::move(request), {},
      [&context, &home](App&, const std::vector<std::string>& paths) { pin_picked_folder(context, home, paths); });
}

bool pin_folder(AreaContext& context, HomeState& home, std::string_view text) {
  PinOutcome outcome = pin_folder_to(home.settings.pinned_folders, text);
  if (outcome.added) home.folders.mark_due();
  context.set_status(std::move(outcome.notice));
  return outcome.pinned;
}

}  // namespace quirelet::gui
