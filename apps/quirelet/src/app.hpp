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

#include "dialog_state.hpp"
#include "document_tab.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/ui/control/control_bridge.hpp"
#include "quirelet/ui/control/ui_automation.hpp"
#include "quirelet/ui/kit/access.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/shell/shell.hpp"
#include "quirelet/ui/theme/palette.hpp"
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
  // Applies one edit to the active document; a failure becomes "{label} failed: {e}" and false.
  bool apply_edit(const engine::EditOperation& operation);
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
  // The open dialog in its modal frame, then what it handed back applied.
  void draw_dialogs();
  bool run_dialog_command(const engine::CommandSpec& command);
  [[nodiscard]] nlohmann::json dialog_report() const;
  void draw_dialog_body(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void apply_dialog_outcome(DialogOutcome& outcome, bool frame_closed);
  void draw_protect_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void draw_number_pages_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void draw_page_boxes_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void apply_page_boxes();
  void draw_rotate_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void rotate_pages_from_dialog();
  void draw_remove_hidden_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void draw_sanitize_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void draw_redact_apply_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void apply_confirmed_cleanup(ModalDialog confirmed);
  void draw_shortcuts_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void draw_properties_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  // The Document Properties copies follow the open dialog and the active tab's document.
  void load_properties_drafts();
  [[nodiscard]] std::vector<engine::EditOperation> build_properties_edits() const;
  DialogState dialogs_;

  // Page organizer, combine screen and action wizard (organizer_*.cpp, combine_*.cpp, wizard_*.cpp).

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
