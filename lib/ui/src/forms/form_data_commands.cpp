// The forms commands: the field properties of the selected field, and form data and comments
// moved through files the user picks (export, import, and merging many files into one
// spreadsheet).
#include <filesystem>

#include "app/app.hpp"
#include "app/document_files.hpp"
#include "app/picked_files.hpp"
#include "app/save_preset.hpp"
#include "forms/form_data_area.hpp"
#include "forms/form_data_files.hpp"
#include "quirelet/ui/shell/atomic_file.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

using ui::tr;

// The key is looked up in the translations first and filled in afterwards, so a translated text
// can put {name} or {e} wherever its word order needs them.
std::string placeholder_text(std::string_view key, std::initializer_list<ui::Placeholder> pairs) {
  return ui::fill_placeholders(tr(key), pairs);
}

// Copies byte for byte from the range, so zero bytes inside an export survive; nothing here treats
// the data as a terminated string.
std::string as_text(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// Writes the spreadsheet to `path` and says so, or says why it could not; whether it was written.
bool write_merged_spreadsheet(const MergedSpreadsheet& spreadsheet, AreaContext& app, const std::string& path) {
  // The status line is set on both outcomes, so callers have nothing left to report. The result
  // matters only to the preset path, which passes it on; the dialog's handler drops it.
  if (auto written = ui::shell::write_file_atomically(path, spreadsheet.csv); !written) {
    app.set_status(placeholder_text("Couldn't write {name}: {e}", {{"name", path}, {"e", written.error()}}));
    return false;
  }
  app.set_status(merged_notice(spreadsheet.file_count, path));
  return true;
}

}  // namespace

// The result says whether the id belongs to this area, not whether anything happened: with no
// document open or no field selected, "form.field.properties" does nothing and still returns true.
bool FormDataArea::run_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  if (id == "form.field.properties") {
    const DocumentTab* tab = app_.active_tab();
    if (const auto field = tab != nullptr ? tab->selected_field() : std::nullopt) {
      (void)open_field_properties(field->full_name, field->widget);
    }
  } else if (id == "form.merge_data") {
    merge_data_files();
  } else {
    return false;
  }
  return true;
}

void FormDataArea::export_form_data(bool include_comments, bool include_fields) {
  // Typed field values are committed by the page's field editor before any command runs; text
  // typed with Fill & Sign is committed here, so that the file holds what the page shows.
  if (!app_.flush_pending_edits()) return;
  // Looked up only after the flush above has succeeded. No active tab and a tab whose document the
  // engine doesn't find both end as a null session, and the export stops without a message.
  const DocumentTab* tab = app_.active_tab();
  const engine::DocumentSession* session = tab != nullptr ? app_.engine().find(tab->document_id) : nullptr;
  if (session == nullptr) return;
  // The save dialog answers through a callback, so the request carries the document's id and the
  // two choices by value rather than the tab or session pointers, which may no longer hold by
  // then.
  const FormDataExportRequest request{tab->document_id, include_comments, include_fields};
  platform::FileDialogSpec dialog;
  // Fields decide the title: exporting both comments and fields is titled "Export form data", and
  // "Export comments" appears only when fields are left out.
  dialog.title = std::string(tr(include_fields ? "Export form data" : "Export comments"));
  dialog.file_name = form_data_file_name(session->display_name);
  dialog.filters = {{"XFDF", {"xfdf"}}, {"FDF", {"fdf"}}};
  // XML, CSV and text are offered only when field values are exported; an export of comments alone
  // is limited to XFDF and FDF.
  if (include_fields) {
    dialog.filters.push_back({"XML", {"xml"}});
    dialog.filters.push_back({"CSV", {"csv"}});
    dialog.filters.push_back({std::string(tr("Text")), {"txt"}});
  }
  app_.request_file_dialog(platform::FileDialogKind::SaveFile, std::move(dialog), {},
                           [this, request](App& app, std::vector<std::string> paths) {
                             // Only a tab with something still typed on it comes to the front to have it committed;
                             // a refusal there ends the export before anything is written.
                             if (app.prepare_document_for_save(request.document_id))
                               export_form_data_to_file(request, paths.front());
                           });
}

