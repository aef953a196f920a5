#pragma once
// What an area of the window (a panel, an on-page tool, a dialog's flow) may ask of the
// application: the engine and the active document, the status line, the file dialogs, one edit
// at a time, the pointer's tool and the command dispatcher. The application implements it; an
// area holds a reference to it and never sees the application's other state, so what an area
// can touch is written here and nowhere else.
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/document_files.hpp"
#include "app/document_tab.hpp"
#include "app/picked_files.hpp"
#include "app/progress_card.hpp"
#include "comments/comment_tool_logic.hpp"
#include "dialogs/dialog_kinds.hpp"
#include "dialogs/dialog_state.hpp"
#include "page_view/page_tool.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/engine/command_table.hpp"
#include "quirelet/engine/edit_operation.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/platform/file_dialog.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/settings/settings_record.hpp"
#include "quirelet/ui/shell/shell.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::gui {

class AreaContext {
 public:
  AreaContext() = default;
  AreaContext(const AreaContext&) = delete;
  AreaContext& operator=(const AreaContext&) = delete;
  AreaContext(AreaContext&&) = delete;
  AreaContext& operator=(AreaContext&&) = delete;

  [[nodiscard]] virtual engine::Engine& engine() = 0;
  [[nodiscard]] virtual const engine::Engine& engine() const = 0;
  [[nodiscard]] virtual ui::kit::Ui& ui() = 0;
  // The colours of the theme on show.
  [[nodiscard]] virtual ui::Palette palette() const = 0;
  // The record the preferences persist (units, defaults of the tools).
  [[nodiscard]] virtual const ui::GuiSettings& settings() const = 0;
  // The comment tools' settings: their styles and the author name every new comment, reply,
  // mark and text box is written by.
  [[nodiscard]] virtual const CommentToolSettings& comment_tool_settings() const = 0;

  // The tab on show; none on the home and combine screens.
  [[nodiscard]] virtual DocumentTab* active_tab() = 0;
  [[nodiscard]] virtual const DocumentTab* active_tab() const = 0;

  // The one status notice; a new one replaces the last.
  virtual void set_status(std::string text) = 0;
  // The same notice for an error's own text, shown as it stands (never looked up in a catalogue).
  virtual void show_error(std::string text) = 0;
  // Shows a file dialog on a thread of its own; its answer reaches `callback` on a later frame
  // when `binding` still holds. One dialog at a time: false when none could be shown (said why).
  virtual bool request_file_dialog(platform::FileDialogKind kind, platform::FileDialogSpec request,
                                   DocumentBinding binding, PickerCallback callback) = 0;
  // The Open family: an open dialog whose chosen files go on for `purpose`. Inserting and
  // replacing pages are bound to the active document as it is now; the other purposes are not.
  virtual void pick_open_paths(PickPurpose purpose, platform::FileDialogSpec spec, bool several) = 0;
  // Several files for `purpose`, offered as PDFs only where only PDFs can serve it.
  virtual void pick_files_to_open(PickPurpose purpose) = 0;
  // One file opened as a document of its own; images and text are converted to PDF.
  virtual void pick_files_to_convert() = 0;
  // The path automation set in place of the picture pickers' dialog, if any.
  [[nodiscard]] virtual const std::optional<std::string>& preset_path() const = 0;

  // Applies one edit to the active document; a failure becomes "{label} failed: {e}" and false.
  virtual bool apply_edit(const engine::EditOperation& operation) = 0;
  // Whether the command gate lets commands of class `kind` act on `document`.
  [[nodiscard]] virtual bool enablement_allowed(engine::CommandEnablement kind,
                                                std::optional<std::uint64_t> document) const = 0;
  // Runs a command as a menu choice does; false only when no row of the table has the id.
  virtual bool run_command(std::string_view id) = 0;

  // The tool the pointer works with on the pages and the command that chose it.
  [[nodiscard]] virtual ActiveTool active_tool() const = 0;
  virtual void set_active_tool(ActiveTool tool, std::string command_id) = 0;
  // Opens the tools panel on the page of tool `tool_id` ("measure", "edit", "stamp" …).
  virtual void show_tools_page(std::string_view tool_id) = 0;
  // Whether the tools panel is open on the page of tool `tool_id`.
  [[nodiscard]] virtual bool tools_page_shown(std::string_view tool_id) const = 0;

