// The Document Properties dialog: its tab bar and the Description, Initial View, Security,
// Fonts and Advanced tabs, drawn as one grid of labels and values; OK hands the differences of
// the edit copies to the hub.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "dialogs/dialog_buttons.hpp"
#include "dialogs/document_dialogs_area.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/label_grid.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"
#include "quirelet/ui/theme/interface_fonts.hpp"

namespace quirelet::gui {
namespace {

using ui::tr;
using Magnification = organize::InitialMagnification;

constexpr std::array<const char*, 5> kTabLabels = {"Description", "Initial View", "Security", "Fonts", "Advanced"};

// The label column is at least this wide; a wider label widens it.
constexpr float kLeastLabelWidth = 140;

struct Grid {
  ui::kit::Ui& ui;
  const ui::Palette& palette;
  float* widest_label;

  void measure(std::string_view text) const {
    *widest_label = std::max(*widest_label, ImGui::CalcTextSize(text.data(), text.data() + text.size()).x);
  }
  // A label in the weaker colour beside a control, on the control's text line.
  void label_cell(std::string_view key, float beside_height = 0) const {
    const std::string_view text = key.empty() ? std::string_view() : tr(key);
    measure(text);
    const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::to_color(palette.text_secondary));
    ui::kit::control_row_label(ui, text, beside_height);
  }
  // A label that is the document's own text (a font's name), not a translation key.
  void data_label_cell(std::string_view text) const {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    measure(text);
    const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::to_color(palette.text_secondary));
    ui::kit::label(ui, text);
  }
  // A label and a value, both plain text from the row's top; an empty value is a dash in the
  // weaker colour.
  void properties_row(std::string_view key, std::string_view value, bool translate_value = false) const {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    {
      const std::string_view text = tr(key);
      measure(text);
      const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::to_color(palette.text_secondary));
      ui::kit::label(ui, text);
    }
    ImGui::TableNextColumn();
    if (value.empty()) {
      const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::to_color(palette.text_weak));
      ui::kit::label(ui, "\u2014");
    } else {
      ui::kit::label(ui, translate_value ? tr(value) : value);
    }
  }
  // A heading alone on its row, in the semibold face at 12.5 points.
  void heading(std::string_view text) const {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImFont* face = ui::theme::semibold_font(ui.context(), 12.5F);
    if (face != nullptr) ImGui::PushFont(face);
    ui::kit::label(ui, tr(text));
    if (face != nullptr) ImGui::PopFont();
  }
};

// The translation key of a yes-or-no value.
std::string_view yes_no_text(bool yes) {
  return yes ? "Yes" : "No";
}

// The five tabs in one row; the tab clicked in this frame, if any.
std::optional<PropertiesTab> properties_tab_bar(ui::kit::Ui& ui, PropertiesTab current, const ui::Palette& palette) {
  std::optional<PropertiesTab> chosen;
  for (std::size_t i = 0; i < kTabLabels.size(); ++i) {
    if (i > 0) ImGui::SameLine(0, 14);
    if (ui::kit::choice_button(ui, tr(kTabLabels[i]), i == static_cast<std::size_t>(current), palette).clicked) {
      chosen = static_cast<PropertiesTab>(i);
    }
  }
  return chosen;
}

// The earlier saved versions of an incrementally saved file, the most recent first; only the
// twelve most recent are offered, and the current one needs no button.
void revision_buttons(ui::kit::Ui& ui, const Grid& grid, std::size_t revisions, DialogOutcome& outcome) {
  if (revisions < 2) return;
  constexpr std::size_t kMostOffered = 12;
  grid.properties_row("Revisions", std::to_string(revisions));
  const std::size_t last = revisions > kMostOffered ? revisions - kMostOffered : 1;
  for (std::size_t k = revisions - 1; k >= last; --k) {
    const auto pressed =
        ui::kit::button(ui, ui::fill_placeholders(tr("View revision {n}"), {{"n", std::to_string(k)}}));
    ui::kit::hover_text(ui, pressed, tr("Open the file as it was saved then"));
    if (pressed.clicked) outcome.open_revision = k;
  }
}

// What the Security tab offers: protecting an unprotected document, or changing or removing
// the protection it has.
void security_tab_buttons(ui::kit::Ui& ui, const Grid& grid, bool protected_now, DialogOutcome& outcome) {
  grid.label_cell("");
  if (!protected_now) {
    if (ui::kit::button(ui, tr("Protect using password\u2026")).clicked) outcome.command = "protect.password";
    return;
  }
  if (ui::kit::button(ui, tr("Change settings\u2026")).clicked) outcome.command = "protect.password";
  ImGui::SameLine();
  if (ui::kit::button(ui, tr("Remove security")).clicked) outcome.command = "protect.remove";
}

