#pragma once
// The window program's application object: it owns the workspace (the engine with the open
// documents, one tab each, and what the areas share) and the areas, runs the frame loop, opens,
// saves and closes documents, routes the commands of the command table to the areas and, with
// --control FILE, answers the control channel.
#include <chrono>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/area_context.hpp"
#include "app/document_files.hpp"
#include "app/document_tab.hpp"
#include "app/window_key_step.hpp"
#include "app/window_keys.hpp"
#include "app/workspace.hpp"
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
#include "home/create_documents_area.hpp"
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
#include "page_view/page_tool.hpp"
#include "page_view/page_view_area.hpp"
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
#include "quirelet/ui/text/lookup.hpp"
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
enum class CloseKind : std::uint8_t { CloseDocument = 0, Window = 1, AllTabs = 2 };
struct PendingClose {
  CloseKind kind = CloseKind::CloseDocument;
  std::uint64_t document_id = 0;
};

class App;

// Applies one option, a name and its value as given on the command line at start-up or by a
// control call, to the window's state; an error text when the name is unknown or the value is
// refused.
class ControlOptionParser {
 public:
  explicit ControlOptionParser(App& app) : app_(app) {}
  std::expected<void, std::string> operator()(const std::string& name, const std::string& value) const;

 private:
  App& app_;
};

// The command dispatcher every issuer of a command ends in (menus, toolbars, the palette, keys,
// the control channel): finds the row, holds it to its enablement gate, then runs its action.
// It keeps no state of its own. False when no row of the table has the id or the gate refused it.
class CommandDispatch {
 public:
  explicit CommandDispatch(App& app) : app_(app) {}
  bool operator()(std::string_view id) const;

 private:
  App& app_;
};

// The answer to ui.state: what the window shows now, read from the App without changing it.
class ControlStateReport {
 public:
  explicit ControlStateReport(App& app) : app_(app) {}
  nlohmann::json operator()() const;

 private:
  App& app_;
};

class App : public ui::shell::Application, public ui::control::AutomationTarget, private WorkspaceRoutes {
  friend class ControlOptionParser;
  friend class ControlStateReport;
  friend class CommandDispatch;
  // What the areas share and reach through their context; declared first, as every area holds it.
  Workspace workspace_;
  // The shared state, under the names the application's own files use.
  WorkspaceState& shared_{workspace_.state()};
  engine::Engine& engine_{shared_.engine};
  std::vector<DocumentTab>& tabs_{shared_.tabs};
  std::optional<std::size_t>& active_tab_{shared_.active_tab};
  std::string& status_{shared_.status};
  DialogState& dialogs_{shared_.dialogs};
  DocumentFiles& files_{shared_.files};
  ui::kit::AccessRegistry& registry_{shared_.registry};
  ui::kit::Ui& ui_{shared_.ui};
  using ToolPagePart = AreaContext::ToolPagePart;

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

  // A notice already built and translated becomes the status line's, shown from the start of its
  // time; the start-up's notices go there.
  void set_status_text(std::string text) { workspace_.set_status(std::move(text)); }
  // The notice from an English template, translated, with each {name} filled by its value.
  void set_status_with(std::string_view english, std::initializer_list<ui::Placeholder> values) {
    workspace_.set_status(ui::fill_placeholders(ui::tr(english), values));
  }
  // Starts the control server and publishes its port and token in `file`; the port it listens on.
  [[nodiscard]] std::expected<std::uint16_t, std::string> start_control(const std::string& file);

  nlohmann::json state_report() override;
  nlohmann::json command_rows() override;
  std::expected<void, std::string> run_control_command(const std::string& id) override;
  // A tool's command run for the quick option: the option sets the tool whatever the menus
  // allow at the moment, so only a fault inside the command stops it.
  std::expected<void, std::string> run_tool_command(std::string_view id);
  std::expected<void, std::string> set_option(const std::string& key, const std::string& value) override;
  std::expected<bool, std::string> open_path(const std::string& path) override { return open_or_activate_path(path); }