void FormDataArea::export_form_data_to_file(const FormDataExportRequest& request, const std::string& path) {
  // The format follows from the path that came back, not from the filter chosen in the dialog,
  // which isn't passed on to the handler.
  const auto format = static_cast<std::uint8_t>(form_data_format_for(path));
  auto bytes =
      app_.engine().export_form_data(request.document_id, format, request.include_comments, request.include_fields);
  // The whole export is built in memory first, so an engine failure ends here with no file
  // written.
  if (!bytes) {
    app_.set_status(bytes.error().describe());
    return;
  }
  if (auto written = ui::shell::write_file_atomically(path, as_text(*bytes)); !written) {
    app_.set_status(placeholder_text("Couldn't write {name}: {e}", {{"name", path}, {"e", written.error()}}));
    return;
  }
  app_.set_status(placeholder_text("Exported to {path}", {{"path", path}}));
}

void FormDataArea::import_form_data() {
  platform::FileDialogSpec dialog;
  dialog.title = std::string(tr("Import data"));
  dialog.filters = {{std::string(tr("Comment and form data")), {"xfdf", "fdf", "xml", "csv", "txt"}}};
  // Unlike the export, which carries a document id in its request, the import hands the dialog a
  // binding made from the tab active now, because its edit later goes through apply_edit without
  // naming a document.
  app_.request_file_dialog(platform::FileDialogKind::OpenFile, std::move(dialog), DocumentBinding::of_active_tab(app_),
                           [this](App&, std::vector<std::string> paths) { import_form_data_from_file(paths.front()); });
}

// An empty result means the failure is already on the status line, so callers just skip their edit
// and add no message of their own.
std::optional<base::SharedBytes> FormDataArea::read_chosen_file(const std::string& path) {
  auto bytes = read_whole_file(path);
  if (bytes) return std::move(*bytes);
  app_.set_status(placeholder_text("Couldn't read {name}: {e}", {{"name", path}, {"e", bytes.error()}}));
  return std::nullopt;
}

void FormDataArea::import_form_data_from_file(const std::string& path) {
  if (auto bytes = read_chosen_file(path)) {
    (void)app_.apply_edit({engine::EditOperation::ImportFormData{picked_file_name(path), std::move(*bytes)}});
  }
}

// An empty answer changes nothing, and paths after the first are ignored.
void FormDataArea::button_image_answer(const std::string& field, const std::vector<std::string>& paths) {
  if (!paths.empty()) set_button_image_from_file(field, paths.front());
}

void FormDataArea::set_button_image_from_file(const std::string& field, const std::string& path) {
  if (auto bytes = read_chosen_file(path)) {
    (void)app_.apply_edit({engine::EditOperation::SetButtonImage{field, std::move(*bytes)}});
  }
}

void FormDataArea::pick_button_icon(const std::string& field) {
  platform::FileDialogSpec dialog;
  dialog.title = std::string(tr("Select Icon"));
  dialog.filters = {
      {std::string(tr("Images")), {"png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp", "jp2", "j2k", "jpx"}}};
  // The field name is captured by value, since the reference passed in may be gone when the picker
  // answers.
  app_.request_file_dialog(platform::FileDialogKind::OpenFile, std::move(dialog), DocumentBinding::of_active_tab(app_),
                           [this, field](App&, std::vector<std::string> paths) { button_image_answer(field, paths); });
}

