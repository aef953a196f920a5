#pragma once
// The window program's application object: it owns the widget kit's state and the engine with
// the open documents, one tab each, draws the tab bar, the page view and the status notice,
// carries out the commands of the command table and, with --control FILE, answers the control
// channel.
#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/area_context.hpp"
#include "app/document_files.hpp"
#include "app/document_tab.hpp"
#include "app/picked_files.hpp"
#include "app/window_key_step.hpp"
#include "app/window_keys.hpp"
#include "chrome/chrome_area.hpp"
#include "chrome/chrome_state.hpp"
#include "chrome/tool_rail.hpp"
#include "combine/combine_area.hpp"
#include "comments/comment_tools_area.hpp"
#include "comments/comments_area.hpp"
#include "dialogs/dialog_state.hpp"
#include "dialogs/document_dialogs_area.hpp"
#include "dialogs/page_files_area.hpp"
#include "forms/form_data_area.hpp"
#include "forms/form_page_area.hpp"
#include "forms/links_forms_area.hpp"
#include "forms/scripts_area.hpp"
#include "home/home_area.hpp"
#include "on_page/content_edit_area.hpp"
#include "on_page/measure_area.hpp"
#include "on_page/place_area.hpp"
#include "page_dialogs/export_area.hpp"
#include "page_dialogs/optimize_area.hpp"
#include "page_dialogs/organizer_area.hpp"
#include "page_dialogs/page_marks_area.hpp"
#include "page_dialogs/print_area.hpp"
#include "page_view/page_links.hpp"
#include "page_view/page_paint.hpp"
#include "page_view/page_tool.hpp"
#include "page_view/view_stats.hpp"
#include "panels/panels_area.hpp"
#include "panels/panels_frame_area.hpp"
#include "quirelet/engine/document_export.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/form_data.hpp"
#include "quirelet/organize/initial_view.hpp"
#include "quirelet/platform/child_process.hpp"
#include "quirelet/platform/file_dialog.hpp"
#include "quirelet/ui/control/control_bridge.hpp"
#include "quirelet/ui/control/ui_automation.hpp"
#include "quirelet/ui/kit/access.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/settings/settings_record.hpp"
#include "quirelet/ui/shell/shell.hpp"
#include "quirelet/ui/theme/palette.hpp"
#include "review/a11y_area.hpp"
#include "review/compare_area.hpp"
#include "review/ocr_area.hpp"
#include "review/pdfa_area.hpp"
#include "review/redaction_area.hpp"
#include "signing/fill_sign_area.hpp"
#include "signing/signing_area.hpp"

namespace quirelet::gui {

// The answer to the unsaved-changes question.
enum class CloseChoice : std::uint8_t { DontSave = 0, Save = 1, Cancel = 2 };

// A close that waits for the unsaved-changes question: one tab, the window, or all tabs.
enum class CloseKind : std::uint8_t { Tab = 0, Window = 1, AllTabs = 2 };
struct PendingClose {
  CloseKind kind = CloseKind::Tab;
  std::uint64_t document_id = 0;
};

class App : public ui::shell::Application, public ui::control::AutomationTarget, private AreaContext {
 public:
  explicit App(ui::shell::CreationContext& context);
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  App(App&&) = delete;
  App& operator=(App&&) = delete;
  ~App() override = default;

  // Files dropped on the window ask for a frame to handle them.
  void raw_input_hook(ui::shell::Context& context, ui::shell::InputBatch& input) override;
  void update(ui::shell::Context& context) override;
  void layout(ui::shell::Context& context) override;

  // The one status notice, in the interface language when its catalog knows the text; a new
  // one replaces the last.
  void set_status(std::string text) override;
  [[nodiscard]] const std::string& status() const noexcept override { return status_; }
  // Starts the control server and publishes its port and token in `file`.
  [[nodiscard]] std::expected<void, std::string> start_control(const std::string& file);

  nlohmann::json state_report() override;
  nlohmann::json command_rows() override;
  std::expected<void, std::string> run_command(const std::string& id) override;
  std::expected<void, std::string> set_option(const std::string& key, const std::string& value) override;
  std::expected<bool, std::string> open_path(const std::string& path) override;

