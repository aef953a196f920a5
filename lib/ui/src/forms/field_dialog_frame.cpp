// The field properties dialog's frame: title, tab strip, lock notice, the selected tab in a
// scrolling body, "Locked" and OK/Cancel; opening it builds the record, OK applies what changed.
#include <imgui.h>

#include <algorithm>

#include "dialogs/dialog_buttons.hpp"
#include "forms/field_dialog_view.hpp"
#include "forms/form_data_area.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"
#include "quirelet/ui/theme/interface_fonts.hpp"

namespace quirelet::gui {
namespace {

using ui::tr;

// The dialog's content for one frame, drawn inside the dialog host's modal window.
struct FieldPropertiesDialog {
  struct Answer {
    bool ok = false;
    bool cancel = false;
  };

  // Title, tab strip, lock notice, the selected tab, "Locked" and OK/Cancel. `message` is the
  // Actions tab's last failure.
  static Answer show(ui::kit::Ui& ui, FieldPropertiesForm& state, std::string& message, const ui::Palette& palette,
                     float width) {
    {
      ImFont* heading = ui::theme::semibold_font(ui.context(), 18);
      if (heading != nullptr) ImGui::PushFont(heading);
      ui::kit::label(ui, tr(field_dialog_title(state.kind)));
      if (heading != nullptr) ImGui::PopFont();
    }
    ui::kit::space_between(6);
    tab_strip(ui, state, palette);
    ui::kit::space_between(6);
    const bool locked = field_body_locked(state);
    if (locked) {
      const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::to_color(palette.text_secondary));
      ui::kit::label(ui, tr("This field is locked. Unlock it to change its properties."));
    }
    bool submit = false;
    {
      const ui::kit::ChildGuard scroll("field-properties-body", ImVec2(width, 380), false, 0);
      body(ui, locked, state, submit, message, palette);
    }
    ui::kit::space_between(8);
    (void)ui::kit::check_box(ui, tr("Locked"), state.locked);
    ui::kit::space_before_end_row(6);
    const ConfirmAnswer answer = ok_cancel_row(ui, true, width, palette);
    return {answer.confirmed || submit, answer.cancelled};
  }

  // The buttons of the kind's tabs; a click chooses the tab.
  static void tab_strip(ui::kit::Ui& ui, FieldPropertiesForm& state, const ui::Palette& palette) {
    const auto tabs = field_tabs(state.kind);
    if (std::ranges::find(tabs, state.tab) == tabs.end()) state.tab = FieldPropertiesTab::General;
    for (std::size_t i = 0; i < tabs.size(); ++i) {
      // The buttons' own margins part them; the eight tabs of a text field in German fill the row.
      if (i > 0) ImGui::SameLine(0, 0);
      if (ui::kit::choice_button(ui, tr(field_tab_label(tabs[i])), state.tab == tabs[i], palette).clicked) {
        state.tab = tabs[i];
      }
    }
  }

  // The selected tab, every widget disabled while `locked`; Enter in the name sets `submit`.
  static void body(ui::kit::Ui& ui, bool locked, FieldPropertiesForm& state, bool& submit, std::string& message,
                   const ui::Palette& palette) {
    const field_dialog::TabContext tab{ui, palette, !locked};
    switch (state.tab) {
      case FieldPropertiesTab::General: field_dialog::general_tab(tab, state, submit); return;
      case FieldPropertiesTab::Appearance: field_dialog::appearance_tab(tab, state); return;
      case FieldPropertiesTab::Position: field_dialog::position_tab(tab, state); return;
      case FieldPropertiesTab::Options: field_dialog::options_tab(tab, state); return;
      case FieldPropertiesTab::Format: field_dialog::format_tab(tab, state); return;
      case FieldPropertiesTab::Validate: field_dialog::validate_tab(tab, state); return;
      case FieldPropertiesTab::Calculate: field_dialog::calculate_tab(tab, state); return;
      case FieldPropertiesTab::Actions: field_dialog::actions_tab(tab, state, message); return;
    }
  }
};

// The fields of a document whose objects are not loaded, as far as its inspection tells them: a
// field for each name, with one widget for each place it is shown.
std::vector<forms::FormField> fields_from_inspection(const render::DocumentInspection& inspection) {
  std::vector<forms::FormField> fields;
  for (const render::FieldInfo& shown : inspection.fields) {
    auto field = std::ranges::find(fields, shown.name, &forms::FormField::name);
    if (field == fields.end()) {
      forms::FormField added;
      added.name = shown.name;
      added.kind = static_cast<forms::FieldKind>(shown.kind.value_or(render::FieldKind::Text));
      if (shown.value) added.values.push_back(*shown.value);
      added.tooltip = shown.tooltip;
      fields.push_back(std::move(added));
      field = fields.end() - 1;
    }
    forms::FieldWidget place;
    place.page = shown.page_index;
    if (shown.rect) place.rect = {(*shown.rect)[0], (*shown.rect)[1], (*shown.rect)[2], (*shown.rect)[3]};
    field->widgets.push_back(place);
  }
  return fields;
}

}  // namespace

bool FormDataArea::open_field_properties(const std::string& full_name, std::size_t widget) {
  const DocumentTab* tab = app_.active_tab();
  const engine::DocumentSession* session = tab != nullptr ? app_.engine().find(tab->document_id) : nullptr;
  if (session == nullptr) return false;
  const cos::CosDocument* document = session->document ? &*session->document : nullptr;
  const std::vector<forms::FormField> fields =
      document != nullptr ? forms::collect_fields(*document) : fields_from_inspection(session->inspection);
  auto record = field_properties_record(document, fields, full_name, widget);
  if (!record) return false;
  state_.field_properties_form = std::move(*record);
  state_.action_message.clear();
  app_.open_dialog(ModalDialog::of(ModalDialog::Kind::FieldProps));
  return true;
}

void FormDataArea::draw_field_properties_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  if (!state_.field_properties_form || app_.active_tab() == nullptr) {
    outcome.close = true;
    return;
  }
  const FieldPropertiesDialog::Answer answer =
      FieldPropertiesDialog::show(app_.ui(), *state_.field_properties_form, state_.action_message, palette, width);
  if (answer.ok) outcome.field_props = true;
  if (answer.ok || answer.cancel) outcome.close = true;
}

void FormDataArea::apply_field_properties() {
  if (!state_.field_properties_form) return;
  const FieldPropertiesForm state = std::move(*state_.field_properties_form);
  state_.field_properties_form.reset();
  forms::FieldProperties change = state.diff_field_properties();
  if (change.empty()) return;
  const bool renamed = change.name.has_value();
  if (!app_.apply_edit({engine::EditOperation::SetFieldProperties{state.full_name, std::move(change)}})) return;
  if (DocumentTab* tab = app_.active_tab()) {
    tab->view.primary_field = FieldWidgetRef{renamed ? state.name_after_change() : state.full_name, state.widget_index};
  }
}

}  // namespace quirelet::gui