  // Documents (app_documents.cpp).
  // Opens a PDF, or an image or text file converted to a new unsaved PDF, in a new tab; the
  // error is the reason.
  std::expected<void, std::string> open_file(std::string name, std::optional<std::string> path, base::SharedBytes bytes,
                                             bool activate) override;
  void close_tab(std::size_t index);
  void request_close_tab(std::size_t index) override;
  void request_close_all_tabs();
  void resolve_pending_close(ui::shell::Context* context, CloseChoice choice);
  // Changed since it was loaded or saved, or with something typed on its pages not yet committed.
  [[nodiscard]] bool tab_has_unsaved_changes(std::size_t index) const;
  // Something typed on the pages of the tab is not part of its document yet.
  [[nodiscard]] bool tab_holds_input(std::size_t index) const;
  // Commits what is typed on the pages of the document's tab before it is saved or closed, making
  // that tab the active one when something is; false when the user has to act first.
  bool prepare_document_for_save(std::uint64_t document_id);
  // Writes the document's current bytes, reloads it from them and drops its recovery copy.
  bool save_document_to(std::uint64_t document_id, const std::string& path);
  // True only when a file was written now: Save as, and a document without a file, ask for a
  // path first and save from the dialog's answer.
  bool save_tab(std::size_t index, bool save_as);
  // A step back (false) or forth (true) in the active document's history.
  void undo_or_redo(bool redo);
  // The edit.undo and edit.redo commands: the combine list's history while its screen is on
  // show without a document, else the active document's.
  void undo_command();
  void redo_command();
  // Throws every change of the active document away, back to the bytes it was last saved as.
  void revert_to_saved();
  // Commits what the active tab holds back for this frame (a value typed on the page that a
  // shortcut or a page action waits for), then carries out the page action chosen on a page
  // menu, the organizer or the thumbnails; false when the commit failed, and the shortcuts kept
  // for the next frame are dropped with it. True without an active tab.
  bool run_pending_page_action();

  // Documents, file dialogs and clipboard (app_documents.cpp, document_*.cpp).
  // Opens PDF bytes; a document that needs a password parks a prompt instead and succeeds.
  std::expected<void, std::string> open(std::string name, std::optional<std::string> path, base::SharedBytes bytes,
                                        std::optional<std::string> password, bool activate);
  // The password prompt's answer: none when cancelled.
  void submit_open_password(std::optional<std::string> password);
  // Opens bytes a flow made as a new, unsaved, active tab; the error is the reason.
  std::expected<void, std::string> open_created_document(std::string name,
                                                         std::expected<base::SharedBytes, std::string> built) override;
  // New PDFs made from nothing, the clipboard, images or a set of files (home/create_*.cpp).
  [[nodiscard]] CreateDocumentsArea& create_documents() { return create_documents_; }
  // The open documents that have files, their pages and the active one, for the next start.
  [[nodiscard]] ui::LastSession session_snapshot() const;
  // Reopens what `session` remembers (when `reopen` is on), except the files the command line or
  // a recovery copy will open; only the first document that needs a password asks for it.
  void restore_last_session(bool reopen, ui::LastSession session, const std::vector<std::string>& command_line_paths,
                            const std::vector<std::string>& recovered_paths);
  // The start-up step: reopens the session the settings remembered, leaving out the files of
  // the command line and of the recovery copies waiting to be offered.
  void restore_last_session(const std::vector<std::string>& command_line_paths);