  // Documents (app_documents.cpp).
  // Opens a PDF, or an image or text file converted to a new unsaved PDF, in a new tab; the
  // error is the reason.
  std::expected<void, std::string> open_file(std::string name, std::optional<std::string> path, base::SharedBytes bytes,
                                             bool activate) override;
  void close_tab(std::size_t index);
  void request_close_tab(std::size_t index) override;
  void request_close_all_tabs();
  void resolve_pending_close(ui::shell::Context* context, CloseChoice choice);
  [[nodiscard]] bool tab_has_unsaved_changes(std::size_t index) const;
  // A full rewrite writes the document whole; otherwise changes are appended as an update.
  bool save_document_to(std::uint64_t document_id, const std::string& path, bool full_rewrite = false);
  // True only when a file was written now: Save as, and a document without a file, ask for a
  // path first and save from the dialog's answer.
  bool save_tab(std::size_t index, bool save_as);
  // Applies one edit to the active document; a failure becomes "{label} failed: {e}" and false.
  bool apply_edit(const engine::EditOperation& operation) override;
  void undo();
  void redo();
  // Throws every change of the active document away, back to the bytes it was last saved as.
  void revert_to_saved();

  // Documents, file dialogs and clipboard (app_documents.cpp, document_*.cpp).
  // Shows a file dialog on a thread of its own; its answer reaches `callback` on a later frame
  // when `binding` still holds. One dialog at a time: false when none could be shown (said why).
  bool request_file_dialog(platform::FileDialogKind kind, platform::FileDialogRequest request, DocumentBinding binding,
                           PickerCallback callback) override;
  [[nodiscard]] DocumentBinding binding_of_active_tab() const override;
  // Opens PDF bytes; a document that needs a password parks a prompt instead and succeeds.
  std::expected<void, std::string> open(std::string name, std::optional<std::string> path, base::SharedBytes bytes,
                                        std::optional<std::string> password, bool activate);
  // The password prompt's answer: none when cancelled.
  void submit_open_password(std::optional<std::string> password);
  // Opens bytes a flow made as a new, unsaved, active tab; the error is the reason.
  std::expected<void, std::string> open_created_document(std::string name,
                                                         std::expected<base::SharedBytes, std::string> built) override;
  void pick_files_to_convert();
  void create_blank_pdf();
  void create_pdf_from_clipboard();
  void choose_images_for_pdf();
  // The --create-images start-up path: every file must be readable, else nothing is offered.
  std::expected<void, std::string> offer_image_files(const std::vector<std::string>& paths);
  void offer_images_for_pdf(std::vector<engine::ImageFile> files);
  void create_pdf_from_images(std::vector<engine::ImageFile> files, std::optional<double> dpi);
  // One new PDF of every chosen PDF, image and text file, in order, opened in the organizer.
  void pick_files_for_one_pdf();
  void create_pdf_from_files(std::vector<PickedFile> files);
  // Renders `area` (page points) of a page of tab `tab_index` afresh at the zoom on screen and
  // puts it on the clipboard as a picture; the picture's size in pixels, or why not.
  std::expected<std::pair<std::uint32_t, std::uint32_t>, std::string> copy_page_area_image(
      std::size_t tab_index, std::uint64_t page, const std::array<double, 4>& area,
      std::optional<float> pixels_per_point);
  // The open documents that have files, their pages and the active one, for the next start.
  [[nodiscard]] ui::LastSession session_snapshot() const;
  // Reopens what `session` remembers (when `reopen` is on), except the files the command line or
  // a recovery copy will open; only the first document that needs a password asks for it.
  void restore_last_session(bool reopen, ui::LastSession session, const std::vector<std::string>& command_line_paths,
                            const std::vector<std::string>& recovered_paths);
  // The start-up step: reopens the session the settings remembered, leaving out the files of
  // the command line and of the recovery copies waiting to be offered.
  void restore_last_session(const std::vector<std::string>& command_line_paths);

