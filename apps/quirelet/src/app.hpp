#pragma once
// The window program's application object: it owns the widget kit's state and the engine with
// the open documents, one tab each, draws the tab bar, the page view and the status notice,
// carries out the commands of the command table and, with --control FILE, answers the control
// channel.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "action_wizard.hpp"
#include "combine_screen.hpp"
#include "combine_status.hpp"
#include "document_tab.hpp"
#include "organizer_state.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/ui/control/control_bridge.hpp"
#include "quirelet/ui/control/ui_automation.hpp"
#include "quirelet/ui/kit/access.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/shell/shell.hpp"
#include "window_keys.hpp"

namespace quirelet::gui {

// The answer to the unsaved-changes question.
enum class CloseChoice : std::uint8_t { DontSave = 0, Save = 1, Cancel = 2 };

// A close that waits for the unsaved-changes question: one tab, the window, or all tabs.
enum class CloseKind : std::uint8_t { Tab = 0, Window = 1, AllTabs = 2 };
struct PendingClose {
  CloseKind kind = CloseKind::Tab;
  std::uint64_t document_id = 0;
};

class App : public ui::shell::Application, public ui::control::AutomationTarget {
 public:
  explicit App(ui::shell::CreationContext& context);

  // Files dropped on the window ask for a frame to handle them.
  void raw_input_hook(ui::shell::Context& context, ui::shell::InputBatch& input) override;
  void update(ui::shell::Context& context) override;
  void layout(ui::shell::Context& context) override;

  // The one status notice; a new one replaces the last.
  void set_status(std::string text) { status_ = std::move(text); }
  [[nodiscard]] const std::string& status() const noexcept { return status_; }
  // Starts the control server and publishes its port and token in `file`.
  [[nodiscard]] std::expected<void, std::string> start_control(const std::string& file);

  nlohmann::json state_report() override;
  nlohmann::json command_rows() override;
  std::expected<void, std::string> run_command(const std::string& id) override;
  std::expected<void, std::string> set_option(const std::string& key, const std::string& value) override;
  std::expected<bool, std::string> open_path(const std::string& path) override;

  // Documents (app_documents.cpp).
  // Opens `bytes` in a new tab; the error is the engine's reason.
  std::expected<void, std::string> open_file(std::string name, std::optional<std::string> path, base::SharedBytes bytes,
                                             bool activate);
  void close_tab(std::size_t index);
  void request_close_tab(std::size_t index);
  void request_close_all_tabs();
  void resolve_pending_close(ui::shell::Context* context, CloseChoice choice);
  [[nodiscard]] bool tab_has_unsaved_changes(std::size_t index) const;
  bool save_document_to(std::uint64_t document_id, const std::string& path);
  bool save_tab(std::size_t index, bool save_as);
  // Applies one edit to the active document; a failure becomes "{label} failed: {e}".
  void apply_edit(const engine::EditOperation& operation);
  void undo();
  void redo();
  // Throws every change of the active document away, back to the bytes it was last saved as.
  void revert_to_saved();

  // Commands (command_dispatch.cpp).
  [[nodiscard]] bool command_enabled(const engine::CommandSpec& command) const;
  // Runs a command as a menu choice does; false when no row has the id or the gate refused it.
  bool dispatch_command(std::string_view id);

 private:
  [[nodiscard]] const DocumentTab* active_tab() const;
  [[nodiscard]] std::optional<std::uint64_t> active_document() const;
  // The active tab's pages the page commands act on.
  [[nodiscard]] std::vector<std::uint64_t> target_pages() const;
  // Carries out a command that passed the gate; false when this build has no action for it.
  bool run_action(const engine::CommandSpec& command);
  // The commands of documents, history and pages; false when the id is not one of them.
  bool run_document_command(const engine::CommandSpec& command);
  void refuse(const engine::CommandSpec& command);
  void insert_blank_page();
  [[nodiscard]] std::optional<std::size_t> tab_of(std::uint64_t document_id) const;
  [[nodiscard]] std::optional<std::size_t> first_unsaved_tab() const;
  void continue_close(PendingClose request, ui::shell::Context* context);

  // Each area of the window draws itself from its own files; the central area shows one screen.
  void draw_central(ui::kit::Panels& panels, ui::shell::Context& context);

  // Title bar, status line, menus, palette, tool rail, side panels and find bar (title_bar.cpp, chrome_*.cpp).
  void draw_tab_bar();