  // The operations the command table, the panels and the dialogs call; each hands its work to
  // the area that owns the state (app_operations.cpp).
  // Shows the tab that already holds the file at `path`, else opens it in a new one; the error
  // is the notice the status line now shows, true while a password prompt waits for it.
  std::expected<bool, std::string> open_or_activate_path(const std::string& path);
  // Opens a path of the recent-files list.
  void open_recent_path(const std::string& path) { (void)open_or_activate_path(path); }
  // The open choosers every screen asks through (the workspace requests the dialogs).
  void pick_open_paths(PickPurpose purpose, platform::FileDialogSpec spec, bool several) {
    workspace_.pick_open_paths(purpose, std::move(spec), several);
  }
  void pick_files_to_open(PickPurpose purpose) { workspace_.pick_files_to_open(purpose); }
  void pick_files_to_convert() { workspace_.pick_files_to_convert(); }
  // Keeps the user's theme choice and takes the palette it gives at once.
  void set_theme_preference(ThemePreference choice) { gui::set_theme_preference(chrome_, choice); }
  // Checks the active document and shows the issue list.
  void run_accessibility_check() { a11y_.run_accessibility_check(); }
  // Asks where to save the active document's accessibility report and writes it there.
  void save_accessibility_report() { a11y_.save_accessibility_report(); }
  // Chosen files handed on for what they were chosen for (never Open, which opens them): the
  // combine list takes the paths (folders and modification times with them); the others' files
  // are read first, and one that cannot be read stops the set.
  void create_or_combine_from_paths(PickPurpose purpose, const std::vector<std::string>& paths);
  // Files already read (names and bytes, in order) to the flow of their purpose.
  void use_read_files(PickPurpose purpose, std::vector<PickedFile> files);
  // A one-page US Letter document, open in a new tab and not yet saved.
  void create_blank_pdf() { create_documents_.create_blank_pdf(); }
  // A document from the clipboard's picture, or else its text.
  void create_pdf_from_clipboard() { create_documents_.create_pdf_from_clipboard(); }
  // One new PDF, opened in the page organizer, from the PDFs, images and text files among `files`.
  void create_pdf_from_files(std::vector<PickedFile> files) {
    create_documents_.create_pdf_from_files(std::move(files));
  }
  // A file-attachment comment at `at` on `page` of the active document, in the attach-file tool's
  // look.
  void add_attachment_comment(std::uint64_t page, annot::Point at, std::string name, std::vector<std::uint8_t> bytes) {
    comment_tools_.add_attachment_comment(page, at, std::move(name), std::move(bytes));
  }
  // The open dialog whose images become one new PDF.
  void choose_images_for_pdf() { create_documents_.choose_images_for_pdf(); }
  // One page per image, at the given resolution or each image's own, open in a new tab.
  void create_pdf_from_images(std::vector<ImageFile> files, std::optional<double> dpi) {
    create_documents_.create_pdf_from_images(std::move(files), dpi);
  }
  // The open dialog whose image is added to the current page of the active document.
  void choose_image_to_add() { content_edit_.choose_image_to_add(); }
  // Adds a picture already read (file name and bytes) to the page the active tab shows.
  void add_image_to_current_page(std::string name, base::SharedBytes bytes) {
    content_edit_.add_image_to_current_page(std::move(name), std::move(bytes));
  }
  // Starts the optimizer's job with the reduce-file-size preset.
  void reduce_file_size() { optimize_.reduce_file_size(); }
  // Offers the open dialog whose files' pages go after the target pages of the active document.
  void insert_pages_from_file() { page_files_.insert_pages_command(); }
  // Adds a bookmark to the active document at its current page.
  void add_bookmark() { panels_frame_.apply_bookmark_action(bookmark_action::New{}); }
  // Asks the running background job to stop; it sees the request and its owner takes the
  // progress card away. Nothing while no job runs.
  void request_job_cancel() {
    if (chrome_.job_progress) chrome_.job_cancel_requested = true;
  }
  // The modal dialog on show, if any.
  [[nodiscard]] const std::optional<ModalDialog>& active_dialog() const { return dialogs_.open_dialog; }
  // The close that waits for the answer to the unsaved-changes question, if any.
  [[nodiscard]] const std::optional<PendingClose>& pending_close() const { return pending_close_; }
  // The combine screen is the one shown while no document tab is active.
  [[nodiscard]] bool combine_tab_active() const { return combine_.shown(); }
  // The dialog hub's answers: Rotate Pages' OK, the optimizer's OK, "Recognize text", the comment
  // summary's OK and the redaction search's "Mark all" (the number of marks made).
  void apply_rotate_dialog() { document_dialogs_.rotate_pages_from_dialog(); }
  void start_optimize_from_dialog() { optimize_.start_from_dialog(); }
  // Starts the optimisation job for the active document: "optimized" or "reduced" names the copy.
  void start_optimize(bool named_optimized, const optimize::OptimizeOptions& options,
                      std::vector<redact::HiddenInfoCategory> discard) {
    optimize_.start_optimize(named_optimized, options, std::move(discard));
  }
  // The Print dialog's primary button: true when the print-ready file was written or its save
  // dialog started, which lets the dialog close.
  [[nodiscard]] bool print_from_dialog() { return print_.print_from_dialog(); }
  void start_page_recognition() { ocr_.start_page_run(); }
  // Runs the export of `request` into `folder`: here and now when `run_now`, else on the thread
  // "Quirelet-export"; the status line follows the export started last.
  void start_export(ExportRequest request, std::filesystem::path folder, bool run_now) {
    export_.start_export(std::move(request), std::move(folder), run_now);
  }
  void summarize_comments() { comments_.summarize(); }
  std::uint64_t mark_search_results_for_redaction() { return redaction_.mark_search(); }
  // The images read for the create-from-images dialog wait there; nothing without images.
  void offer_images_for_pdf(std::vector<ImageFile> files) { create_documents_.offer_images_for_pdf(std::move(files)); }
  // The start-up path's images: all read and offered, or the first failure's text.
  [[nodiscard]] std::expected<void, std::string> offer_image_files(const std::vector<std::string>& paths) {
    return create_documents_.offer_image_files(paths);
  }
  // A file picked to replace pages of the active document with, kept for the Replace Pages dialog.
  void replace_pages_from_file(std::string name, base::SharedBytes bytes) {
    page_files_.replace_pages_from_file(std::move(name), std::move(bytes));
  }
  // Text recognition over files: the folder for their searchable copies is asked for, then the
  // run starts over them.
  void choose_searchable_folder(std::vector<PickedFile> files) { ocr_.choose_folder(std::move(files)); }
  void start_file_recognition(std::vector<PickedFile> files, engine::OcrOptions options, std::filesystem::path folder) {
    ocr_.start_file_run(std::move(files), std::move(options), std::move(folder));
  }
  // An action wizard's run over files already read: the results folder is asked for, then the
  // job runs; once a frame its progress shows and, at its end, its summary.
  void start_action_run(const ActionDefinition& action, std::vector<ActionFile> files) {
    combine_.start_action_run(action, std::move(files));
  }
  void poll_action_job() { combine_.poll_action_job(); }
  // The store's digital IDs listed afresh, then the signing dialog opened for `request`.
  void refresh_digital_ids(const SignRequest& request) { signing_.refresh_digital_ids(request); }
  // Once a frame: the optimizer's and text recognition's jobs report progress and hand over
  // their results once they end.
  void poll_optimize() { optimize_.poll(); }
  // Asks the running optimisation to stop at its next stage; nothing when none runs.
  void cancel_optimize() { optimize_.cancel_optimize(); }
  void poll_text_recognition() { ocr_.poll(); }
  // The recovery offer's answers, for the copies of `keys`: opened again, or removed.
  void recover_documents(const std::vector<std::string>& keys) { home_.recover_documents(keys); }
  void discard_recovered(const std::vector<std::string>& keys) { home_.discard_recovered(keys); }
  // Hands an address to the system's web browser (help links, confirmed document links).
  void open_web_page(std::string_view address) { home_.open_web_page(address); }
  // Compares two open documents' texts and shows the differences on the new one.
  void compare_with(std::uint64_t old_id, std::uint64_t new_id) { compare_.compare_with(old_id, new_id); }
  // The comparison set up in the Compare files dialog: the chosen older document against the
  // active one; nothing without both.
  void run_comparison() {
    if (const auto old = compare_.chosen_old_document(), active = workspace_.active_document(); old && active) {
      compare_with(*old, *active);
    }
  }
  // Adds to the active document the form fields its page content suggests, and says how many.
  void run_field_detection() { links_forms_.detect_form_fields(); }
  // The engine error's own text becomes the status notice.
  void show_engine_error(const engine::EngineError& error) { workspace_.show_error(error.describe()); }
  // The open dialog for a comment or form data file, imported into the active document.
  void import_data_file() { form_data_.import_form_data(); }
  // The save dialog for the active document's comments and/or field values.
  void export_data_file(bool comments, bool fields) { form_data_.export_form_data(comments, fields); }
  // The open documents of `tabs` (tab indexes, in order) join the combine list as they stand now,
  // unsaved changes included.
  void add_open_documents_to_combine(const std::vector<std::size_t>& tabs) {
    combine_.add_open_documents_to_combine(tabs);
  }
  // Adds the certificate to the engine's trusted list, unless it is there already, and has the
  // signatures of every open document checked again against it.
  void trust_certificate(const sign::Certificate& certificate) { signing_.trust_certificate(certificate); }
  // The first `length` bytes of the active document (what a signature covers), or its revision
  // `n` (from 1), open in a new active tab; a failure is told in the status line.
  void open_signed_version(std::uint64_t length) { signing_.open_signed_version(length); }
  void open_revision(std::uint64_t n) { signing_.open_revision(n); }
  // The JavaScript console's input run against the active document; what it printed, returned
  // or raised goes to the console's log.
  void run_console_script() { scripts_.run_console_script(); }
  // A push button's script run for `document`; false when the run failed (the status line says why).
  bool run_button_script(std::uint64_t document, const std::string& field, const std::string& script) {
    return scripts_.run_button_script(document, field, script);
  }
  // Carries out what a script run on `document` asked for: log lines, printing, a page, an
  // address, a submission notice, Save As, and its last alert as the notice.
  void apply_script_effects(std::uint64_t document, const engine::PendingScriptEffects& effects) {
    scripts_.apply_script_effects(document, effects);
  }
  // A picked stamp file read and offered in the Create Custom Stamp dialog.
  void add_custom_stamp_from_file(const std::string& path) { scripts_.add_custom_stamp_from_file(path); }
  // The active document's target pages to the page clipboard (a cut deletes them after), and
  // the clipboard's pages back in after the last target page.
  void copy_or_cut_pages(bool cut) { organizer_.copy_or_cut_pages(cut); }
  void paste_pages() { organizer_.paste_pages(); }
  [[nodiscard]] const std::optional<PageClipboard>& page_clipboard() const { return organizer_.page_clipboard(); }
  // The Extract pages dialog's "Extract": one new document, or one file per page in a folder.
  void extract_pages() { page_files_.extract_pages(); }
  // One edit of the active document, in its history; a refusal is told in the status line.
  bool apply_edit(const engine::EditOperation& operation) { return workspace_.apply_edit(operation); }
  // What is typed on the active tab's pages goes into its document first; false when it could not.
  bool flush_pending_edits() { return workspace_.flush_pending_edits(); }
  // A notice from an English text, translated.
  void set_status(std::string text) { workspace_.set_status(std::move(text)); }
  // Bytes a command made, opened as a new active tab with `notice`; false when they would not open.
  bool open_result(std::string name, std::expected<base::SharedBytes, std::string> built, std::string notice) {
    return workspace_.open_result(std::move(name), std::move(built), std::move(notice));
  }
  // Opens the properties dialog of comment `index` of page `page` of the active document;
  // nothing when there is no such comment.
  void open_comment_properties(std::uint64_t page, std::uint64_t index) {
    comments_.open_comment_properties({page, index});
  }