 private:
  void deliver_picker_answers();
  void read_chosen_images(const std::vector<std::string>& paths);
  void open_dropped_files(const std::vector<std::string>& paths);
  void ask_save_path(std::uint64_t document_id, std::optional<PendingClose> then_close);
  void draw_password_prompt();
  void draw_create_images_dialog();
  // Commands that open, create or save files; false when the id is not one of them.
  bool run_file_command(std::string_view id);
  // The options of the active tab's pages; none when `key` is not one of them.
  std::optional<std::expected<void, std::string>> set_document_option(const std::string& key, const std::string& value);
  // A tab for a document just opened, with the view defaults of the settings.
  [[nodiscard]] DocumentTab new_tab(std::uint64_t document_id) const;
  // The layout, magnification and first page the document asks to be opened with.
  static void apply_initial_view(DocumentTab& tab, const organize::InitialView& initial, std::uint64_t page_count);
  // An opened document brings the window into the mode an option chose, else the default mode.
  void enter_mode_for_opened_document();
  // The options of the window as a whole (mode, preferences, panels, dialog, tool); none when
  // `key` is not one of them (window_options.cpp).
  std::optional<std::expected<void, std::string>> set_window_option(const std::string& key, const std::string& value);
  std::expected<void, std::string> open_dialog_word(const std::string& word);
  std::expected<void, std::string> choose_quick_tool(const std::string& word);
  DocumentFiles files_;

 public:
  // Commands (command_dispatch.cpp).
  [[nodiscard]] bool command_enabled(const engine::CommandSpec& command) const override;
  // Whether the command gate lets commands of class `kind` act on `document`.
  [[nodiscard]] bool enablement_allowed(engine::EnablementClass kind,
                                        std::optional<std::uint64_t> document) const override;
  // Runs a command as a menu choice does; false when no row has the id or the gate refused it.
  bool dispatch_command(std::string_view id) override;

 private:
  // -- dialog flows --
  void show_job_progress(std::optional<JobProgress> progress) override { chrome_.job_progress = std::move(progress); }
  bool take_job_cancel_request() override { return std::exchange(chrome_.job_cancel_requested, false); }
  [[nodiscard]] bool optimizer_job_running() const override { return optimize_.job_running(); }
  [[nodiscard]] std::shared_ptr<ui::shell::UiHandle> ui_handle() const override { return handle_; }
  [[nodiscard]] bool file_dialog_open() const override { return files_.picker_busy->load(); }
  // -- end of dialog flows --
  [[nodiscard]] const DocumentTab* active_tab() const override;
  [[nodiscard]] DocumentTab* active_tab() override;
  [[nodiscard]] engine::Engine& engine() override { return engine_; }
  [[nodiscard]] const engine::Engine& engine() const override { return engine_; }
  [[nodiscard]] ui::kit::Ui& ui() override { return ui_; }
  [[nodiscard]] ui::Palette palette() const override { return chrome_palette(); }
  [[nodiscard]] const ui::GuiSettings& settings() const override { return home_.settings(); }
  void show_tools_page(std::string_view tool_id) override { chrome_area_.show_tools_page(tool_id); }
  void open_dialog(ModalDialog dialog) override { dialogs_.open = dialog; }
  [[nodiscard]] bool dialog_is_open(ModalDialog::Kind kind) const override {
    return dialogs_.open && dialogs_.open->kind == kind;
  }
  [[nodiscard]] std::uint64_t dialog_generation() const override { return dialogs_.generation; }
  // -- on-page tools --
  [[nodiscard]] bool modal_dialog_open() const override { return dialogs_.open.has_value(); }
  // -- end of on-page tools --
  // -- scripts --
  [[nodiscard]] std::vector<ui::CustomStamp>& custom_stamps() override { return home_.settings().custom_stamps; }
  void go_to_page_of(std::uint64_t document, std::uint64_t page) override;
  void open_address_for_script(std::string_view address) override {
    page_links_.request_open_address(address, AddressRequester::Script);
  }
  // -- end of scripts --
  // -- form page --
  void open_button_address(std::string_view address) override {
    page_links_.request_open_address(address, AddressRequester::Button);
  }
  void sign_form_field(std::uint64_t page, std::string field) override {
    signing_.open_sign_dialog({page, std::nullopt, std::move(field), false, 2});
  }
  // -- end of form page --
  [[nodiscard]] std::optional<std::uint64_t> active_document() const;
  // The active tab's pages the page commands act on.
  [[nodiscard]] std::vector<std::uint64_t> target_pages() const override;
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
  // The title bar, workspace bar, side and tools panels around the central area, or in full
  // screen the active document's pages alone.
  void draw_frame_chrome(ui::kit::Panels& panels, ui::shell::Context& context);
  void draw_full_screen_page(ui::kit::Panels& panels, ui::shell::Context& context);