void FormDataArea::merge_data_files() {
  platform::FileDialogSpec dialog;
  dialog.title = std::string(tr("Select data files to merge"));
  dialog.filters = {{std::string(tr("Form data and PDF forms")), {"fdf", "xfdf", "pdf"}}};
  app_.request_file_dialog(
      platform::FileDialogKind::OpenFiles, std::move(dialog), {}, [this](App&, std::vector<std::string> paths) {
        std::vector<MergeSource> sources;
        // All or nothing: the first unreadable file ends the merge and drops what was read before
        // it. If the third of five files fails, nothing is merged and the status line names that
        // file.
        for (const std::string& path : paths) {
          const std::string name = std::filesystem::path(path).filename().string();
          auto bytes = read_whole_file(path);
          if (!bytes) {
            app_.set_status(placeholder_text("Couldn't read {name}: {e}", {{"name", name}, {"e", bytes.error()}}));
            return;
          }
          sources.push_back({name, std::move(*bytes)});
        }
        if (!sources.empty()) save_merged_spreadsheet(std::move(sources));
      });
}

void FormDataArea::save_merged_spreadsheet(std::vector<MergeSource> sources) {
  auto merged = engine::merge_form_data_to_csv(sources);
  if (!merged) {
    app_.set_status(merged.error().describe());
    return;
  }
  // The count is the number of files picked, not of rows in the spreadsheet; it is what the
  // closing notice reports.
  MergedSpreadsheet spreadsheet{std::move(merged->csv), sources.size()};
  // When the preset answers, no dialog is shown. This writer only borrows the spreadsheet, whereas
  // the dialog's handler below outlives this function and so takes it over by move; that move must
  // stay after this call.
  if (save_answered_by_preset(app_.preset_path(), [&](const std::string& path) {
        return write_merged_spreadsheet(spreadsheet, app_, path);
      })) {
    return;
  }
  platform::FileDialogSpec dialog;
  dialog.title = std::string(tr("Save the spreadsheet"));
  dialog.filters = {{"CSV", {"csv"}}};
  dialog.file_name = "report.csv";
  app_.request_file_dialog(platform::FileDialogKind::SaveFile, std::move(dialog), {},
                           [spreadsheet = std::move(spreadsheet), this](App&, std::vector<std::string> paths) {
                             (void)write_merged_spreadsheet(spreadsheet, app_, paths.front());
                           });
}

// Three outcomes: none for a key that isn't handled here, an error text for a handled key that
// can't be carried out, and an empty success.
std::optional<std::expected<void, std::string>> FormDataArea::set_option(const std::string& key,
                                                                         const std::string& value) {
  if (key == "button-icon") {
    if (app_.active_tab() == nullptr) return std::unexpected("`" + key + "` needs an open document");
    // Success here means only that the picker was requested. A file that can't be read later shows
    // up on the status line, not in this result.
    pick_button_icon(value);
    return std::expected<void, std::string>();
  }
  if (key != "field-properties") return std::nullopt;
  if (app_.active_tab() == nullptr) return std::unexpected("`" + key + "` needs an open document");
  // An option carries just a name, so the dialog opens on the field's first widget, index 0.
  if (!open_field_properties(value, 0)) return std::unexpected("there is no field named " + value);
  return std::expected<void, std::string>();
}

nlohmann::json FormDataArea::report() const {
  // The record is kept between frames, so its presence alone doesn't show that the dialog is up;
  // both tests must hold. The nullptr becomes a JSON null.
  if (!state_.field_properties_form || !app_.dialog_is_open(ModalDialog::Kind::FieldProps)) return nullptr;
  const FieldPropertiesForm& state = *state_.field_properties_form;
  // Pages are reported counting from 1, so page_index 2 reads as 3. "changes" is worked out afresh
  // from the snapshot on each call, so undoing an edit by hand in the dialog turns it back to
  // false.
  return {{"field", state.full_name},
          {"widget", state.widget_index},
          {"page", state.page_index + 1},
          {"title", field_dialog_title(state.kind)},
          {"tab", field_tab_label(state.tab)},
          {"locked_notice", field_body_locked(state)},
          {"changes", !state.diff_field_properties().empty()}};
}

}  // namespace quirelet::gui
