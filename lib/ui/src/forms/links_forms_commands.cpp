// The whole-document link and form commands: links from the web addresses in the text, removing
// every link, detecting fields, flattening them and setting the tab order.
#include "forms/links_forms_area.hpp"
#include "quirelet/engine/field_detection.hpp"
#include "quirelet/engine/web_links.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

std::string counted(std::uint64_t n, std::string_view one, std::string_view many) {
  if (n == 1) return std::string(ui::tr(one));
  return ui::fill_placeholders(ui::tr(many), {{"n", std::to_string(n)}});
}

std::optional<std::uint8_t> tab_order_of(std::string_view id) {
  if (id == "form.tab_order.row") return 0;
  if (id == "form.tab_order.column") return 1;
  if (id == "form.tab_order.structure") return 2;
  return std::nullopt;
}

}  // namespace

bool LinksFormsArea::run_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  if (id == "edit.links_from_urls") {
    create_links_from_urls();
  } else if (id == "edit.remove_links") {
    (void)app_.apply_edit(engine::EditOperation::RemoveAllLinks{});
  } else if (id == "form.flatten") {
    flatten_form_fields();
  } else if (const auto order = tab_order_of(id)) {
    const DocumentTab* tab = app_.active_tab();
    const engine::DocumentSession* session = tab != nullptr ? app_.engine().find(tab->document_id) : nullptr;
    const std::uint64_t pages = session != nullptr ? session->inspection.pages.size() : 0;
    engine::EditOperation::SetTabOrder operation;
    for (std::uint64_t page = 0; page < pages; ++page) operation.pages.push_back(page);
    operation.order = *order;
    (void)app_.apply_edit(operation);
  } else {
    return false;
  }
  return true;
}

void LinksFormsArea::create_links_from_urls() {
  const DocumentTab* tab = app_.active_tab();
  if (tab == nullptr) return;
  const std::vector<engine::LinkCandidate> found = app_.engine().find_web_links(tab->document_id);
  if (found.empty()) {
    app_.set_status(std::string(ui::tr("No unlinked web addresses were found in the text")));
    return;
  }
  if (app_.apply_edit(engine::links_from_candidates(found))) {
    app_.set_status(counted(found.size(), "Created 1 link", "Created {n} links"));
  }
}

void LinksFormsArea::detect_form_fields() {
  const DocumentTab* tab = app_.active_tab();
  if (tab == nullptr) return;
  // The engine makes the fields' names and adds them through its edit dispatcher as one step.
  const auto added = engine::detect_form_fields_edit(app_.engine(), tab->document_id, {});
  if (!added) {
    // The engine's reason is the whole notice: a frame of our own would be English in every language.
    app_.show_error(added.error().describe());
    return;
  }
  app_.set_status(added->empty() ? std::string(ui::tr("No form fields were detected"))
                                 : counted(added->size(), "Detected 1 form field", "Detected {n} form fields"));
}

void LinksFormsArea::flatten_form_fields() {
  // Everything still being typed on the page (a text box, Fill & Sign text, a field value) and the
  // field edits waiting to be applied count first: a flatten over them would lose or reorder them.
  if (app_.active_tab() == nullptr || !app_.flush_pending_edits() || !app_.commit_form_entries()) return;
  (void)app_.apply_edit(engine::EditOperation::Flatten{false, true});
}

}  // namespace quirelet::gui