  // The page view (page_view*.cpp).
  void draw_page_view(ui::shell::Context& context);

  // Home screen, preferences, recent files, pinned folders and recovery (home_*.cpp).
  void draw_home(ui::shell::Context& context);

  // Dialogs (dialog_*.cpp).
  void draw_close_prompt(ui::shell::Context& context);

  // Page organizer, combine screen and action wizard (organizer_*.cpp, combine_*.cpp, wizard_*.cpp).
  // Draws the active tab's page organizer when it is open and carries out what its controls
  // asked; false when the tab shows its pages instead.
  bool draw_organizer_screen(ui::kit::Panels& panels, ui::shell::Context& context);
  void leave_organizer(DocumentTab& view);
  [[nodiscard]] bool organizer_edits_allowed() const;
  bool run_organizer_command(const engine::CommandSpec& command);
  // The organizer's control options ("organize", "grid-zoom"); none for other keys.
  std::optional<std::expected<void, std::string>> set_organizer_option(const std::string& key,
                                                                       const std::string& value);
  // The selected pages of the active tab in ascending order, or its current page alone.
  [[nodiscard]] std::vector<std::uint64_t> organizer_target_pages() const;
  void apply_organizer_requests();
  void copy_or_cut_pages(bool cut);
  void paste_pages();
  void add_organizer_state(nlohmann::json& active) const;
  OrganizerScreens organizer_;
  // The combine screen (combine_*.cpp): a view of its own while no document tab is selected.
  bool draw_combine_screen(ui::kit::Panels& panels, ui::shell::Context& context);
  [[nodiscard]] bool combine_shown() const;
  void show_combine_screen();
  bool run_combine_command(const engine::CommandSpec& command);
  // Undo and Redo step through the combine list while its screen is on show; none otherwise.
  [[nodiscard]] std::optional<bool> combine_history_gate(const engine::CommandSpec& command) const;
  bool run_combine_history(const engine::CommandSpec& command);
  void add_combine_files(std::vector<AddedFile> files);
  // Adds the documents of the tabs at `tabs` as they stand now, unsaved changes included.
  void add_open_documents_to_combine(const std::vector<std::size_t>& tabs);
  void draw_open_documents_menu();
  void open_unlock_popup();
  void draw_unlock_popup();
  void unlock_rows();
  void start_combining();
  void add_combine_state(nlohmann::json& report) const;
  CombineScreen combine_;
  // The action wizard (action_*.cpp).
  bool run_wizard_command(const engine::CommandSpec& command);
  bool draw_wizard_screen(ui::kit::Panels& panels, ui::shell::Context& context);
  void poll_action_job();
  void add_wizard_state(nlohmann::json& report) const;
  ActionWizard wizard_;

 public:
  // Inserts every page of the files at `paths` into the active document where the organizer
  // asked (an insert gap), else after its target pages; the file dialog calls it with its answer.
  void insert_pages_from_files(const std::vector<std::string>& paths);
  // Adds files, and the PDFs of folders, to the combine list and shows the combine screen; the
  // file dialog calls it with its answer.
  void add_combine_paths(const std::vector<std::string>& paths);
  // Runs the wizard's chosen action over the files at `paths`, writing the results into
  // `folder`; the file and folder dialogs call it with their answers.
  void start_action_run(const std::vector<std::string>& paths, const std::string& folder);

 private:
  // Review panels and screens: comments, forms and signing (review_*.cpp).

  ui::kit::AccessRegistry registry_;
  ui::kit::Ui ui_{registry_};
  std::shared_ptr<ui::shell::UiHandle> handle_;
  std::uint64_t frames_ = 0;
  bool drawn_once_ = false;
  std::string status_;
  engine::Engine engine_;
  std::vector<DocumentTab> tabs_;
  std::optional<std::size_t> active_tab_;
  std::optional<PendingClose> pending_close_;
  // Window keys of this frame's input, carried out by the update step.
  std::vector<WindowKeyAction> key_actions_;
  bool close_confirmed_ = false;
  // Present only with --control FILE.
  std::optional<ui::control::ControlBridge> control_;
  ui::control::UiAutomation automation_{registry_, *this};
};

// The name shown for a file: its last path component, or the whole path when it has none.
[[nodiscard]] std::string display_file_name(const std::string& path);

}  // namespace quirelet::gui