// The notes of the repair made on loading, one line each, in order.
void repair_log_lines(ui::kit::Ui& ui, const std::vector<std::string>& notes) {
  for (const std::string& note : notes) ui::kit::label(ui, note);
}

std::vector<std::string> translated(std::span<const char* const> texts) {
  std::vector<std::string> out;
  for (const char* text : texts) out.emplace_back(tr(text));
  return out;
}

std::string optional_or_empty(const std::optional<std::string>& text) {
  return text.value_or("");
}

// The navigation tab's drop-down: the five panels a reader may open beside the first page.
void initial_view_page_mode_choices(ui::kit::Ui& ui, organize::InitialPageMode& mode) {
  const auto navigation = static_cast<std::size_t>(mode);
  std::size_t picked = navigation;
  const std::string navigation_text = navigation_closed_text(navigation);
  if (ui::kit::choice_box(ui, tr("Navigation tab"), tr(navigation_text), translated(kNavigationLabels), navigation,
                          picked, 260)
          .changed) {
    mode = static_cast<organize::InitialPageMode>(picked);
  }
}

void draw_initial_view_controls(ui::kit::Ui& ui, const Grid& grid, engine::InitialViewSettings& view,
                                std::uint64_t pages, const ui::Palette& palette) {
  grid.heading("Layout and Magnification");
  grid.label_cell("Navigation tab");
  initial_view_page_mode_choices(ui, view.page_mode);
  grid.label_cell("Page layout");
  const auto layout = static_cast<std::size_t>(view.page_layout);
  std::size_t picked = layout;
  const auto layouts = translated(kLayoutLabels);
  if (ui::kit::choice_box(ui, tr("Page layout"), layouts[layout], layouts, layout, picked, 260).changed) {
    view.page_layout = static_cast<organize::InitialPageLayout>(picked);
  }
  grid.label_cell("Magnification");
  std::vector<std::string> zooms = translated(kMagnificationLabels);
  std::optional<std::size_t> marked;
  std::string closed;
  if (view.magnification.kind == Magnification::Kind::Percent) {
    closed = percent_text(view.magnification.percent);
    for (std::size_t i = 0; i < kMagnificationPercents.size(); ++i) {
      if (view.magnification.percent == kMagnificationPercents[i]) marked = zooms.size() + i;
    }
  } else {
    marked = static_cast<std::size_t>(view.magnification.kind);
    closed = zooms[*marked];
  }
  for (const int percent : kMagnificationPercents) zooms.push_back(percent_text(percent));
  picked = 0;
  if (ui::kit::choice_box(ui, tr("Magnification"), closed, zooms, marked, picked, 260).changed) {
    if (picked < kMagnificationLabels.size()) {
      view.magnification = {static_cast<Magnification::Kind>(picked), 0};
    } else {
      view.magnification = {Magnification::Kind::Percent,
                            double(kMagnificationPercents[picked - kMagnificationLabels.size()])};
    }
  }
  grid.label_cell("Open to page");
  std::uint64_t shown = std::min<std::uint64_t>(view.open_page + 1, std::max<std::uint64_t>(pages, 1));
  if (ui::kit::number_field(ui, tr("Open to page"), shown, 1, std::max<std::uint64_t>(pages, 1)).changed) {
    view.open_page = shown - 1;
  }
  ImGui::SameLine();
  ui::kit::label(ui, ui::fill_placeholders(tr("of {pages}"), {{"pages", std::to_string(pages)}}));
  grid.heading("Window Options");
  grid.label_cell("");
  (void)ui::kit::check_box(ui, tr("Resize window to initial page"), view.fit_window);
  (void)ui::kit::check_box(ui, tr("Center window on screen"), view.center_window);
  (void)ui::kit::check_box(ui, tr("Open in Full Screen mode"), view.full_screen);
  ui::kit::align_text_within(ui::kit::kRadioOptionHeight);
  ui::kit::label(ui, tr("Show:"));
  ImGui::SameLine();
  // Two choices on one row after the label: each is as wide as its label, as the fixed-width
  // rows of a list would carry the second one past the dialog's body.
  if (ui::kit::inline_radio_option(ui, tr("File Name"), !view.display_doc_title, palette).clicked) {
    view.display_doc_title = false;
  }
  ImGui::SameLine();
  if (ui::kit::inline_radio_option(ui, tr("Document Title"), view.display_doc_title, palette).clicked) {
    view.display_doc_title = true;
  }
  grid.heading("User Interface Options");
  grid.label_cell("");
  (void)ui::kit::check_box(ui, tr("Hide menu bar"), view.hide_menubar);
  (void)ui::kit::check_box(ui, tr("Hide toolbars"), view.hide_toolbar);
  (void)ui::kit::check_box(ui, tr("Hide window controls"), view.hide_window_ui);
}

}  // namespace

