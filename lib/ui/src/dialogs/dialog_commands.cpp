// The commands that open a dialog: each prepares the dialog's form, then opens it.
#include <algorithm>

#include "app/app.hpp"

namespace quirelet::gui {

void App::open_page_boxes_for_current_page() {
  dialogs_.boxes.pages = PageChoice::CurrentPage;
  (void)dispatch_command("page.boxes");
}

bool App::run_dialog_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  if (page_files_.run_command(id)) return true;
  if (page_marks_.run_command(id)) return true;
  if (id == "protect.password") {
    dialogs_.protection.reset();
    dialogs_.open = ModalDialog::of(ModalDialog::Kind::Protect);
  } else if (id == "page.number") {
    // The range starts as the pages the page commands act on; style, prefix and start stay.
    const std::vector<std::uint64_t> pages = target_pages();
    if (pages.empty()) return true;
    const auto [low, high] = std::ranges::minmax(pages);
    dialogs_.labels.first_page = low + 1;
    dialogs_.labels.last_page = high + 1;
    dialogs_.open = ModalDialog::of(ModalDialog::Kind::NumberPages);
  } else if (id == "page.rotate_dialog") {
    const engine::DocumentSession* session = active_document() ? engine_.find(*active_document()) : nullptr;
    dialogs_.rotation.to_page = session != nullptr ? std::max<std::size_t>(session->inspection.pages.size(), 1) : 1;
    dialogs_.rotation.choice = selected_pages().empty() ? RotateChoice::All : RotateChoice::Selection;
    dialogs_.open = ModalDialog::of(ModalDialog::Kind::RotatePages);
  } else if (id == "protect.remove_hidden") {
    const engine::DocumentSession* session = active_document() ? engine_.find(*active_document()) : nullptr;
    if (session == nullptr) return true;
    dialogs_.hidden_info = session->document
                               ? hidden_info_choices(redact::report_hidden_information(*session->document))
                               : std::vector<HiddenInfoChoice>{};
    dialogs_.open = ModalDialog::of(ModalDialog::Kind::RemoveHidden);
  } else if (id == "redact.sanitize") {
    dialogs_.open = ModalDialog::of(ModalDialog::Kind::Sanitize);
  } else if (id == "help.shortcuts") {
    dialogs_.open = ModalDialog::of(ModalDialog::Kind::Shortcuts);
  } else if (id == "page.boxes") {
    dialogs_.boxes.loaded_kind.reset();
    dialogs_.open = ModalDialog::of(ModalDialog::Kind::PageBoxes);
  } else if (id == "file.properties") {
    dialogs_.open = ModalDialog{ModalDialog::Kind::Properties, std::uint8_t(PropertiesTab::Description)};
  } else if (id == "protect.properties") {
    dialogs_.open = ModalDialog{ModalDialog::Kind::Properties, std::uint8_t(PropertiesTab::Security)};
  } else if (id == "a11y.reading_options") {
    dialogs_.open = ModalDialog{ModalDialog::Kind::Properties, std::uint8_t(PropertiesTab::Advanced)};
  } else if (id == "protect.remove") {
    if (apply_edit({engine::EditOperation::RemoveSecurity{}})) set_status("Security will be removed when you save");
  } else {
    return false;
  }
  return true;
}

nlohmann::json App::dialog_report() const {
  if (!dialogs_.open) return nullptr;
  return dialog_name(*dialogs_.open);
}

}  // namespace quirelet::gui
