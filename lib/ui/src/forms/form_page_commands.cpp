// The form commands of the page: form preparation, the field tools and clearing the form; the
// actions of push buttons; the fields the page works with, read again after every change of the
// document; and what the control channel reports of it all.
#include "app/app.hpp"
#include "banners/document_banner_host.hpp"
#include "forms/form_page_commit.hpp"
#include "forms/form_page_logic.hpp"
#include "page_view/link_action_logic.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/text/sentence_noun.hpp"

namespace quirelet::gui {

FormEditRunner form_edit_runner(App& app, std::uint64_t document) {
  return [&app, document](const engine::EditOperation& op) {
    if (const auto* press = op.get_if<engine::EditOperation::RunFormScript>()) {
      return app.run_button_script(document, press->target, press->script);
    }
    return app.apply_edit(op);
  };
}

FormPageDocument& App::form_page_document(DocumentTab& tab, const engine::DocumentSession& session) {
  FormPageDocument& doc = form_page_.documents[tab.document_id];
  // Edits made in the last frame are applied before anything reads the fields again.
  if (!doc.pending.empty()) (void)apply_pending_form_edits(doc, form_edit_runner(*this, tab.document_id));
  if (!doc.fields_read || doc.revision != session.revision) {
    doc.fields = session.document ? forms::collect_fields(*session.document) : std::vector<forms::FormField>{};
    doc.revision = session.revision;
    doc.fields_read = true;
    std::erase_if(doc.extra, [&](const FieldWidgetRef& ref) { return widget_of(doc.fields, ref) == nullptr; });
    auto& primary = tab.view.primary_field;
    if (primary && widget_of(doc.fields, *primary) == nullptr) primary.reset();
  }
  return doc;
}

bool App::run_form_page_command(const engine::CommandSpec& command) {
  if (!active_tab_ || *active_tab_ >= tabs_.size()) return false;
  DocumentTab& tab = tabs_[*active_tab_];
  FormPageDocument& doc = form_page_.documents[tab.document_id];
  const std::string_view id = command.id;
  if (id == "form.prepare") {
    show_tools_page("form");
    panels_.side_panel = SidePanel::Fields;
    doc.set_preparing(true);
    // A document without fields gets the ones its page content suggests, to start from.
    const engine::DocumentSession* session = engine_.find(tab.document_id);
    if (session != nullptr && session->document && form_page_document(tab, *session).fields.empty()) {
      links_forms_.detect_form_fields();
    }
    return true;
  }
  if (const auto kind = form_field_kind_from_tool_id(id)) {
    doc.set_preparing(true);
    set_page_tool({ToolFamily::FormLayout, static_cast<std::uint8_t>(*kind)}, std::string(id));
    show_tools_page("form");
    set_status(ui::fill_placeholders(ui::tr("Click on the page to add a {tool}, or drag to set its size"),
                                     {{"tool", ui::tool_noun_for_sentence(form_field_kind_noun(*kind))}}));
    return true;
  }
  if (id == "form.clear") {
    // What is being typed goes too.
    doc.entry.reset();
    doc.pending.clear();
    apply_edit(engine::EditOperation::ClearForm{});
    return true;
  }
  return false;
}

void App::press_form_button(const PageToolFrame& frame, FormPageDocument& doc, const PressButton& press) {
  if (const auto* layers = std::get_if<forms::SetOcgStateAction>(&press.action)) {
    switch_layers(engine_, frame.tab, layer_changes(*layers), layers->preserve_rb);
    return;
  }
  const std::uint64_t count = frame.session.inspection.pages.size();
  const ButtonOutcome outcome = button_outcome(press, doc.fields, count);
  if (const auto* op = std::get_if<engine::EditOperation>(&outcome)) {
    if (op->get_if<engine::EditOperation::ClearForm>() != nullptr) doc.entry.reset();
    doc.pending.push_back(*op);
  } else if (const auto* go = std::get_if<GoToPage>(&outcome)) {
    frame.tab.go_to_page(go->page, count);
  } else if (const auto* step = std::get_if<StepPage>(&outcome)) {
    const std::uint64_t current = frame.tab.current_page;
    if (step->forward) {
      frame.tab.go_to_page(current + 1 < count ? current + 1 : current, count);
    } else {
      frame.tab.go_to_page(current == 0 ? 0 : current - 1, count);
    }
  } else if (const auto* address = std::get_if<OpenAddress>(&outcome)) {
    request_open_address(address->address, AddressRequester::Button);
  } else if (const auto* command = std::get_if<RunCommand>(&outcome)) {
    dispatch_command(command->id);
  } else if (const auto* notice = std::get_if<ShowNotice>(&outcome)) {
    set_status(notice->text);
  }
}

bool App::commit_form_entries() {
  const DocumentTab* tab = active_tab();
  if (tab == nullptr) return true;
  const auto found = form_page_.documents.find(tab->document_id);
  if (found == form_page_.documents.end()) return true;
  commit_field_entry(found->second);
  std::vector<engine::EditOperation> pending = std::move(found->second.pending);
  found->second.pending.clear();
  for (const engine::EditOperation& op : pending) {
    if (!apply_edit(op)) return false;
  }
  return true;
}

nlohmann::json App::form_page_report(const DocumentTab& tab) const {
  nlohmann::json report{{"preparing", false},
                        {"editing", nullptr},
                        {"extra", nlohmann::json::array()},
                        {"highlight", tab.banner.highlight_fields.value_or(false)}};
  const auto& primary = tab.view.primary_field;
  report["primary"] =
      primary ? nlohmann::json{{"field", primary->full_name}, {"widget", primary->widget}} : nlohmann::json(nullptr);
  const auto found = form_page_.documents.find(tab.document_id);
  if (found == form_page_.documents.end()) return report;
  const FormPageDocument& doc = found->second;
  report["preparing"] = doc.preparing;
  report["added"] = doc.added;
  for (const FieldWidgetRef& ref : doc.extra)
    report["extra"].push_back({{"field", ref.full_name}, {"widget", ref.widget}});
  if (doc.entry) {
    // A password being typed is not reported.
    const forms::FormField* field = field_named(doc.fields, doc.entry->name);
    const bool secret = field != nullptr && (field->flags & 0x2000) != 0;
    report["editing"] = {{"field", doc.entry->name},
                         {"widget", doc.entry->widget},
                         {"focused", doc.entry->had_focus},
                         {"text", secret ? nlohmann::json(nullptr) : nlohmann::json(doc.entry->text)}};
  }
  return report;
}

}  // namespace quirelet::gui