  // The status line and the progress card (status_notice.cpp).
  void draw_job_progress(ui::shell::Context& context);
  void draw_status_notice(ui::shell::Context& context);
  // Opens the built screen of a catalogue item the catalogue still marks as planned; false when
  // the item has none (catalogue_items.cpp).
  bool open_built_catalogue_item(std::string_view id);
  [[nodiscard]] ui::Palette chrome_palette() const { return chrome_area_.palette(); }
  static constexpr double kStatusSeconds = 3.5;
  // The title bar and tabs, the workspace bar and main menu, the tools panel and the command
  // palette (chrome/*.cpp; the tool rail stays in tool_rail.cpp).
  ChromeArea chrome_area_{*this, panels_};
  // The chrome's state, which the frame loop, the options, the status line and the settings share.
  ChromeState& chrome_{chrome_area_.state()};
  // -- chrome --
  void show_home() override {
    active_tab_.reset();
    combine_.hide_screen();
  }
  // The tools panel's sections of the measuring, form, content editing, stamp and Fill & Sign
  // areas (tool_page_sections.cpp).
  std::optional<std::string> draw_tool_page_sections(std::string_view tool_id, ToolPagePart part) override;
  // -- end of chrome --

  // The page view (page_view*.cpp, view_*.cpp, render_pump.cpp).
 public:
  // Shows the tab's current find hit: its page becomes current and the view scrolls to it.
  void show_search_hit(DocumentTab& tab);
  // Zooms the tab's view so that the drawn content of its current page fills the width.
  std::expected<void, std::string> fit_visible_content(std::size_t tab);
  // The tool the pointer works with on the pages, and the id of the command that chose it
  // (reported by the control channel). Choosing the active tool again goes back to Select.
  [[nodiscard]] PageTool page_tool() const override { return page_tool_; }
  void set_page_tool(PageTool tool, std::string command_id) override;
  void toggle_page_tool(PageTool tool, std::string command_id) override;

 private:
  // The view toolbar of the active tab; its zoom menu returns the command a choice runs.
  void draw_view_toolbar(DocumentTab& tab, const engine::DocumentSession& session);
  std::optional<std::string_view> draw_zoom_menu(DocumentTab& tab);
  void draw_page_view(ui::shell::Context& context);
  void pump_render_requests(ui::shell::Context& context);
  bool run_view_command(const engine::CommandSpec& command);
  // None when `key` is not an option of the page view.
  std::optional<std::expected<void, std::string>> set_view_option(const std::string& key, const std::string& value);
  [[nodiscard]] nlohmann::json page_view_report(const DocumentTab& tab) const;
  // What the tabs and panels hold in images, textures, texts and documents, over all tabs.
  [[nodiscard]] nlohmann::json document_caches_report() const;
  void handle_area_drag(DocumentTab& tab, std::span<const std::pair<std::uint64_t, PagePlacement>> pages,
                        ImDrawList& list);
  // Renders a rectangle of a page (display points from its top-left) as the last snapshot.
  std::expected<std::pair<std::uint32_t, std::uint32_t>, std::string> copy_page_area(const DocumentTab& tab,
                                                                                     std::uint64_t page,
                                                                                     std::array<float, 4> rect);
  // Every area of on-page tools handles the pointer for its own tool family and paints what it
  // shows over the pages (page_tool_dispatch.cpp).
  bool run_page_tool(const PageToolFrame& frame);
  void paint_page_overlays(const PageToolFrame& frame);
  // "select", "marquee_zoom", "snapshot" or the id of the command that chose the tool.
  [[nodiscard]] std::string page_tool_name() const;
  // The comment tools and the Redact tool on the pages (comment_*.cpp), and the tool rail over
  // the pages that chooses them (tool_rail.cpp).
 public:
  void make_comment_style_default(std::uint64_t page, std::uint64_t index) override {
    comment_tools_.make_style_default(page, index);
  }
  void save_signature_mark(bool initials, std::optional<ui::SignatureMark> mark) override {
    (initials ? home_.settings().initials : home_.settings().signature) = std::move(mark);
  }
  void clear_active_tab() override { active_tab_.reset(); }
  [[nodiscard]] std::vector<std::uint64_t> tab_documents() const override;

