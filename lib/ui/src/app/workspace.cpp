// The area context's calls: those on the shared state here, the others handed to the area or
// the routes that own them.
#include "app/workspace.hpp"

#include <algorithm>
#include <variant>

#include "chrome/chrome_area.hpp"
#include "combine/combine_area.hpp"
#include "commands/history_labels.hpp"
#include "comments/comment_tool_logic.hpp"
#include "comments/comment_tools_area.hpp"
#include "comments/comments_area.hpp"
#include "forms/form_data_area.hpp"
#include "forms/form_page_area.hpp"
#include "forms/links_forms_area.hpp"
#include "home/home_area.hpp"
#include "home/preferences_area.hpp"
#include "on_page/content_edit_area.hpp"
#include "page_dialogs/optimize_area.hpp"
#include "page_dialogs/organizer_area.hpp"
#include "page_view/page_links.hpp"
#include "page_view/page_view_area.hpp"
#include "panels/panels_area.hpp"
#include "quirelet/engine/edit_rules.hpp"
#include "quirelet/platform/thread.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "signing/fill_sign_area.hpp"
#include "signing/signing_area.hpp"

namespace quirelet::gui {
namespace {

using Op = engine::EditOperation;

// The page a comment edit changed, for the kinds that change nothing but one page's comments;
// none for every other edit.
std::optional<std::uint64_t> commented_page(const Op& operation) {
  return std::visit(
      [](const auto& op) -> std::optional<std::uint64_t> {
        using Kind = std::decay_t<decltype(op)>;
        if constexpr (std::is_same_v<Kind, Op::AddComment>) {
          return op.comment.page;
        } else if constexpr (std::is_same_v<Kind, Op::DeleteComment> || std::is_same_v<Kind, Op::EditComment> ||
                             std::is_same_v<Kind, Op::ReplyToComment> || std::is_same_v<Kind, Op::SetReviewStatus> ||
                             std::is_same_v<Kind, Op::MoveComment> || std::is_same_v<Kind, Op::ResizeComment> ||
                             std::is_same_v<Kind, Op::SetCommentProperties> ||
                             std::is_same_v<Kind, Op::SetCommentIcon>) {
          return op.page;
        } else {
          return std::nullopt;
        }
      },
      operation.kind);
}

// The last top-level comment of `page`: the one an AddComment just put at the end of its list.
std::optional<std::pair<std::uint64_t, std::uint64_t>> newest_top_level_comment(const engine::DocumentSession& session,
                                                                                std::uint64_t page) {
  std::optional<std::pair<std::uint64_t, std::uint64_t>> newest;
  for (const render::CommentSummary& comment : session.inspection.annotations) {
    if (comment.page_index != page || comment.in_reply_to) continue;
    if (!newest || comment.annot_index > newest->second) newest = std::pair{page, comment.annot_index};
  }
  return newest;
}

PageSet page_range(std::uint64_t start, std::uint64_t count) {
  PageSet pages;
  for (std::uint64_t p = start; p < start + count; ++p) pages.insert(p);
  return pages;
}

// Frees the dialog slot unless the answer was queued: a dialog thread that fails before
// queuing must not keep every later dialog refused.
class SlotRelease {
 public:
  explicit SlotRelease(std::shared_ptr<std::atomic<bool>> busy) : busy_(std::move(busy)) {}
  ~SlotRelease() {
    if (busy_) busy_->store(false);
  }
  SlotRelease(const SlotRelease&) = delete;
  SlotRelease& operator=(const SlotRelease&) = delete;
  SlotRelease(SlotRelease&&) = delete;
  SlotRelease& operator=(SlotRelease&&) = delete;
  void keep_claimed() { busy_.reset(); }

