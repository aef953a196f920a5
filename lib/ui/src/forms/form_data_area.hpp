#pragma once
// The field properties dialog and form data moved through files: exporting field values and
// comments, importing them, merging many files into one spreadsheet and a push button's icon
// picked from a file. It keeps the dialog's record between frames and reaches the rest of the
// window through its context only.
#include <cstddef>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/area_context.hpp"
#include "forms/form_dialogs.hpp"
#include "quirelet/engine/form_data.hpp"

namespace quirelet::gui {

// One picked data file as the merge takes it: its file name and its whole contents.
using MergeSource = engine::NamedBytes;

// The merged spreadsheet waiting for the path the save dialog gives.
struct MergedSpreadsheet {
  std::string csv;
  std::size_t file_count = 0;
};

class FormDataArea {
 public:
  explicit FormDataArea(AreaContext& app) : app_(app) {}

  // The field properties of the primary field and the form data and comment files commands;
  // false when the id is not one of them.
  bool run_command(const engine::CommandSpec& command);
  // "field-properties" opens the dialog for a field named so, "button-icon" asks for the icon of
  // a push button; none for other keys.
  std::optional<std::expected<void, std::string>> set_option(const std::string& key, const std::string& value);
  // Opens the field properties of `full_name`'s widget `widget` in the active document;
  // false when the document has no such field.
  bool open_field_properties(const std::string& full_name, std::size_t widget);
  // The field properties dialog inside the dialog host's frame, and what its OK hands back.
  void draw_field_properties_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void apply_field_properties();
  // The field properties dialog while it is on show; null otherwise.
  [[nodiscard]] nlohmann::json report() const;
  // Asks for an image file and makes it the icon of the push button `field` of the active
  // document, as one undoable edit.
  void pick_button_icon(const std::string& field);
  // Writes the active document's comments and/or field values to a file the user picks.
  void export_form_data(bool include_comments, bool include_fields);
  // Imports a data file the user picks into the active document as one undoable edit.
  void import_form_data();

 private:
  void export_form_data_to_file(const FormDataExportRequest& request, const std::string& path);
  // The chosen files' handlers: each reads the whole file and says on the status line when it
  // can't; otherwise its edit goes through as one undoable step.
  void import_form_data_from_file(const std::string& path);
  // The icon picker's answer: the first picked file becomes the button's image.
  void button_image_answer(const std::string& field, const std::vector<std::string>& paths);
  void set_button_image_from_file(const std::string& field, const std::string& path);
  [[nodiscard]] std::optional<base::SharedBytes> read_chosen_file(const std::string& path);
  void merge_data_files();
  void save_merged_spreadsheet(std::vector<MergeSource> sources);

  AreaContext& app_;
  FormDialogs state_;
};

}  // namespace quirelet::gui