  // The dialog host shows one modal dialog at a time; opening one replaces the one shown.
  virtual void open_dialog(ModalDialog dialog) = 0;
  [[nodiscard]] virtual bool dialog_is_open(ModalDialog::Kind kind) const = 0;
  // Opens bytes a flow made as a new, unsaved, active tab; the error is the reason.
  virtual std::expected<void, std::string> open_created_document(
      std::string name, std::expected<base::SharedBytes, std::string> built) = 0;
  // The last step of the operations that make a new document (extracting, combining, creating
  // from files): `built` opens under `name` and `notice` is shown; when it cannot be opened the
  // status line says "Couldn't open the result: {e}" instead. Returns whether the tab opened.
  bool open_result(std::string name, std::expected<base::SharedBytes, std::string> built, std::string notice);

  // -- review panels --
  // Makes the look of the comment (page, annotation index) the default of the tool that makes
  // such comments, and says so on the status line; silent when no tool makes it.
  virtual void make_comment_style_default(std::uint64_t page, std::uint64_t index) = 0;
  // Keeps `mark` as the saved initials (or signature) of the settings; none forgets it.
  virtual void save_signature_mark(bool initials, std::optional<ui::SignatureMark> mark) = 0;
  // The language dates are written in: the stored one, else the interface's.
  [[nodiscard]] virtual std::optional<std::string> sample_date_language() const = 0;
  // The status notice on show.
  [[nodiscard]] virtual const std::string& status() const = 0;
  // Opens a PDF, or an image or text file converted to a new unsaved PDF, in a new tab; the
  // error is the reason.
  virtual std::expected<void, std::string> open_file(std::string name, std::optional<std::string> path,
                                                     base::SharedBytes bytes, bool activate) = 0;
  // Opens the file at `path` in a new tab, or shows the tab that already holds it; the error is
  // the notice the status line now shows. True while a password prompt waits for the document.
  virtual std::expected<bool, std::string> open_path(const std::string& path) = 0;
  // Leaves every document tab unselected: the combine screen and the wizard are views of their own.
  virtual void clear_active_tab() = 0;
  // The document of each tab, in the tabs' order.
  [[nodiscard]] virtual std::vector<std::uint64_t> tab_documents() const = 0;

  // -- dialog flows --
  // The background job's progress card: shown with `progress`, taken away with none.
  virtual void show_job_progress(std::optional<JobProgress> progress) = 0;
  // Whether the card's Cancel was pressed since the last call; the request is taken.
  virtual bool take_job_cancel_request() = 0;
  // Whether the optimizer's job runs: the progress card and its Cancel are its own meanwhile.
  [[nodiscard]] virtual bool optimizer_job_running() const = 0;
  // The window's handle, which a job's own thread may keep to ask for a frame.
  [[nodiscard]] virtual std::shared_ptr<ui::shell::UiHandle> ui_handle() const = 0;
  // Whether a file dialog is up, or its answer still waits to be delivered.
  [[nodiscard]] virtual bool file_dialog_open() const = 0;
  // The active tab's page selection (the organizer's), in ascending order.
  [[nodiscard]] virtual std::vector<std::uint64_t> selected_pages() const = 0;

  // -- on-page tools --
  // Chooses `tool`, or Select when it is the tool already chosen.
  virtual void toggle_active_tool(ActiveTool tool, std::string command_id) = 0;
  // A modal dialog is open and takes the keys a tool would otherwise act on.
  [[nodiscard]] virtual bool modal_dialog_open() const = 0;

  // -- scripts --
  // The custom stamps the settings keep, for the stamps list to add to and delete from.
  [[nodiscard]] virtual std::vector<ui::CustomStamp>& custom_stamps() = 0;
  // Shows page `page` (zero-based) in the tab of `document`; nothing when no tab shows it.
  virtual void go_to_page_of(std::uint64_t document, std::uint64_t page) = 0;
  // Asks the user before opening an address a script asked for (checked as links are).
  virtual void open_address_for_script(std::string_view address) = 0;
  // Hands a confirmed address to the desktop's opener; the error says why it was not opened.
  virtual std::expected<void, std::string> open_web_page(std::string_view address) = 0;