 private:
  // V chooses Select and H the hand while no text field, dialog or menu takes the keys.
  void choose_tool_by_key();
  // -- comment tools --
  [[nodiscard]] std::optional<std::string>& hover_tip() override { return page_links_.hover_tip(); }
  // -- end of comment tools --
  CommentToolsArea comment_tools_{*this, panels_, redaction_};
  ToolRail tool_rail_{*this, comment_tools_, fill_sign_};

  PageTool page_tool_;
  std::string page_tool_command_;
  std::optional<std::array<float, 2>> area_start_;
  std::optional<render::Pixmap> snapshot_;
  float last_pixels_per_point_ = 0;
  ViewStats view_stats_;
  // The pointer's shape after the last frame, for the state report.
  ui::shell::CursorShape shown_cursor_ = ui::shell::CursorShape::Default;
  std::optional<std::chrono::steady_clock::time_point> last_view_frame_;
  // The frame in which the page view was last drawn: the tool rail floats over it only then.
  std::uint64_t page_view_drawn_frame_ = 0;
  bool focus_page_field_ = false;
  bool page_field_focused_ = false;

  // Measuring on the pages (measure_*.cpp).
  MeasureArea measure_{*this};

  // Stamps, links and crop on the page (place_tools.cpp, stamp_list.cpp).
  PlaceArea place_{*this, document_dialogs_};

  // JavaScript dialogs, script effects and custom stamps (script_*.cpp, custom_stamp_*.cpp).
  ScriptsArea scripts_{*this};

  // Form filling and form layout on the page (form_page_*.cpp, form_field_editor.cpp).
  FormPageArea form_page_{*this, scripts_, panels_};
  bool commit_form_entries() override;

  // Added text boxes and images, the page's own paragraphs and images edited in place, and the
  // Format text panel (content_edit_*.cpp, added_items_tool.cpp, format_text_panel.cpp).
  ContentEditArea content_edit_{*this};

  // Following links and the tip over them, the address prompt, and the page's right-click menu
  // (page_view/view_links.cpp, page_view/page_context_menu.cpp).
  PageLinksArea page_links_{*this, scripts_, place_, form_page_};
  PageMenu page_menu_{*this, form_page_, page_files_, comment_tools_, comments_};

  // Home screen, preferences, recent files, pinned folders and recovery (home/home_area.hpp);
  // the settings record also keeps what the chrome, the combine screen and the tabs hold.
 public:
  // Restores the settings record and lists the recovery copies of an earlier run; once, at start.
  void start_home(ui::shell::Storage* storage, std::optional<std::filesystem::path> recovery_folder);
  void save(ui::shell::Storage& storage) override;
  void on_exit() override;
  // Runs a command of the table, or says when a catalogue-only command becomes usable
  // (catalogue_items.cpp).
  void invoke_command(std::string_view id) override;

 private:
  HomeArea home_{*this, signing_};
  // The documents open when quitting was first answered, so that those the close prompt is
  // about to close are still reopened next time; none until then, and again after Cancel.
  std::optional<ui::LastSession> quit_session_;
  // -- home --
  [[nodiscard]] bool password_prompt_waiting() const override { return files_.password_prompt.has_value(); }
  [[nodiscard]] std::optional<std::string> sample_date_language() const override {
    return gui::sample_date_language(engine_);
  }
  // -- end of home --

