/*
 * Builds the window title from what is shown: the active document's title, the combine screen's
 * name or the program name alone. A tab whose session isn't found or has an empty title keeps the
 * program name.
 */
#include <string>
#include <string_view>

#include "app/app.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

void App::show_window_title(ui::shell::Context& context) {
  constexpr std::string_view kProgram = "Vellumor";
  constexpr std::string_view kAfterName = " \u2014 Vellumor";
  std::string title(kProgram);
  if (const DocumentTab* tab = workspace_.active_tab()) {
    if (const engine::DocumentSession* session = engine_.find(tab->document_id)) {
      const std::string name = session->display_title();
      if (!name.empty()) title = name + std::string(kAfterName);
    }
  } else if (combine_.shown()) {
    title = std::string(ui::tr("Combine files")) + std::string(kAfterName);
  }
  // The window system hears of the title only when it changes.
  if (title == window_title_) return;
  // Kept as a copy first, since the next line moves `title` away.
  window_title_ = title;
  context.set_title(std::move(title));
}

}  // namespace quirelet::gui
