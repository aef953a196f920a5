#pragma once
// What the window's areas share, and the one implementation of the context they reach it
// through: the engine, the tabs and the active one, the status notice, the dialog host's state,
// the file dialogs and the password prompt, the widget kit. A call that acts on that state is
// carried out here; a call that belongs to another area goes to that area, and the few that need
// the application's own documents or command dispatch go to its routes.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/area_context.hpp"
#include "app/document_files.hpp"
#include "app/document_tab.hpp"
#include "dialogs/dialog_state.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/ui/kit/access.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/shell/shell.hpp"

namespace quirelet::gui {

class ChromeArea;
class CombineArea;
class CommentToolsArea;
class ContentEditArea;
class FillSignArea;
class FormDataArea;
class FormPageArea;
class HomeArea;
class LinksFormsArea;
class OptimizeArea;
class OrganizerArea;
class PageLinksArea;
class PageViewArea;
class PanelsArea;
class CommentsPanelArea;
class SigningArea;

// The context's calls that the areas' owner carries out itself: opening and closing documents,
// the command gate and dispatch, and the sections of the tools panel.
class WorkspaceRoutes {
 public:
  WorkspaceRoutes() = default;
  WorkspaceRoutes(const WorkspaceRoutes&) = delete;
  WorkspaceRoutes& operator=(const WorkspaceRoutes&) = delete;
  WorkspaceRoutes(WorkspaceRoutes&&) = delete;
  WorkspaceRoutes& operator=(WorkspaceRoutes&&) = delete;

  virtual std::expected<void, std::string> open_file(std::string name, std::optional<std::string> path,
                                                     base::SharedBytes bytes, bool activate) = 0;
  virtual std::expected<bool, std::string> open_path(const std::string& path) = 0;
  virtual std::expected<void, std::string> open_created_document(
      std::string name, std::expected<base::SharedBytes, std::string> built) = 0;
  virtual void request_close_tab(std::size_t index) = 0;
  [[nodiscard]] virtual bool command_enabled(const engine::CommandSpec& command) const = 0;
  virtual bool run_command(std::string_view id) = 0;
  virtual void invoke_command(std::string_view id) = 0;
  virtual std::optional<std::string> draw_tool_page_sections(std::string_view tool_id,
                                                             AreaContext::ToolPagePart part) = 0;

 protected:
  ~WorkspaceRoutes() = default;
};

// The areas other areas' calls go to, handed over once all of them exist.
struct WorkspaceAreas {
  WorkspaceRoutes& routes;
  ChromeArea& chrome;
  HomeArea& home;
  CombineArea& combine;
  PanelsArea& panels;
  PageLinksArea& page_links;
  PageViewArea& page_view;
  CommentToolsArea& comment_tools;
  CommentsPanelArea& comments;
  OrganizerArea& organizer;
  OptimizeArea& optimize;
  FormPageArea& form_page;
  FormDataArea& form_data;
  LinksFormsArea& links_forms;
  ContentEditArea& content_edit;
  FillSignArea& fill_sign;
  SigningArea& signing;
};

// The state itself, which the owner's frame loop, documents and state report read and change.
struct WorkspaceState {
  explicit WorkspaceState(std::shared_ptr<ui::shell::UiHandle> window) : ui_context(std::move(window)) {}
  engine::Engine engine;
  std::vector<DocumentTab> tabs;
  std::optional<std::size_t> active_tab;
  std::string status;
  DialogState dialogs;
  DocumentFiles files;
  ui::kit::AccessRegistry registry;
  ui::kit::Ui ui{registry};
  // The toolkit context's handle: other threads ask for a repaint through their copy.
  std::shared_ptr<ui::shell::UiHandle> ui_context;
};

class Workspace final : public AreaContext {
 public:
  explicit Workspace(std::shared_ptr<ui::shell::UiHandle> handle) : state_(std::move(handle)) {}
  ~Workspace() = default;
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;
  Workspace(Workspace&&) = delete;
  Workspace& operator=(Workspace&&) = delete;

  // Called once by the owner, after every area exists and before the first frame.
  void connect(const WorkspaceAreas& areas) { areas_.emplace(areas); }
  [[nodiscard]] WorkspaceState& state() noexcept { return state_; }
  [[nodiscard]] const WorkspaceState& state() const noexcept { return state_; }
  [[nodiscard]] std::optional<std::uint64_t> active_document() const;
  [[nodiscard]] std::optional<std::size_t> tab_of(std::uint64_t document_id) const;