  // Dialogs (dialog_*.cpp).
  void draw_close_prompt(ui::shell::Context& context);
  // The open dialog in its modal frame, then what it handed back applied.
  void draw_dialogs();
  bool run_dialog_command(const engine::CommandSpec& command);
  [[nodiscard]] nlohmann::json dialog_report() const;
  void draw_dialog_body(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void apply_dialog_outcome(DialogOutcome& outcome, bool frame_closed);
  // Protect, Number pages, Set Page Boxes, Rotate Pages, the clean-up dialogs, Keyboard
  // shortcuts, Document Properties and the link dialog (dialog_*.cpp, link_dialog_view.cpp).
  DocumentDialogsArea document_dialogs_{*this};
  // Extract, split, insert and replace pages, revert and duplicate a field (dialog_page_files.cpp,
  // dialog_duplicate_field.cpp).
  PageFilesArea page_files_{*this};
  DialogState dialogs_;
  // Header and footer, watermark, background and Bates numbering (page_marks_*.cpp).
  PageMarksArea page_marks_{*this};
  // The redaction dialogs and the look of new redaction marks (redaction_*.cpp).
  RedactionArea redaction_{*this};
  // The whole-document link and form commands (links_forms_commands.cpp).
  LinksFormsArea links_forms_{*this};
  void detect_form_fields() override { links_forms_.detect_form_fields(); }

  // The optimizer, space audit and PDF/A dialogs and the size optimisation (optimize_*.cpp, pdfa_*.cpp).
  PdfAArea pdfa_{*this};
  OptimizeArea optimize_{*this, pdfa_};

  // The export dialogs and the export job, the single-file exports and the Print dialog
  // (export_*.cpp, print_*.cpp).
  ExportArea export_{*this};
  PrintArea print_{*this};
  // The accessibility checker, its issue list and report, and alternate text (a11y_*.cpp).
  A11yArea a11y_{*this, panels_};
  // Text recognition of pages and of files, and comparing documents.
  OcrArea ocr_{*this};
  CompareArea compare_{*this, panels_};

  // The field properties dialog and form data files (field_dialog_*.cpp, form_data_*.cpp).
  FormDataArea form_data_{*this};
  void pick_button_icon(const std::string& field) override { form_data_.pick_button_icon(field); }

  // The page organizer and its page clipboard (organizer_*.cpp); the page selection it keeps is
  // the one the page commands act on.
  OrganizerArea organizer_{*this, page_files_};
  [[nodiscard]] std::vector<std::uint64_t> selected_pages() const override { return organizer_.selected_pages(); }
  void forget_insert_position() override { organizer_.forget_insert_position(); }
  void insert_pages_from_files(const std::vector<std::string>& paths) override {
    organizer_.insert_pages_from_files(paths);
  }
  // The combine screen and the action wizard (combine_*.cpp, action_*.cpp).
  CombineArea combine_{*this};

  // Review panels and screens: comments, forms and signing (review_*.cpp).
  // Fill & Sign (fill_sign_*.cpp, signature_pad_*.cpp).
  FillSignArea fill_sign_{*this};

  // Digital signatures: the signing dialog, digital IDs, the certificate viewer, the Signatures
  // panel's requests and signed versions (signing_*.cpp, digital_id_*.cpp, certificate_viewer*.cpp,
  // signature_panel*.cpp).
  SigningArea signing_{*this};
  // -- signing --
  [[nodiscard]] std::vector<ui::DigitalIdEntry>& digital_ids() override { return home_.settings().digital_ids; }
  [[nodiscard]] const std::optional<std::filesystem::path>& recovery_folder() const override {
    return home_.recovery_folder();
  }
  bool activate_tab_of(std::uint64_t document) override;
  void add_tab_for(std::uint64_t document) override;
  void show_signatures_panel() override { panels_.side_panel = SidePanel::Signatures; }
  // -- end of signing --

 public:
  // Commits what is still being typed on the active tab's page; false when that failed.
  bool flush_pending_edits() override;

 private:
  // The comments panel and its dialogs (comments_commands.cpp, comment_dialogs.cpp).
  CommentsPanelArea comments_{*this};

  // Side panels and the find bar (panels_*.cpp, find_bar.cpp, bookmarks_panel.cpp, ...).
  PanelsArea panels_;
  PanelsFrameArea panels_frame_{*this, panels_, {organizer_, comments_, comment_tools_, a11y_, compare_, signing_}};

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
  // The commands that wait a frame for a value typed on the page, and the space bar's hand.
  WindowKeyState window_keys_;
  bool close_confirmed_ = false;
  // Present only with --control FILE.
  std::optional<ui::control::ControlBridge> control_;
  ui::control::UiAutomation automation_{registry_, *this};
};

}  // namespace quirelet::gui
