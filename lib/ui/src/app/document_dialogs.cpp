// The answers of the file dialogs wait in the inbox until the next frame takes them and hands
// each to its callback when it still applies.
#include <exception>
#include <string>

#include "app/app.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

void App::deliver_picker_answers() {
  for (PickerAnswer& answer : files_.inbox->take_all()) {
    files_.picker_busy->store(false);
    if (answer.failure) {
      // A dialog that could not be shown at all (no dialog program on this desktop) says so, with
      // the cause, which says what to do: an Open that silently does nothing would look like a
      // cancelled choice.
      workspace_.set_status(
          ui::fill_placeholders(ui::tr("Couldn't show the file picker: {e}"), {{"e", *answer.failure}}));
      continue;
    }
    if (answer.paths.empty()) continue;
    const auto active = workspace_.active_document();
    std::optional<std::uint64_t> revision;
    if (const engine::DocumentSession* session = engine_.find(answer.binding.document_id)) {
      revision = session->revision;
    }
    if (!binding_holds(answer.binding, active, revision)) {
      workspace_.set_status(
          std::string(ui::tr("The document changed while you were choosing a file, so nothing was changed.")));
      continue;
    }
    try {
      answer.callback(*this, std::move(answer.paths));
    } catch (const std::exception& fault) {
      workspace_.set_status(ui::fill_placeholders(ui::tr("That didn't work: an internal error stopped it ({m})."),
                                                  {{"m", fault.what()}}));
    } catch (...) {
      workspace_.set_status(std::string(ui::tr("That didn't work: an internal error stopped it (unknown error).")));
    }
  }
}

}  // namespace quirelet::gui