void DocumentDialogsArea::load_properties_drafts() {
  if (!app_.dialog_is_open(ModalDialog::Kind::Properties)) {
    forget_properties_drafts();
    return;
  }
  const DocumentTab* tab = app_.active_tab();
  if (tab == nullptr || (forms_.info_draft && forms_.info_draft->document == tab->document_id)) return;
  const engine::DocumentSession* session = app_.engine().find(tab->document_id);
  if (session == nullptr) return;
  forms_.info_draft = InfoDraft{tab->document_id, current_info_texts(*session)};
  forms_.view_draft = InitialViewDraft{tab->document_id, current_initial_view(*session)};
}

void DocumentDialogsArea::forget_properties_drafts() {
  forms_.info_draft.reset();
  forms_.view_draft.reset();
}

std::vector<engine::EditOperation> DocumentDialogsArea::build_properties_edits() const {
  if (!forms_.info_draft) return {};
  const engine::DocumentSession* session = app_.engine().find(forms_.info_draft->document);
  if (session == nullptr) return {};
  return properties_edits(current_info_texts(*session), current_initial_view(*session), *forms_.info_draft,
                          forms_.view_draft ? &*forms_.view_draft : nullptr);
}

void DocumentDialogsArea::apply_properties() {
  if (auto edits = build_properties_edits(); !edits.empty()) {
    (void)app_.apply_edit({engine::EditOperation::Batch{"Change document properties", std::move(edits)}});
  }
}