 private:
  void deliver_picker_answers();
  [[nodiscard]] bool accepts_inserted_files();
  void finish_pending_drop(ui::shell::Context& context);
  void take_dropped_files(ui::shell::Context& context);
  void ask_save_path(std::uint64_t document_id, std::optional<PendingClose> then_close);
  // The Save dialog's answers: save there; or save there and go on with the close that waited.
  static PickerCallback save_as_answer(std::uint64_t document_id);
  static PickerCallback save_then_close_answer(PendingClose then_close, std::uint64_t document_id);
  void draw_password_prompt();
  // The recovery offer's answer. A password prompt start-up left waits behind the offer and comes
  // back after it, after the prompt of a recovered copy when there is one.
  void settle_recovery(RecoveryChoice choice);
  // Commands that open, create or save files; false when the id is not one of them.
  bool run_file_command(std::string_view id);
  // The options of the active tab's pages; none when `key` is not one of them.
  std::optional<std::expected<void, std::string>> set_document_option(const std::string& key, const std::string& value);
  // A tab for a document just opened, with the view defaults of the settings (a tab's `new`:
  // the word is taken in this language, and the defaults live with the settings the App holds).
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

 public:
  // Commands (command_dispatch.cpp).
  [[nodiscard]] bool command_enabled(const engine::CommandSpec& command) const override;
  // Runs a command as a menu choice does; false only when no row of the table has the id.
  bool run_command(std::string_view id) override;

