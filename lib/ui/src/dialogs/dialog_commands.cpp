// The commands that open the document's dialogs: each prepares the dialog's form, then opens it.
#include <algorithm>

#include "dialogs/document_dialogs_area.hpp"
#include "quirelet/redact/hidden_info.hpp"

namespace quirelet::gui {

// Gives null when no tab is active and otherwise passes on what the lookup returns, so callers
// test the pointer before using it.
const engine::DocumentSession* DocumentDialogsArea::active_session() const {
  const DocumentTab* tab = app_.active_tab();
  return tab != nullptr ? app_.engine().find(tab->document_id) : nullptr;
}

void DocumentDialogsArea::open_page_boxes_for_current_page() {
  // The page choice has to be set before the command runs: "page.boxes" clears only the loaded
  // kind and opens the dialog with whatever page choice the form holds.
  forms_.boxes.page_box_pages.kind = PageBoxPages::Kind::CurrentPage;
  (void)app_.run_command("page.boxes");
}

void DocumentDialogsArea::open_remove_hidden() {
  const engine::DocumentSession* session = active_session();
  if (session == nullptr) return;
  // A session that holds no document gets an empty list, so the dialog opens without rows and
  // "Remove" stays disabled.
  forms_.hidden_info_choices = session->document
                                   ? hidden_info_choices(redact::report_hidden_information(*session->document))
                                   : std::vector<HiddenInfoChoice>{};
  app_.open_dialog(ModalDialog::of(ModalDialog::Kind::RemoveHidden));
}

// The result tells whether the id belongs to this area, not whether anything opened:
// "protect.remove_hidden" without a session still returns true. `App::run_dialog_command` relies
// on this to stop at the area that knows the id.
bool DocumentDialogsArea::run_command(std::string_view id) {
  using Kind = ModalDialog::Kind;
  if (id == "protect.password") {
    forms_.protection.reset();
    app_.open_dialog(ModalDialog::of(Kind::Protect));
  } else if (id == "page.number") {
    // The range starts as the pages the page commands act on; style, prefix and start stay.
    const std::vector<std::uint64_t> pages = app_.target_pages();
    // `minmax` needs at least one element, so an empty target list ends here, with the command
    // still counted as handled.
    if (pages.empty()) return true;
    const auto [low, high] = std::ranges::minmax(pages);
    // Page indices count from 0 and the form from 1: targets 2, 4 and 7 give the range 3 to 8,
    // which also takes in the pages between them.
    forms_.labels.label_first_page = low + 1;
    forms_.labels.label_last_page = high + 1;
    app_.open_dialog(ModalDialog::of(Kind::NumberPages));
  } else if (id == "page.rotate_dialog") {
    const engine::DocumentSession* session = active_session();
    // The last page is at least 1, even without a session or with an empty page list.
    forms_.rotation.rotate_to_page =
        session != nullptr ? std::max<std::size_t>(session->inspection.pages.size(), 1) : 1;
    forms_.rotation.rotate_page_choice = app_.selected_pages().empty() ? RotateScope::All : RotateScope::Selection;
    app_.open_dialog(ModalDialog::of(Kind::RotatePages));
  } else if (id == "protect.remove_hidden") {
    open_remove_hidden();
  } else if (id == "redact.sanitize") {
    app_.open_dialog(ModalDialog::of(Kind::Sanitize));
  } else if (id == "help.shortcuts") {
    app_.open_dialog(ModalDialog::of(Kind::Shortcuts));
  } else if (id == "page.boxes") {
    forms_.boxes.page_box_loaded_kind.reset();
    app_.open_dialog(ModalDialog::of(Kind::PageBoxes));
  } else if (id == "file.properties") {
    app_.open_dialog(ModalDialog{Kind::Properties, std::uint8_t(PropertiesTab::Description)});
  } else if (id == "protect.properties") {
    app_.open_dialog(ModalDialog{Kind::Properties, std::uint8_t(PropertiesTab::Security)});
  } else if (id == "a11y.reading_options") {
    app_.open_dialog(ModalDialog{Kind::Properties, std::uint8_t(PropertiesTab::Advanced)});
  } else if (id == "protect.remove") {
    // Opens no dialog: the edit is applied at once, and the status appears only if it was
    // accepted.
    if (app_.apply_edit({engine::EditOperation::RemoveSecurity{}})) {
      app_.set_status("Security will be removed when you save");
    }
  } else {
    return false;
  }
  return true;
}

}  // namespace quirelet::gui