void DocumentDialogsArea::DocumentPropertiesDialog(PropertiesTab tab, const engine::DocumentSession& session,
                                                   const ui::Palette& palette, DialogOutcome& outcome) {
  const render::DocumentInspection& inspection = session.inspection;
  const bool may_edit = may_edit_properties(session);
  const Grid grid{app_.ui(), palette, &properties_widest_label_};
  switch (tab) {
    case PropertiesTab::Description: {
      const auto bytes =
          std::span(reinterpret_cast<const std::uint8_t*>(session.display_name.data()), session.display_name.size());
      grid.properties_row("File", base::utf8_lossy(bytes));
      const std::array<const std::optional<std::string>*, 4> stored = {&inspection.title, &inspection.author,
                                                                       &inspection.subject, &inspection.keywords};
      for (std::size_t i = 0; i < kInfoKeys.size(); ++i) {
        if (may_edit && forms_.info_draft) {
          grid.label_cell(kInfoKeys[i]);
          ui::kit::TextFieldOptions entry;
          entry.width = 420;
          (void)ui::kit::text_field(app_.ui(), tr(kInfoKeys[i]), forms_.info_draft->texts[i], entry);
        } else {
          grid.properties_row(kInfoKeys[i], optional_or_empty(*stored[i]));
        }
      }
      grid.properties_row("Application", optional_or_empty(inspection.creator));
      grid.properties_row("PDF producer", optional_or_empty(inspection.producer));
      break;
    }
    case PropertiesTab::InitialView:
      if (forms_.view_draft) {
        const ui::kit::DisabledGuard disabled(!may_edit);
        draw_initial_view_controls(app_.ui(), grid, forms_.view_draft->settings, inspection.pages.size(), palette);
      }
      break;
    case PropertiesTab::Security: {
      const auto description = engine::describe_encryption(session);
      const auto rows = security_rows(description);
      // The buttons stand under how the document was opened, before what it allows.
      const std::size_t before_buttons = description ? std::min<std::size_t>(3, rows.size()) : rows.size();
      for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i == before_buttons && may_change_security(session)) {
          security_tab_buttons(app_.ui(), grid, description.has_value(), outcome);
        }
        grid.properties_row(rows[i].first, rows[i].second, rows[i].first != "Encryption");
      }
      if (before_buttons == rows.size() && may_change_security(session)) {
        security_tab_buttons(app_.ui(), grid, description.has_value(), outcome);
      }
      break;
    }
    case PropertiesTab::Fonts:
      if (inspection.fonts.empty()) grid.properties_row("Fonts", "No fonts are referenced by the pages.", true);
      for (const render::FontSummary& font : inspection.fonts) {
        grid.data_label_cell(font.name);
        ImGui::TableNextColumn();
        ui::kit::label(app_.ui(), font_description(font));
      }
      break;
    case PropertiesTab::Advanced: {
      grid.properties_row("PDF version", inspection.pdf_version);
      grid.properties_row("Location", session.path ? session.path->string() : std::string());
      grid.properties_row("File size", file_size_text(inspection.file_size));
      grid.properties_row("Page size", inspection.pages.empty()
                                           ? std::string()
                                           : page_size_text(inspection.pages[0].width, inspection.pages[0].height));
      grid.properties_row("Number of pages", std::to_string(inspection.pages.size()));
      grid.properties_row("Tagged PDF", yes_no_text(inspection.tagged), true);
      grid.properties_row("Form fields", std::to_string(inspection.fields.size()));
      grid.properties_row("Comments", std::to_string(inspection.annotations.size()));
      grid.properties_row("Layers", std::to_string(inspection.layers.size()));
      grid.properties_row("Attachments", std::to_string(inspection.attachments.size()));
      grid.properties_row("JavaScript", yes_no_text(inspection.has_javascript), true);
      if (session.document) revision_buttons(app_.ui(), grid, session.document->revision_ends().size(), outcome);
      if (forms_.view_draft) {
        const ui::kit::DisabledGuard disabled(!may_edit);
        engine::InitialViewSettings& view = forms_.view_draft->settings;
        grid.label_cell("Binding", ui::kit::kRadioOptionHeight);
        if (ui::kit::radio_option(app_.ui(), tr("Left Edge"), !view.right_to_left, palette).clicked) {
          view.right_to_left = false;
        }
        ImGui::SameLine();
        if (ui::kit::radio_option(app_.ui(), tr("Right Edge"), view.right_to_left, palette).clicked) {
          view.right_to_left = true;
        }
        grid.label_cell("Language");
        std::string language = view.lang.value_or("");
        ui::kit::TextFieldOptions entry;
        entry.width = 160;
        entry.hint = tr("e.g. en-US");
        if (ui::kit::text_field(app_.ui(), tr("Language"), language, entry).changed) {
          const std::string_view trimmed = base::trim_unicode_white_space(language);
          view.lang = trimmed.empty() ? std::nullopt : std::optional<std::string>(trimmed);
        }
      }
      const std::vector<std::string> none;
      const std::vector<std::string>& repairs = session.document ? session.document->repair_notes() : none;
      grid.properties_row("Repairs", repairs.empty() ? std::string("None") : std::to_string(repairs.size()),
                          repairs.empty());
      if (!repairs.empty()) {
        grid.label_cell("");
        if (ui::kit::collapsible_heading(app_.ui(), tr("Repair log"))) {
          repair_log_lines(app_.ui(), repairs);
        }
      }
      break;
    }
  }
}

void DocumentDialogsArea::draw_properties_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  const auto tab_index = std::min<std::size_t>(outcome.shown.payload, kTabLabels.size() - 1);
  if (const auto chosen = properties_tab_bar(app_.ui(), static_cast<PropertiesTab>(tab_index), palette)) {
    outcome.next.payload = static_cast<std::uint8_t>(*chosen);
  }
  ImGui::Separator();
  const engine::DocumentSession* session = active_session();
  if (session == nullptr) return;
  {
    const ui::kit::StyleVarGuard spacing(ImGuiStyleVar_CellPadding, ImVec2(9, 4));
    const ImGuiTableFlags flags = ImGuiTableFlags_ScrollY | ImGuiTableFlags_SizingFixedFit;
    // Every tab's rows stand in one scroll area 460 points high, not one fitted to the tab's rows:
    // a body fitted to each tab resizes the dialog over the frames after a tab is chosen, and the
    // centred dialog then moves the tab row from under the pointer, so a click lands beside it.
    // At least 140 points, and as wide as the widest label of the last frame so that a long font
    // name stands on one line instead of breaking inside the word; never more than half the body.
    const float labels_width =
        std::clamp(std::ceil(std::exchange(properties_widest_label_, 0.0F)), kLeastLabelWidth, width / 2);
    if (ImGui::BeginTable("properties-grid", 2, flags, ImVec2(width, 460))) {
      ImGui::TableSetupColumn("labels", ImGuiTableColumnFlags_WidthFixed, labels_width);
      ImGui::TableSetupColumn("values", ImGuiTableColumnFlags_WidthStretch);
      DocumentPropertiesDialog(static_cast<PropertiesTab>(tab_index), *session, palette, outcome);
      ImGui::EndTable();
    }
  }
}

}  // namespace quirelet::gui
