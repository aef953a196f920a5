#pragma once
// The combine screen and the action wizard. The combine screen takes the place of the pages while
// no document tab is selected and gathers files into one new document; the wizard, a modal
// dialog, runs a chosen action over files on a thread of its own. They reach the rest of the
// window through their context only.
#include <expected>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/area_context.hpp"
#include "combine/action_wizard.hpp"
#include "combine/combine_action.hpp"
#include "combine/combine_context.hpp"
#include "combine/combine_screen.hpp"
#include "combine/combine_status.hpp"
#include "quirelet/ui/kit/containers.hpp"

namespace quirelet::gui {

// One document tab whose document is open, for the menu that adds open documents: the tab's
// place among all tabs (others are not renumbered when one is left out) and its title.
struct OpenDocumentEntry {
  std::size_t tab;
  std::string title;
};

class CombineArea {
 public:
  explicit CombineArea(AreaContext& app) : app_(app) {}

  // "page.combine" and the "actions.*" commands; false when the id is not one of them.
  bool run_command(const engine::CommandSpec& command);
  // The combine screen (a view of its own while no document tab is selected), drawn, and then the
  // frame's request carried out; false when it is not on show.
  bool combine_screen(ui::kit::Panels& panels);
  // "Add files…": the chosen PDFs go onto the list.
  void pick_files_to_add();
  // "Add folder…" and "Add folder and subfolders…": asks for a folder, whose PDFs then go onto
  // the list in natural order.
  void pick_combine_folder(bool subfolders);
  // The wizard's page on show (the list or the editor) inside the dialog host's frame.
  void draw_wizard_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  // Shows the running action's progress and, once it ends, its result; called every frame.
  void poll_action_job();
  // The user's own actions as the settings record keeps them, and back.
  void load_own_actions(const std::vector<ui::ActionPreset>& saved);
  [[nodiscard]] std::vector<ui::ActionPreset> stored_own_actions() const;
  // The table's column order and widths as the settings record keeps them, and back.
  void load_column_order(const ui::CombineColumnLayout& layout);
  void store_column_order(ui::CombineColumnLayout& layout) const;
  [[nodiscard]] bool shown() const;
  void show_screen();
  // Takes the screen off show; its list stays for the next time it is shown.
  void hide_screen() { screen_.list.active = false; }
  // Whether the screen has its tab in the title bar.
  [[nodiscard]] bool tab_open() const { return screen_.list.open; }
  // Closes the screen's tab and empties its list; when the screen was on show, the last document
  // tab takes its place (the home screen when there is none).
  void close_files();
  // Undo and Redo step through the combine list while its screen is on show; none otherwise.
  [[nodiscard]] std::optional<bool> history_gate(const engine::CommandSpec& command) const;
  bool run_history(const engine::CommandSpec& command);
  // Adds files, and the PDFs of folders, to the combine list and shows the combine screen; the
  // file dialog calls it with its answer.
  void add_paths(const std::vector<std::string>& paths);
  // Adds files already read to the combine list and shows the combine screen.
  void add_combine_files(std::vector<AddedFile> files);
  // Every PDF of `folder` (and of its subfolders when asked), in natural order of their paths.
  void add_combine_folder(const std::filesystem::path& folder, bool subfolders);
  // Runs the wizard's chosen action over the files at `paths`, writing the results into
  // `folder`; the file and folder dialogs call it with their answers.
  void run_action_with_answers(const std::vector<std::string>& paths, const std::string& folder);
  // Asks for the results folder, then runs the action over the files read.
  void start_action_run(const ActionDefinition& action, std::vector<ActionFile> files);
  // The answer of the files dialog: every file read, then start_action_run.
  void run_action_on_picked_files(const ActionDefinition& action, const std::vector<std::string>& paths);
  void add_state(nlohmann::json& report) const;
  // The control options "combine-add" (a path) and "action-run" (the answers of the file and the
  // folder dialogs); none for other keys.
  std::optional<std::expected<void, std::string>> set_option(const std::string& key, const std::string& value);
  // Adds the documents of the tabs at `tabs` as they stand now, unsaved changes included.
  void add_open_documents_to_combine(const std::vector<std::size_t>& tabs);

 private:
  bool run_wizard_command(const engine::CommandSpec& command);
  // Lays the screen out inside its frame: the heading, the hint, the toolbar, the table and the
  // summary.
  void combine_screen_body(CombineScreenContext& context, ui::kit::Panels& panels);
  // Carries out the frame's one request, after the screen is drawn.
  void apply_combine_action(const CombineTableAction& action);
  // Moves a column or puts the columns back, as a header cell asked.
  void apply_header_action(const CombineHeaderAction& action);
  void draw_open_documents_menu();
  // The menu's contents: every open document at once when there are two or more, then each.
  void OpenDocumentsMenu(const std::vector<OpenDocumentEntry>& entries);
  // Opens the unlock popup with its top-left corner at (`x`, `y`): for `row` alone when it is
  // not selected, else for the selected rows that need a password.
  void open_unlock_popup(std::optional<std::size_t> row, float x, float y);
  void draw_unlock_popup();
  // Tries `password` on every row of `ids` that still needs one; true when some row took it (the
  // rows that did get their new status, as one undo step).
  bool unlock_combine_files(const std::vector<std::uint64_t>& ids, const std::string& password);
  void start_combining();
  // The list page's row: New Action…, Edit… and Delete, and at its right end Start and Close.
  void action_wizard_buttons(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void action_run_buttons(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void draw_wizard_editor(const ui::Palette& palette, float width);
  // Start: asks for the files to run the selected action on, then for the results folder.
  void start_selected_action();
  // Every file of a run, read before the run starts; none (the first unreadable one named on
  // the status line) when one cannot be read.
  std::optional<std::vector<ActionFile>> read_action_files(const std::vector<std::string>& paths);
  // The folder dialog's answer: the run starts on the first folder chosen; a cancelled dialog
  // drops it without a word.
  void action_folder_chosen(const ActionDefinition& action, std::vector<ActionFile> files,
                            const std::vector<std::string>& chosen);
  void launch_run(const ActionDefinition& action, std::vector<ActionFile> files, const std::string& folder);
  void add_wizard_state(nlohmann::json& report) const;

  AreaContext& app_;
  CombineScreen screen_;
  ActionWizard wizard_;
};

}  // namespace quirelet::gui