 private:
  // Carries out a command that passed the gate; false when this build has no action for it.
  bool run_action(const engine::CommandSpec& command);
  // The commands the table hands to the application's own operations; false for other ids.
  bool run_operation_command(std::string_view id);
  // The commands of documents, history and pages; false when the id is not one of them.
  bool run_document_command(const engine::CommandSpec& command);
  void refuse(const engine::CommandSpec& command);
  void insert_blank_page();
  [[nodiscard]] std::optional<std::size_t> first_unsaved_tab() const;
  // Drops this run's recovery copies when no tab has unsaved changes.
  void remove_recovery_copies_if_clean();
  void continue_close(PendingClose request, ui::shell::Context* context);
  // The request's document was saved: its tab closes and the close goes on.
  void close_after_save(PendingClose request, ui::shell::Context* context);

  // Each area of the window draws itself from its own files; the central area shows one screen.
  void draw_central(ui::kit::Panels& panels, ui::shell::Context& context);
  // The pages take pointer gestures of their own only while no dialog, close question or
  // command palette stands over them.
  [[nodiscard]] bool takes_canvas_input() const noexcept {
    return !active_dialog() && !pending_close() && !chrome_.palette_open;
  }
  // The title bar, workspace bar, side and tools panels around the central area, or in full
  // screen the active document's pages alone.
  void draw_frame_chrome(ui::kit::Panels& panels, ui::shell::Context& context);
  void draw_full_screen_page(ui::kit::Panels& panels, ui::shell::Context& context);