  // -- form page --
  // Adds to the active document the fields its page content suggests, and says how many.
  virtual void detect_form_fields() = 0;
  // Opens an address a push button asked for, checked and asked about as a link's is.
  virtual void open_button_address(std::string_view address) = 0;
  // Asks for an image file that becomes the push button `field`'s icon.
  virtual void choose_button_image(const std::string& field) = 0;
  // Opens the signing dialog for the signature field `field` from page `page` (zero-based).
  virtual void sign_form_field(std::uint64_t page, std::string field) = 0;

  // -- signing --
  // The digital IDs the settings remember, for the signing dialog to add a new or a store's one.
  [[nodiscard]] virtual std::vector<ui::DigitalIdEntry>& digital_ids() = 0;
  // The folder of the recovery copies, beside which new digital IDs are saved; none without one.
  [[nodiscard]] virtual const std::optional<std::filesystem::path>& recovery_folder() const = 0;
  // Commits what is still being typed on the active tab's pages (a text box, a paragraph, a field
  // value, Fill & Sign text) before the document is signed, saved or exported; false when that
  // failed and the user has to act first.
  virtual bool flush_pending_edits() = 0;
  // Makes the tab showing `document` the active one (the document being signed); false when no
  // tab shows it.
  virtual bool activate_tab_of(std::uint64_t document) = 0;
  // Shows `document`, already open in the engine, in a new active tab (a signed version, an
  // earlier revision). It holds the bytes its file had then, so it opens with nothing unsaved.
  virtual void add_tab_for(std::uint64_t document) = 0;
  // Shows the Signatures side panel, after signing or validating.
  virtual void show_signatures_panel() = 0;
  // Shows the Signatures side panel with the signature of `field` opened up.
  virtual void show_signature_of_field(const std::string& field) = 0;

  // -- page files --
  // The active tab's pages the page commands act on: the organizer's selection, else the
  // current page; none without a tab.
  [[nodiscard]] virtual std::vector<std::uint64_t> target_pages() const = 0;
  // Forgets the insert gap the organizer chose on the active document, so pages picked from
  // files go after the target pages.
  virtual void forget_insert_position() = 0;

  // -- redaction and page marks --
  // Applies the value being typed into a field of the active document and the field edits
  // waiting behind it, before a command over all its fields; false when one of them failed.
  virtual bool commit_form_entries() = 0;
  // Counts the changes of the dialog on show: a file picked for a dialog is taken only while
  // the count is still the one of the picker's opening.
  [[nodiscard]] virtual std::uint64_t dialog_generation() const = 0;
  // -- end of redaction and page marks --
  // -- chrome --
  // Whether the dispatcher would carry `command` out now; the menus grey out what it would refuse.
  [[nodiscard]] virtual bool command_enabled(const engine::CommandSpec& command) const = 0;
  // Runs a command of the table, or says when a command only the catalogue knows becomes usable.
  virtual void invoke_command(std::string_view id) = 0;
  // Closes tab `index` (in the order of tab_documents()); unsaved changes are asked about first.
  virtual void request_close_tab(std::size_t index) = 0;
  // Shows the home screen: no document tab selected, and the combine screen put away.
  virtual void show_home() = 0;
  // The combine screen's tab in the title bar: whether it stands there and whether its screen is
  // on show; showing that screen, and closing the tab, which empties its list.
  [[nodiscard]] virtual bool combine_tab_open() const = 0;
  [[nodiscard]] virtual bool combine_screen_shown() const = 0;
  virtual void show_combine_screen() = 0;
  virtual void close_combine_files() = 0;
  // The sections other areas add to a tool's page in the tools panel, before or after the tool's
  // commands; the command a choice in them runs, if any.
  enum class ToolPagePart : std::uint8_t { BeforeCommands = 0, AfterCommands = 1 };
  virtual std::optional<std::string> draw_tool_page_sections(std::string_view tool_id, ToolPagePart part) = 0;
  // -- end of chrome --

  // -- comment tools --
  // The tip by the pointer over the pages this frame: the links set theirs first, and an area
  // adds its own only while none is set.
  [[nodiscard]] virtual std::optional<std::string>& hover_tip() = 0;
  // -- end of comment tools --

  // -- home --
  // Whether a document opened last waits behind its password prompt (a recovered copy is taken
  // on as the document it was only once the prompt opened it).
  [[nodiscard]] virtual bool password_prompt_waiting() const = 0;
  // -- end of home --

 protected:
  ~AreaContext() = default;
};

}  // namespace quirelet::gui
