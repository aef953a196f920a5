// The answers of the file dialogs wait in the inbox until the next frame takes them and hands
// each to its callback when it still applies.
#include <exception>
#include <string>
#include <string_view>

#include "app/app.hpp"
#include "quirelet/base/exception_text.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

// The cause in the interface language. The system's own reason for a program that would not
// start is English, so it is added only where the interface has no words of its own for the cause.
std::string picker_failure_reason(const platform::FileDialogFailure& failure) {
  using Kind = platform::FileDialogFailureKind;
  switch (failure.kind) {
    case Kind::NoProgram: return std::string(ui::tr("no file dialog program (zenity, kdialog or yad) is installed"));
    case Kind::AnswersUnwritable:
      return ui::fill_placeholders(ui::tr("the dialog answers file {path} could not be rewritten"),
                                   {{"path", failure.detail}});
    case Kind::NotStarted: {
      constexpr std::string_view kReason = "the file dialog program could not be started";
      const std::string_view reason = ui::tr(kReason);
      if (reason != kReason || failure.detail.empty()) return std::string(reason);
      return std::string(reason) + " (" + failure.detail + ")";
    }
  }
  return std::string(ui::tr("no file dialog program (zenity, kdialog or yad) is installed"));
}

}  // namespace

void App::deliver_picker_answers() {
  for (PickerAnswer& answer : files_.picker_inbox->take_all()) {
    files_.picker_busy->store(false);
    if (answer.failure) {
      // A dialog that could not be shown at all (no dialog program on this desktop) says so, with
      // the cause, which says what to do: an Open that silently does nothing would look like a
      // cancelled choice.
      workspace_.set_status(ui::fill_placeholders(ui::tr("Couldn't show the file picker: {e}"),
                                                  {{"e", picker_failure_reason(*answer.failure)}}));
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
    // A fault thrown as bare text is named by that text too, as the command guard names it.
    try {
      answer.callback(*this, std::move(answer.paths));
    } catch (...) {
      workspace_.set_status(ui::fill_placeholders(ui::tr("That didn't work: an internal error stopped it ({m})."),
                                                  {{"m", base::current_exception_text()}}));
    }
  }
}

}  // namespace quirelet::gui