  // The status line and the progress card (status_notice.cpp).
  void draw_job_progress(ui::shell::Context& context);
  void draw_status_notice(ui::shell::Context& context);
  // The window's title names the document shown (window_title.cpp); the title last given.
  void show_window_title(ui::shell::Context& context);
  std::string window_title_;
  // Undo and redo end the selection of a comment (app_documents.cpp).
  void forget_selected_comment();
  // Opens the built screen of a catalogue item the catalogue still marks as planned; false when
  // the item has none (catalogue_items.cpp).
  bool open_built_catalogue_item(std::string_view id);
  [[nodiscard]] ui::Palette chrome_palette() const { return chrome_area_.palette(); }
  static constexpr double kStatusSeconds = 3.5;
  // The title bar and tabs, the workspace bar and main menu, the tools panel and the command
  // palette (chrome/*.cpp; the tool rail stays in tool_rail.cpp).
  ChromeArea chrome_area_{workspace_, panels_};
  // The chrome's state, which the frame loop, the options, the status line and the settings share.
  ChromeState& chrome_{chrome_area_.state()};
  // The tools panel's sections of the measuring, form, content editing, stamp and Fill & Sign
  // areas (tool_page_sections.cpp).
  std::optional<std::string> draw_tool_page_sections(std::string_view tool_id, ToolPagePart part) override;
  // -- end of chrome --

