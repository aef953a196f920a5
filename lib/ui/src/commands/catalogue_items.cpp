// A catalogue item chosen in the tools panel or the palette whose command row the catalogue does
// not name: its built screen opens, gated as that screen's own command is.
#include "app/app.hpp"
#include "commands/catalogue_screens.hpp"
#include "home/home_tool_availability.hpp"

namespace quirelet::gui {

void App::invoke_command(std::string_view id) {
  if (engine::find_command(id) != nullptr) {
    (void)run_command(id);
    return;
  }
  // An item whose screen is built opens it: "ships in milestone" would call it missing.
  if (open_built_catalogue_item(id)) return;
  // The notice is built from translated parts already; a second lookup could only mistranslate it.
  workspace_.show_error(catalogue_availability_notice(id));
}

bool App::open_built_catalogue_item(std::string_view id) {
  const auto built = built_catalogue_item(id);
  if (!built) return false;
  (void)run_command(built->command);
  return true;
}

}  // namespace quirelet::gui
