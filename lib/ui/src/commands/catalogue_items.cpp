// A catalogue item chosen in the tools panel or the palette whose command row the catalogue does
// not name: its built screen opens, gated as that screen's own command is.
#include "app/app.hpp"
#include "commands/catalogue_screens.hpp"
#include "home/home_tool_availability.hpp"

namespace quirelet::gui {

void App::invoke_command(std::string_view id) {
  if (engine::find_command(id) != nullptr) {
    (void)dispatch_command(id);
    return;
  }
  if (open_built_catalogue_item(id)) return;
  workspace_.set_status(catalogue_availability_notice(id));
}

bool App::open_built_catalogue_item(std::string_view id) {
  const auto built = built_catalogue_item(id);
  if (!built) return false;
  if (!built->space_audit) {
    (void)dispatch_command(built->command);
    return true;
  }
  // The audit applies where its optimizer does.
  const engine::CommandSpec* host = engine::find_command(built->command);
  if (host != nullptr && !command_enabled(*host)) {
    refuse(*host);
    return true;
  }
  optimize_.take_space_audit(true);
  dialogs_.open = ModalDialog::of(ModalDialog::Kind::AuditSpace);
  return true;
}

}  // namespace quirelet::gui