  // The comment tools and the Redact tool on the pages (comment_*.cpp), and the tool rail over
  // the pages that chooses them (tool_rail.cpp).
 public:
 private:
  // V chooses Select and H the hand while no text field, dialog or menu takes the keys.
  void handle_window_keys(ui::shell::Context& context);
  void choose_tool_by_key(const ui::shell::Context& context);
  CommentToolsArea comment_tools_{workspace_, panels_, redaction_};
  ToolRail tool_rail_{workspace_, comment_tools_, fill_sign_};

  // Measuring on the pages (measure_*.cpp).
  MeasureArea measure_{workspace_};

  // Stamps, links and crop on the page (place_tools.cpp, stamp_list.cpp).
  PlaceArea place_{workspace_, document_dialogs_};

  // JavaScript dialogs, script effects and custom stamps (script_*.cpp, custom_stamp_*.cpp).
  ScriptsArea scripts_{workspace_};

  // Form filling and form layout on the page (form_page_*.cpp, form_field_editor.cpp).
  FormPageArea form_page_{workspace_, scripts_, panels_};

  // Added text boxes and images, the page's own paragraphs and images edited in place, and the
  // Format text panel (content_edit_*.cpp, added_items_tool.cpp, format_text_panel.cpp).
  ContentEditArea content_edit_{workspace_};

  // Following links and the tip over them, the address prompt, and the page's right-click menu
  // (page_view/view_links.cpp, page_view/page_context_menu.cpp).
  PageLinksArea page_links_{workspace_};
  PageContextMenu page_menu_{workspace_, form_page_, page_files_, comment_tools_, comments_};
  // The active tab's pages, the view toolbar, the render requests and the pointer's tool
  // (page_view/*.cpp).
  PageViewArea page_view_{workspace_,
                          {page_links_, page_menu_, measure_, place_, scripts_, form_page_, content_edit_,
                           comment_tools_, fill_sign_, signing_, compare_, panels_, organizer_, home_}};

  // Home screen, preferences, recent files, pinned folders and recovery (home/home_area.hpp);
  // the settings record also keeps what the chrome, the combine screen and the tabs hold.
 public:
  // Restores the settings record and keeps the recovery folder; once, at start.
  void start_home(ui::shell::Storage* storage, std::optional<std::filesystem::path> recovery_folder);
  // Offers back the recovery copies an earlier run left; once, at start, after `start_home`.
  void offer_recovery() { home_.offer_recovery(); }
  void save(ui::shell::Storage& storage) override;
  void on_exit() override;
  // Runs a command of the table, or says when a catalogue-only command becomes usable
  // (catalogue_items.cpp).
  void invoke_command(std::string_view id) override;

 private:
  HomeArea home_{workspace_, signing_, comment_tools_.comment_tool_settings()};
  CreateDocumentsArea create_documents_{workspace_, organizer_};
  // The documents open when quitting was first answered, so that those the close prompt is
  // about to close are still reopened next time; none until then, and again after Cancel.
  std::optional<ui::LastSession> last_session_;