  [[nodiscard]] engine::Engine& engine() override { return state_.engine; }
  [[nodiscard]] const engine::Engine& engine() const override { return state_.engine; }
  [[nodiscard]] ui::kit::Ui& ui() override { return state_.ui; }
  [[nodiscard]] ui::Palette palette() const override;
  [[nodiscard]] const ui::GuiSettings& settings() const override;
  [[nodiscard]] const CommentToolSettings& comment_tool_settings() const override;
  [[nodiscard]] DocumentTab* active_tab() override;
  [[nodiscard]] const DocumentTab* active_tab() const override;
  void set_status(std::string text) override;
  void show_error(std::string text) override;
  [[nodiscard]] const std::string& status() const override { return state_.status; }
  bool request_file_dialog(platform::FileDialogKind kind, platform::FileDialogSpec request, DocumentBinding binding,
                           PickerCallback callback) override;
  void pick_open_paths(PickPurpose purpose, platform::FileDialogSpec spec, bool several) override;
  void pick_files_to_open(PickPurpose purpose) override;
  void pick_files_to_convert() override;
  [[nodiscard]] const std::optional<std::string>& preset_path() const override { return state_.files.preset_path; }
  bool apply_edit(const engine::EditOperation& operation) override;
  [[nodiscard]] bool enablement_allowed(engine::CommandEnablement kind,
                                        std::optional<std::uint64_t> document) const override;
  bool run_command(std::string_view id) override { return routes().run_command(id); }
  [[nodiscard]] ActiveTool active_tool() const override;
  void set_active_tool(ActiveTool tool, std::string command_id) override;
  void show_tools_page(std::string_view tool_id) override;
  [[nodiscard]] bool tools_page_shown(std::string_view tool_id) const override;
  void open_dialog(ModalDialog dialog) override { state_.dialogs.open_dialog = dialog; }
  [[nodiscard]] bool dialog_is_open(ModalDialog::Kind kind) const override {
    return state_.dialogs.open_dialog && state_.dialogs.open_dialog->kind == kind;
  }
  std::expected<void, std::string> open_created_document(std::string name,
                                                         std::expected<base::SharedBytes, std::string> built) override {
    return routes().open_created_document(std::move(name), std::move(built));
  }

  // -- review panels --
  void make_comment_style_default(std::uint64_t page, std::uint64_t index) override;
  void save_signature_mark(bool initials, std::optional<ui::SignatureMark> mark) override;
  [[nodiscard]] std::optional<std::string> sample_date_language() const override;
  std::expected<void, std::string> open_file(std::string name, std::optional<std::string> path, base::SharedBytes bytes,
                                             bool activate) override {
    return routes().open_file(std::move(name), std::move(path), std::move(bytes), activate);
  }
  std::expected<bool, std::string> open_path(const std::string& path) override { return routes().open_path(path); }
  void clear_active_tab() override { state_.active_tab.reset(); }
  [[nodiscard]] std::vector<std::uint64_t> tab_documents() const override;

  // -- dialog flows --
  void show_job_progress(std::optional<JobProgress> progress) override;
  bool take_job_cancel_request() override;
  [[nodiscard]] bool optimizer_job_running() const override;
  [[nodiscard]] std::shared_ptr<ui::shell::UiHandle> ui_handle() const override { return state_.ui_context; }
  [[nodiscard]] bool file_dialog_open() const override { return state_.files.picker_busy->load(); }
  [[nodiscard]] std::vector<std::uint64_t> selected_pages() const override;

  // -- on-page tools --
  void toggle_active_tool(ActiveTool tool, std::string command_id) override;
  [[nodiscard]] bool modal_dialog_open() const override { return state_.dialogs.open_dialog.has_value(); }

  // -- scripts --
  [[nodiscard]] std::vector<ui::CustomStamp>& custom_stamps() override;
  void go_to_page_of(std::uint64_t document, std::uint64_t page) override;
  void open_address_for_script(std::string_view address) override;
  std::expected<void, std::string> open_web_page(std::string_view address) override;

  // -- form page --
  void detect_form_fields() override;
  void open_button_address(std::string_view address) override;
  void choose_button_image(const std::string& field) override;
  void sign_form_field(std::uint64_t page, std::string field) override;

  // -- signing --
  [[nodiscard]] std::vector<ui::DigitalIdEntry>& digital_ids() override;
  [[nodiscard]] const std::optional<std::filesystem::path>& recovery_folder() const override;
  bool flush_pending_edits() override;
  bool activate_tab_of(std::uint64_t document) override;
  void add_tab_for(std::uint64_t document) override;
  void show_signatures_panel() override;
  void show_signature_of_field(const std::string& field) override;

  // -- page files --
  [[nodiscard]] std::vector<std::uint64_t> target_pages() const override;
  void forget_insert_position() override;

  // -- redaction and page marks --
  bool commit_form_entries() override;
  [[nodiscard]] std::uint64_t dialog_generation() const override { return state_.dialogs.dialog_generation; }

  // -- chrome --
  [[nodiscard]] bool command_enabled(const engine::CommandSpec& command) const override {
    return routes().command_enabled(command);
  }
  void invoke_command(std::string_view id) override { routes().invoke_command(id); }
  void request_close_tab(std::size_t index) override { routes().request_close_tab(index); }
  void show_home() override;
  [[nodiscard]] bool combine_tab_open() const override;
  [[nodiscard]] bool combine_screen_shown() const override;
  void show_combine_screen() override;
  void close_combine_files() override;
  std::optional<std::string> draw_tool_page_sections(std::string_view tool_id, ToolPagePart part) override {
    return routes().draw_tool_page_sections(tool_id, part);
  }

  // -- comment tools --
  [[nodiscard]] std::optional<std::string>& hover_tip() override;

  // -- home --
  [[nodiscard]] bool password_prompt_waiting() const override { return state_.files.password_prompt.has_value(); }

 private:
  [[nodiscard]] const WorkspaceAreas& areas() const { return *areas_; }
  [[nodiscard]] WorkspaceRoutes& routes() const { return areas_->routes; }
  // What an applied edit leaves selected on the active tab: the pages it moved or added, none
  // after a deletion, the comment it added.
  void follow_applied_edit(const engine::EditOperation& operation);

  WorkspaceState state_;
  std::optional<WorkspaceAreas> areas_;
};

}  // namespace quirelet::gui
