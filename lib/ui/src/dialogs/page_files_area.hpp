#pragma once
// The dialogs that move pages between the open document and files (Extract pages, Split document,
// Insert pages from file, Replace pages, Revert) and the Duplicate Field dialog: their forms, the
// folder and file answers they wait for, and the edits their OK makes. It reaches the window
// through its context only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/area_context.hpp"
#include "dialogs/dialog_page_files.hpp"
#include "dialogs/dialog_state.hpp"
#include "forms/field_copies.hpp"
#include "quirelet/platform/file_dialog.hpp"

namespace quirelet::gui {

class PageFilesArea {
 public:
  explicit PageFilesArea(AreaContext& app) : app_(app) {}

  // "page.extract", "page.split", "file.revert" and "page.replace"; false for
  // other ids.
  bool run_command(std::string_view id);
  void draw_extract_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void draw_split_dialog(DialogOutcome& outcome, const ui::Palette& palette);
  void draw_replace_pages_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void draw_revert_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  // Opens the Duplicate Field dialog for the field `field_name` of the active document.
  void open_duplicate_field_dialog(std::string field_name);
  void draw_duplicate_field_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  // Copies the field as the dialog's OK asked; the field it was opened for is let go first.
  void apply_duplicate_field(const engine::EditOperation& copies);
  // What each dialog's OK asks for.
  void extract_pages();
  void split_document(const SplitRequest& request);
  void replace_pages_from_dialog();
  // Asks for the files to insert at the organizer's insertion point as it stands.
  void ask_for_pages_to_insert();
  // Forgets the organizer's insertion point and asks for the files to insert; without a document,
  // "Open a document first".
  void insert_pages_command();
  // Keeps a file picked to replace pages with, its pages counted, for the Replace Pages dialog it
  // opens; "Couldn't use {name}: {e}" when its pages can't be counted.
  void replace_pages_from_file(std::string name, base::SharedBytes bytes);

 private:
  void write_extracted_files(const PendingExtraction& pending, const std::string& folder);
  void replace_pages_command();
  [[nodiscard]] std::optional<std::uint64_t> active_document() const;

  AreaContext& app_;
  PageFileForms forms_;
  DuplicateFieldForm duplicate_field_;
};

// Writes each file into `folder` in turn, stopping at the first failure, and says on the status
// line what was written or what failed; true when all were.
bool write_files_to_folder(AreaContext& app, const std::vector<FileToSave>& files, const std::string& folder);
// Asks for a folder under `title`, even for one file, and writes the files into it there.
void save_files_to_folder(AreaContext& app, std::vector<FileToSave> files, std::string title);
// The save dialog's answer of save_file_as: the file is written to the path chosen.
[[nodiscard]] PickerCallback save_bytes_answer(AreaContext& app, FileToSave file);
// The folder dialog's answer of save_files_to_folder: the files go into the first folder chosen.
[[nodiscard]] PickerCallback write_files_answer(AreaContext& app, std::vector<FileToSave> files);
// Asks for one file's path with a save dialog that suggests its name, and writes it there.
void save_file_as(AreaContext& app, FileToSave file, std::string title, std::vector<platform::FileFilter> filters = {});

}  // namespace quirelet::gui
