// The form commands of the page: form preparation, the field tools and clearing the form; the
// actions of push buttons; the fields the page works with, read again after every change of the
// document; and what the control channel reports of it all.
#include <utility>

#include "banners/document_banner_host.hpp"
#include "forms/form_page_area.hpp"
#include "forms/form_page_commit.hpp"
#include "forms/form_page_logic.hpp"
#include "page_view/link_action_logic.hpp"
#include "quirelet/engine/script_host.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/text/sentence_noun.hpp"

namespace quirelet::gui {

FormEditRunner form_edit_runner(AreaContext& app, ScriptsArea& scripts, std::uint64_t document) {
  return [&app, &scripts, document](const engine::EditOperation& op) {
    if (const auto* press = op.get_if<engine::EditOperation::RunFormScript>()) {
      return scripts.run_button_script(document, press->target, press->script);
    }
    return app.apply_edit(op);
  };
}

FormEditRunner FormPageArea::runner(std::uint64_t document) {
  return form_edit_runner(app_, scripts_, document);
}

FormPageDocument& FormPageArea::document(DocumentTab& tab, const engine::DocumentSession& session) {
  FormPageDocument& doc = state_.documents[tab.document_id];
  // A value being typed when preparation starts or ends is kept as typed (committed first);
  // a press or a drag of the other mode ends with the switch.
  const bool editing = fields_edited();
  if (editing != doc.preparing && doc.field_edit) commit_field_entry(doc);
  // Fields are filled with the Select tool alone: once another tool is chosen, the value as it
  // stands is kept and its editor closes, so no list of a field no longer filled stays open.
  if (!editing && doc.field_edit && app_.active_tool().family != ToolFamily::Select) commit_field_entry(doc);
  doc.set_preparing(editing);
  // Edits made in the last frame are applied before anything reads the fields again.
  if (!doc.deferred_operations.empty()) (void)apply_pending_form_edits(doc, runner(tab.document_id));
  if (!doc.fields_read || doc.revision != session.revision) {
    // Tab opens the next field's editor before the fill just committed is applied, so it shows
    // that field as it was: a total the fill recalculates would show, and be written back, stale.
    // An editor nothing was typed into yet takes the field's value as the fill left it.
    const forms::FormField* shown = doc.field_edit ? field_named(doc.fields, doc.field_edit->name) : nullptr;
    const bool untouched = shown != nullptr && doc.field_edit->values == shown->values &&
                           doc.field_edit->text == (shown->values.empty() ? std::string() : shown->values.front());
    doc.fields = session.document ? forms::collect_fields(*session.document) : std::vector<forms::FormField>{};
    if (const forms::FormField* now = untouched ? field_named(doc.fields, doc.field_edit->name) : nullptr) {
      doc.field_edit->values = now->values;
      doc.field_edit->text = now->values.empty() ? std::string() : now->values.front();
    }
    // A button an XFA form gives a click script has no PDF action; marked, its press runs the script.
    if (session.document) engine::mark_xfa_click_buttons(*session.document, doc.fields);
    doc.revision = session.revision;
    doc.fields_read = true;
    std::erase_if(doc.extra, [&](const FieldWidgetRef& ref) { return widget_of(doc.fields, ref) == nullptr; });
    auto& primary = tab.view.primary_field;
    if (primary && widget_of(doc.fields, *primary) == nullptr) primary.reset();
  }
  return doc;
}

FormPageDocument* FormPageArea::find(std::uint64_t document) {
  const auto found = state_.documents.find(document);
  return found == state_.documents.end() ? nullptr : &found->second;
}

bool FormPageArea::typing(std::uint64_t document) const {
  const auto found = state_.documents.find(document);
  return found != state_.documents.end() && found->second.field_edit.has_value();
}

bool FormPageArea::holds_input(std::uint64_t document) const {
  const auto found = state_.documents.find(document);
  if (found == state_.documents.end()) return false;
  const FormPageDocument& doc = found->second;
  return !doc.deferred_operations.empty() || (doc.field_edit && field_value_edit(*doc.field_edit, doc.fields));
}

void FormPageArea::cancel_gestures(std::uint64_t document) {
  if (FormPageDocument* doc = find(document)) {
    doc->drag.reset();
    doc->press.reset();
  }
}

std::vector<engine::EditOperation> FormPageArea::take_waiting_edits(std::uint64_t document) {
  FormPageDocument* doc = find(document);
  if (doc == nullptr) return {};
  commit_field_entry(*doc);
  return std::exchange(doc->deferred_operations, {});
}

bool FormPageArea::commit_typed(std::uint64_t document) {
  FormPageDocument* doc = find(document);
  return doc == nullptr || commit_typed_value(*doc, runner(document));
}

bool FormPageArea::run_command(const engine::CommandSpec& command) {
  DocumentTab* active = app_.active_tab();
  if (active == nullptr) return false;
  DocumentTab& tab = *active;
  FormPageDocument& doc = state_.documents[tab.document_id];
  const std::string_view id = command.id;
  if (id == "form.prepare") {
    app_.show_tools_page("form");
    panels_.side_panel = SidePanel::Fields;
    state_.form_preview = false;
    doc.set_preparing(true);
    // A document without fields gets the ones its page content suggests, to start from.
    const engine::DocumentSession* session = app_.engine().find(tab.document_id);
    if (session != nullptr && session->document && document(tab, *session).fields.empty()) {
      app_.detect_form_fields();
    }
    return true;
  }
  if (const auto kind = FormFieldKind::from_tool_id(id)) {
    state_.form_preview = false;
    doc.set_preparing(true);
    app_.set_active_tool({ToolFamily::FormLayout, static_cast<std::uint8_t>(*kind)}, std::string(id));
    app_.show_tools_page("form");
    app_.set_status(ui::fill_placeholders(ui::tr("Click on the page to add a {tool}, or drag to set its size"),
                                          {{"tool", ui::noun_in_sentence(ui::tr(form_field_kind_noun(*kind)))}}));
    return true;
  }
  if (id == "form.clear") {
    // What is being typed goes too.
    doc.field_edit.reset();
    doc.deferred_operations.clear();
    app_.apply_edit(engine::EditOperation::ClearForm{});
    return true;
  }
  return false;
}

void FormPageArea::press_button(const PageToolFrame& frame, const FieldActionRequest& press) {
  FormPageDocument& doc = document(frame.tab, frame.session);
  if (const auto* layers = std::get_if<forms::SetOcgStateAction>(&press.action)) {
    switch_layers(app_.engine(), frame.tab, layer_changes(*layers), layers->preserve_rb);
    return;
  }
  const std::uint64_t count = frame.session.inspection.pages.size();
  const ButtonOutcome outcome = button_outcome(press, doc.fields, count);
  if (const auto* op = std::get_if<engine::EditOperation>(&outcome)) {
    if (op->get_if<engine::EditOperation::ClearForm>() != nullptr) doc.field_edit.reset();
    doc.deferred_operations.push_back(*op);
  } else if (const auto* go = std::get_if<GoToPage>(&outcome)) {
    frame.tab.go_to_page(go->page);
  } else if (const auto* step = std::get_if<StepPage>(&outcome)) {
    frame.tab.step_page(step->forward);
  } else if (const auto* address = std::get_if<OpenAddress>(&outcome)) {
    app_.open_button_address(address->address);
  } else if (const auto* command = std::get_if<RunCommand>(&outcome)) {
    app_.run_command(command->id);
  } else if (const auto* notice = std::get_if<ShowNotice>(&outcome)) {
    app_.set_status(notice->text);
  } else if (const auto* icon = std::get_if<PickButtonIcon>(&outcome)) {
    app_.choose_button_image(icon->field);
  }
}

nlohmann::json FormPageArea::report(const DocumentTab& tab) const {
  nlohmann::json report{{"preparing", fields_edited()},
                        {"form_preview", state_.form_preview},
                        {"editing", nullptr},
                        {"extra", nlohmann::json::array()},
                        {"highlight", tab.banner.highlight_fields.value_or(false)}};
  const auto& primary = tab.view.primary_field;
  report["primary"] =
      primary ? nlohmann::json{{"field", primary->full_name}, {"widget", primary->widget}} : nlohmann::json(nullptr);
  const auto found = state_.documents.find(tab.document_id);
  if (found == state_.documents.end()) return report;
  const FormPageDocument& doc = found->second;
  report["preparing"] = fields_edited();
  report["added"] = doc.added;
  for (const FieldWidgetRef& ref : doc.extra)
    report["extra"].push_back({{"field", ref.full_name}, {"widget", ref.widget}});
  if (doc.field_edit) {
    // A password being typed is not reported.
    const forms::FormField* field = field_named(doc.fields, doc.field_edit->name);
    const bool secret = field != nullptr && (field->flags & 0x2000) != 0;
    report["editing"] = {{"field", doc.field_edit->name},
                         {"widget", doc.field_edit->widget},
                         {"focused", doc.field_edit->had_focus},
                         {"text", secret ? nlohmann::json(nullptr) : nlohmann::json(doc.field_edit->text)}};
  }
  return report;
}

}  // namespace quirelet::gui