  // Dialogs (dialog_*.cpp).
  // The modal windows of the frame and what their answers do, in their fixed order: the open
  // password, the unsaved-changes question, the address confirmation, the open dialog.
  void DialogOutcomeHub(ui::shell::Context& context);
  void draw_close_prompt(ui::shell::Context& context);
  // The open dialog in its modal frame, then what it handed back applied.
  void draw_dialogs();
  bool run_dialog_command(const engine::CommandSpec& command);
  [[nodiscard]] nlohmann::json dialog_report() const;
  // The body of the open kind, then the shared closing row of the kinds that have one.
  void DialogHost(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void apply_dialog_outcome(DialogOutcome& outcome, bool frame_closed);
  // Protect, Number pages, Set Page Boxes, Rotate Pages, the clean-up dialogs, Keyboard
  // shortcuts, Document Properties and the link dialog (dialog_*.cpp, link_dialog_view.cpp).
  DocumentDialogsArea document_dialogs_{workspace_};
  // Extract, split, insert and replace pages, revert and duplicate a field (dialog_page_files.cpp,
  // dialog_duplicate_field.cpp).
  PageFilesArea page_files_{workspace_};
  // Header and footer, watermark, background and Bates numbering (page_marks_*.cpp).
  PageMarksArea page_marks_{workspace_};
  // The redaction dialogs and the look of new redaction marks (redaction_*.cpp).
  RedactionArea redaction_{workspace_};
  // The whole-document link and form commands (links_forms_commands.cpp).
  LinksFormsArea links_forms_{workspace_};

  // The optimizer, space audit and PDF/A dialogs and the size optimisation (optimize_*.cpp, pdfa_*.cpp).
  PdfAArea pdfa_{workspace_};
  OptimizeArea optimize_{workspace_, pdfa_};

  // The export dialogs and the export job, the single-file exports and the Print dialog
  // (export_*.cpp, print_*.cpp).
  ExportArea export_{workspace_};
  PrintArea print_{workspace_};
  // The accessibility checker, its issue list and report, and alternate text (a11y_*.cpp).
  A11yArea a11y_{workspace_, panels_};
  // Text recognition of pages and of files, and comparing documents.
  OcrArea ocr_{workspace_};
  CompareArea compare_{workspace_, panels_};

  // The field properties dialog and form data files (field_dialog_*.cpp, form_data_*.cpp).
  FormDataArea form_data_{workspace_};

  // The page organizer and its page clipboard (organizer_*.cpp); the page selection it keeps is
  // the one the page commands act on.
  OrganizerArea organizer_{workspace_, page_files_};
  // The combine screen and the action wizard (combine_*.cpp, action_*.cpp).
  CombineArea combine_{workspace_};

  // Review panels and screens: comments, forms and signing (review_*.cpp).
  // Fill & Sign (fill_sign_*.cpp, signature_pad_*.cpp).
  FillSignArea fill_sign_{workspace_};

  // Digital signatures: the signing dialog, digital IDs, the certificate viewer, the Signatures
  // panel's requests and signed versions (signing_*.cpp, digital_id_*.cpp, certificate_viewer*.cpp,
  // signature_panel*.cpp).
  SigningArea signing_{workspace_};

 public:
 private:
  // The comments panel and its dialogs (comments_commands.cpp, comment_dialogs.cpp).
  CommentsPanelArea comments_{workspace_};

  // Side panels and the find bar (panels_*.cpp, find_bar.cpp, bookmarks_panel.cpp, ...).
  PanelsArea panels_;
  PanelsFrameArea panels_frame_{
      workspace_, panels_, {organizer_, comments_, comment_tools_, a11y_, compare_, signing_}};

  std::uint64_t frames_ = 0;
  // The language preference the installed interface fonts were built for.
  bool cjk_simplified_fonts_ = false;
  bool drawn_once_ = false;
  // Files dropped on the page organizer, read and waiting for the place they were dropped at.
  struct PendingDrop {
    std::vector<std::pair<std::string, base::SharedBytes>> files;
    std::uint64_t document_id = 0;
    double deadline = 0;
  };
  std::optional<PendingDrop> pending_drop_;
  std::optional<PendingClose> pending_close_;
  // Window keys of this frame's input, carried out by the update step.
  std::vector<WindowKeyAction> key_actions_;
  // The commands that wait a frame for a value typed on the page, and the space bar's hand.
  WindowKeyState window_keys_;
  // The shortcuts of the last frame wait for the value typed on the page: run_pending_page_action
  // commits it first.
  bool typed_value_held_ = false;
  bool close_confirmed_ = false;
  // Present only with --control FILE.
  std::unique_ptr<ui::control::ControlInbox> control_bridge_;
  ui::control::UiAutomation automation_{registry_, *this};
};

}  // namespace quirelet::gui