 private:
  std::shared_ptr<std::atomic<bool>> busy_;
};

// The body of a dialog thread: shows the dialog, queues the answer with the request's binding and
// callback (the slot stays claimed until the next frame takes it) and wakes the window for it.
void file_dialog_thread(platform::FileDialogKind kind, const platform::FileDialogSpec& dialog, PickerAnswer& request,
                        PickerInbox& inbox, std::shared_ptr<std::atomic<bool>> busy,
                        const std::shared_ptr<ui::shell::UiHandle>& handle) {
  SlotRelease release(std::move(busy));
  auto chosen = platform::show_file_dialog(kind, dialog);
  PickerAnswer answer = std::move(request);
  if (chosen) {
    answer.paths = std::move(*chosen);
  } else {
    answer.failure = chosen.error();
  }
  inbox.push(std::move(answer));
  release.keep_claimed();
  if (handle) handle->request_repaint();
}

}  // namespace

const DocumentTab* Workspace::active_tab() const {
  if (!state_.active_tab || *state_.active_tab >= state_.tabs.size()) return nullptr;
  return &state_.tabs[*state_.active_tab];
}

DocumentTab* Workspace::active_tab() {
  if (!state_.active_tab || *state_.active_tab >= state_.tabs.size()) return nullptr;
  return &state_.tabs[*state_.active_tab];
}

std::optional<std::uint64_t> Workspace::active_document() const {
  if (const DocumentTab* tab = active_tab()) return tab->document_id;
  return std::nullopt;
}

std::optional<std::size_t> Workspace::tab_of(std::uint64_t document_id) const {
  for (std::size_t i = 0; i < state_.tabs.size(); ++i) {
    if (state_.tabs[i].document_id == document_id) return i;
  }
  return std::nullopt;
}

ui::Palette Workspace::palette() const {
  return areas().chrome.palette();
}

const ui::GuiSettings& Workspace::settings() const {
  return areas().home.settings();
}

const CommentToolSettings& Workspace::comment_tool_settings() const {
  return areas().comment_tools.comment_tool_settings();
}

void Workspace::set_status(std::string text) {
  // Notices built from a translated template are not in the catalog and stay as they are.
  show_error(std::string(ui::tr(text)));
}

void Workspace::show_error(std::string text) {
  state_.status = std::move(text);
  // A new notice is shown for its full time.
  if (areas_) areas().chrome.state().status_time = 0;
}

bool Workspace::request_file_dialog(platform::FileDialogKind kind, platform::FileDialogSpec dialog,
                                    DocumentBinding binding, PickerCallback callback) {
  DocumentFiles& files = state_.files;
  if (files.picker_busy->exchange(true)) {
    set_status(std::string(ui::tr("Another file dialog is still open. Finish with it first.")));
    return false;
  }
  if (files.preset_picker_answers) {
    // Delivered by the update step like a dialog's answer, which also gives the one-dialog slot back.
    files.picker_inbox->push(PickerAnswer{binding, *files.preset_picker_answers, std::move(callback), std::nullopt});
    if (state_.ui_context) state_.ui_context->request_repaint();
    return true;
  }
  // The callback moves into the thread only through this holder, so a thread that cannot be
  // started leaves nothing behind but the holder.
  auto request = std::make_shared<PickerAnswer>(PickerAnswer{binding, {}, std::move(callback), std::nullopt});
  auto body = [kind, dialog = std::move(dialog), request, inbox = files.picker_inbox, busy = files.picker_busy,
               handle = state_.ui_context]() { file_dialog_thread(kind, dialog, *request, *inbox, busy, handle); };
  auto thread = platform::Thread::spawn("file-picker", platform::Thread::kDefaultStackSize, std::move(body));
  if (!thread) {
    files.picker_busy->store(false);
    set_status(std::string(ui::tr("Couldn't show the file picker. Please try again.")));
    return false;
  }
  thread->detach();
  return true;
}

bool Workspace::apply_edit(const engine::EditOperation& operation) {
  const auto id = active_document();
  if (!id) return false;
  if (auto applied = engine::apply_session_edit(state_.engine, *id, operation); !applied) {
    // Only the frame of the notice is translated; the engine's reason stands as the engine gave it.
    set_status(ui::fill_placeholders(
        ui::tr("{label} failed: {e}"),
        {{"label", history_label(engine::edit_operation_label(operation))}, {"e", applied.error().describe()}}));
    return false;
  }
  follow_applied_edit(operation);
  return true;
}

bool Workspace::enablement_allowed(engine::CommandEnablement kind, std::optional<std::uint64_t> document) const {
  engine::CommandSpec gate;
  gate.enablement = kind;
  return state_.engine.command_available(gate, document);
}

ActiveTool Workspace::active_tool() const {
  return areas().page_view.active_tool();
}

void Workspace::set_active_tool(ActiveTool tool, std::string command_id) {
  areas().page_view.set_active_tool(tool, std::move(command_id));
}

void Workspace::toggle_active_tool(ActiveTool tool, std::string command_id) {
  areas().page_view.toggle_active_tool(tool, std::move(command_id));
}

void Workspace::show_tools_page(std::string_view tool_id) {
  areas().chrome.show_tools_page(tool_id);
}

bool Workspace::tools_page_shown(std::string_view tool_id) const {
  const auto& chrome = areas().chrome.state();
  return chrome.tools_panel_open && chrome.selected_tool_id == tool_id;
}

void Workspace::make_comment_style_default(std::uint64_t page, std::uint64_t index) {
  areas().comment_tools.make_style_default(page, index);
}

void Workspace::save_signature_mark(bool initials, std::optional<ui::SignatureMark> mark) {
  ui::GuiSettings& settings = areas().home.settings();
  (initials ? settings.initials : settings.signature) = std::move(mark);
}

std::optional<std::string> Workspace::sample_date_language() const {
  return gui::sample_date_language(state_.engine);
}

std::vector<std::uint64_t> Workspace::tab_documents() const {
  std::vector<std::uint64_t> documents;
  documents.reserve(state_.tabs.size());
  for (const DocumentTab& tab : state_.tabs) documents.push_back(tab.document_id);
  return documents;
}

void Workspace::show_job_progress(std::optional<JobProgress> progress) {
  areas().chrome.state().job_progress = std::move(progress);
}

bool Workspace::take_job_cancel_request() {
  return std::exchange(areas().chrome.state().job_cancel_requested, false);
}

bool Workspace::optimizer_job_running() const {
  return areas().optimize.job_running();
}

std::vector<std::uint64_t> Workspace::selected_pages() const {
  return areas().organizer.selected_pages();
}

std::vector<ui::CustomStamp>& Workspace::custom_stamps() {
  return areas().home.settings().custom_stamps;
}

void Workspace::go_to_page_of(std::uint64_t document, std::uint64_t page) {
  const std::optional<std::size_t> tab = tab_of(document);
  const engine::DocumentSession* session = state_.engine.find(document);
  if (tab && session != nullptr) state_.tabs[*tab].go_to_page(page);
}

void Workspace::open_address_for_script(std::string_view address) {
  areas().page_links.request_open_address(address, AddressRequester::Script);
}

std::expected<void, std::string> Workspace::open_web_page(std::string_view address) {
  return areas().home.open_web_page(address);
}

void Workspace::detect_form_fields() {
  areas().links_forms.detect_form_fields();
}

void Workspace::open_button_address(std::string_view address) {
  areas().page_links.request_open_address(address, AddressRequester::Button);
}

void Workspace::choose_button_image(const std::string& field) {
  areas().form_data.pick_button_icon(field);
}

void Workspace::sign_form_field(std::uint64_t page, std::string field) {
  areas().signing.refresh_digital_ids({page, std::nullopt, std::move(field), false, 2});
}

std::vector<ui::DigitalIdEntry>& Workspace::digital_ids() {
  return areas().home.settings().digital_ids;
}

const std::optional<std::filesystem::path>& Workspace::recovery_folder() const {
  return areas().home.recovery_folder();
}

bool Workspace::flush_pending_edits() {
  const DocumentTab* tab = active_tab();
  if (tab == nullptr) return true;
  const std::uint64_t document = tab->document_id;
  return areas().content_edit.commit_input() && areas().fill_sign.commit_text() &&
         areas().form_page.commit_typed(document);
}

bool Workspace::activate_tab_of(std::uint64_t document) {
  const auto tab = tab_of(document);
  if (tab) state_.active_tab = *tab;
  return tab.has_value();
}

void Workspace::add_tab_for(std::uint64_t document) {
  DocumentTab opened;
  opened.document_id = document;
  if (const engine::DocumentSession* session = state_.engine.find(document))
    opened.take_pages(session->inspection.pages);
  state_.tabs.push_back(std::move(opened));
  state_.active_tab = state_.tabs.size() - 1;
}

void Workspace::show_signatures_panel() {
  areas().panels.side_panel = SidePanel::Signatures;
}

void Workspace::show_signature_of_field(const std::string& field) {
  show_signatures_panel();
  std::vector<std::string>& expanded = areas().panels.expanded_signatures;
  if (std::ranges::find(expanded, field) == expanded.end()) expanded.push_back(field);
}

std::vector<std::uint64_t> Workspace::target_pages() const {
  // The organizer's selection is the tab's page selection.
  return areas().organizer.target_pages();
}

void Workspace::forget_insert_position() {
  areas().organizer.forget_insert_position();
}

bool Workspace::commit_form_entries() {
  const DocumentTab* tab = active_tab();
  if (tab == nullptr) return true;
  for (const engine::EditOperation& op : areas().form_page.take_waiting_edits(tab->document_id)) {
    if (!apply_edit(op)) return false;
  }
  return true;
}

void Workspace::show_home() {
  // The home screen is what shows while no document tab and no combine screen is, so nothing
  // remembers that it was once left: such a flag would keep this button from showing it again.
  state_.active_tab.reset();
  areas().combine.hide_screen();
}

bool Workspace::combine_tab_open() const {
  return areas().combine.tab_open();
}

bool Workspace::combine_screen_shown() const {
  return areas().combine.shown();
}

void Workspace::show_combine_screen() {
  areas().combine.show_screen();
}

void Workspace::close_combine_files() {
  areas().combine.close_files();
}

std::optional<std::string>& Workspace::hover_tip() {
  return areas().page_links.hover_tip();
}

// What the active tab shows selected after an edit went through: the selection follows the pages
// an edit moved or added, so the next step acts on them and not on the pages now at their old places.
void Workspace::follow_applied_edit(const engine::EditOperation& operation) {
  DocumentTab* tab = active_tab();
  const engine::DocumentSession* session = tab != nullptr ? state_.engine.find(tab->document_id) : nullptr;
  if (session == nullptr) return;
  // What the tab's operations clamp to is the edited document's pages from now on. A comment
  // changes its own page only: the other pages keep their images, text and find hits.
  if (const auto page = commented_page(operation)) {
    tab->forget_page(*page, *session);
  } else {
    tab->sync_with_document(*session);
  }
  const std::uint64_t count = tab->page_count;
  OrganizerArea& organizer = areas().organizer;
  if (std::holds_alternative<Op::DeletePages>(operation.kind)) {
    organizer.set_selection(tab->document_id, {});
  } else if (const auto* moved = std::get_if<Op::MovePages>(&operation.kind)) {
    const auto n = static_cast<std::uint64_t>(PageSet(moved->pages.begin(), moved->pages.end()).size());
    const std::uint64_t start = std::min(moved->target, count - std::min(n, count));
    organizer.set_selection(tab->document_id, page_range(start, std::min(n, count)));
  } else if (const auto* blank = std::get_if<Op::InsertBlankPage>(&operation.kind)) {
    if (count > 0) organizer.set_selection(tab->document_id, {std::min(blank->index, count - 1)});
  } else if (const auto* added = std::get_if<Op::AddComment>(&operation.kind)) {
    // A drawing made with the Draw tool selects nothing: the pen goes on drawing.
    const ActiveTool tool = active_tool();
    const bool drawing = std::holds_alternative<annot::Drawing>(added->comment.kind) &&
                         tool.family == ToolFamily::Comment &&
                         tool.kind == static_cast<std::uint8_t>(CommentTool::Draw);
    tab->view.selected_comment = drawing ? std::nullopt : newest_top_level_comment(*session, added->comment.page);
    const auto* markup = std::get_if<annot::TextMarkup>(&added->comment.kind);
    // A highlight made without words asks for its note at once.
    const bool wants_note = markup != nullptr && markup->style == 0 && added->comment.contents.empty();
    areas().comments.reveal_new_comment(tab->document_id, tab->view.selected_comment, wants_note);
  } else if (std::holds_alternative<Op::DeleteComment>(operation.kind)) {
    tab->view.selected_comment.reset();
  }
}

}  // namespace quirelet::gui
