// The comments panel's area: its inputs of each frame, the requests its cards and
// menus leave, its commands (hide all, summarize, flatten), the comment summary, and what
// ui.state tells about it.
#include <filesystem>

#include "comments/comments_area.hpp"
#include "panels/target_flash.hpp"
#include "quirelet/engine/comment_summary.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;

// Pages are counted from 1 here while the index stays as stored: page 0, index 3 is told as
// {"page": 1, "index": 3}. No key gives JSON null.
json key_json(const std::optional<CommentKey>& key) {
  if (!key) return nullptr;
  return {{"page", key->page + 1}, {"index", key->index}};
}

// These lists name what is hidden, so five empty ones mean that the filters let every comment
// through.
json filters_json(const CommentFilters& f) {
  return {{"types", f.hidden_types},
          {"authors", f.hidden_authors},
          {"statuses", f.hidden_statuses},
          {"colours", f.hidden_colours},
          {"checkmarks", f.hidden_checkmarks}};
}

// The name's part before its last ".", except names whose only "." leads them, names without
// one, and "..", which stay whole.
std::string file_stem(const std::string& name) {
  // Folders are dropped first, so that a dot in a folder's name can't be taken for the start of
  // the extension: "a.b/report" gives "report".
  const std::string last = std::filesystem::path(name).filename().string();
  // The last dot of ".." is at position 1, so the cut below would leave "." of it.
  if (last == "..") return last;
  const auto dot = last.rfind('.');
  if (dot == std::string::npos || dot == 0) return last;
  return last.substr(0, dot);
}

}  // namespace

// The pointer returned is to this area's own state, and `tool_settings` is kept by address, so the
// settings must live as long as the panel may read them.
CommentsArea* CommentsPanelArea::prepare(const DocumentTab& tab, const CommentToolSettings& tool_settings) {
  // Panel states are kept by document id; those whose document the engine no longer has are
  // dropped here, each frame.
  std::erase_if(state_.tabs, [&](const auto& entry) { return app_.engine().find(entry.first) == nullptr; });
  const engine::DocumentSession* session = app_.engine().find(tab.document_id);
  state_.can_edit = session != nullptr && session->document &&
                    app_.enablement_allowed(engine::CommandEnablement::Commenting, tab.document_id);
  state_.comments_hidden = session == nullptr || session->render_options.hide_comments;
  state_.tool_settings = &tool_settings;
  // A command or page jump that was not taken in its own frame is dropped, not carried into this
  // one. The properties and make-default requests live in the tab's state and are not cleared
  // here.
  state_.command.reset();
  state_.show_on_page.reset();
  return &state_;
}

// Each request is swapped for nothing before it is acted on, so it is carried out once even if the
// action leads back here.
void CommentsPanelArea::take_requests(DocumentTab& tab) {
  CommentsPanelState& state = state_.tabs[tab.document_id];
  if (const auto key = std::exchange(state_.show_on_page, std::nullopt)) {
    const engine::DocumentSession* session = app_.engine().find(tab.document_id);
    if (session != nullptr) {
      // The page is shown even when no comment matches the key; only the flash on the comment's
      // rectangle needs a match.
      tab.go_to_page(key->page);
      for (const render::CommentSummary& c : session->inspection.annotations) {
        if (c.page_index == key->page && c.annot_index == key->index) {
          tab.view.highlight = TargetFlash{c.page_index, c.rect};
          break;
        }
      }
    }
  }
  if (const auto key = std::exchange(state.properties_request, std::nullopt)) open_comment_properties(*key);
  if (const auto key = std::exchange(state.make_default_request, std::nullopt)) {
    app_.make_comment_style_default(key->page, key->index);
  }
  // The command comes last: one like "comment.flatten" changes the comments that the requests
  // above address by page and index.
  if (auto command = std::exchange(state_.command, std::nullopt)) (void)app_.run_command(*command);
}

void CommentsPanelArea::reveal_new_comment(std::uint64_t document_id,
                                           std::optional<std::pair<std::uint64_t, std::uint64_t>> added,
                                           bool open_note) {
  // This creates the panel state when the document has none yet.
  CommentsPanelState& state = state_.tabs[document_id];
  state.reveal_selected = true;
  // A note editor left empty gives way to the comment made after it: kept open, it would hold
  // the keys (Ctrl+Z among them) for a note nobody is writing.
  if (state.comment_edit && state.comment_edit->text.empty()) state.comment_edit.reset();
  // An editor that is still here has text in it, since an empty one was closed just above, so what
  // was typed is not replaced.
  if (!added || !open_note || state.comment_edit) return;
  state.comment_edit = CommentEdit{added->first, added->second, {}};
}

void CommentsPanelArea::open_comment_properties(CommentKey key) {
  const DocumentTab* tab = app_.active_tab();
  const engine::DocumentSession* session = tab != nullptr ? app_.engine().find(tab->document_id) : nullptr;
  if (session == nullptr || !session->document) return;
  const auto read = annot::read_comment_properties(*session->document, key.page, key.index);
  if (!read) return;
  // Both copies start out equal; the report reads the edited one, and the initial one stays for
  // telling what changed. The record is stored before the dialog opens, because apply_dialogs()
  // drops it whenever the dialog is not open.
  state_.properties =
      CommentPropertiesDialog{.initial = *read, .edited = *read, .key = key, .tab = CommentPropertiesTab::Appearance};
  app_.open_dialog(ModalDialog::of(ModalDialog::Kind::CommentProps));
}

void CommentsPanelArea::apply_comment_properties() {
  if (!state_.properties) return;
  const CommentPropertiesDialog dialog = std::move(*state_.properties);
  // Moving the value out leaves the optional filled, so without this reset a second call would
  // pass the check above with a moved-from record.
  state_.properties.reset();
  if (auto edit = comment_property_edits(dialog)) (void)app_.apply_edit(*edit);
}

void CommentsPanelArea::apply_dialogs() {
  // This covers closing without OK; after OK the record is already gone and the reset does
  // nothing.
  if (!app_.dialog_is_open(ModalDialog::Kind::CommentProps)) state_.properties.reset();
}

void CommentsPanelArea::summarize() {
  const DocumentTab* tab = app_.active_tab();
  if (tab == nullptr) return;
  const engine::DocumentSession* session = app_.engine().find(tab->document_id);
  // The extension is cut because ".pdf" is put on again below: "Plan.v2.pdf" leads to "Summary of
  // comments on Plan.v2.pdf".
  const std::string stem = session != nullptr ? file_stem(session->display_name) : std::string();
  // The cast carries over the bare number, so both enums must list the orders in the same
  // sequence.
  const auto order = static_cast<engine::SummaryOrder>(state_.summary_sort);
  auto bytes = app_.engine().create_comments_summary_document(tab->document_id, order);
  if (!bytes) {
    app_.set_status(
        ui::fill_placeholders(ui::tr("Couldn't summarize comments: {e}"), {{"e", bytes.error().describe()}}));
    return;
  }
  // Bytes that cannot be opened are the opening's failure, told as any result's is.
  (void)app_.open_result("Summary of comments on " + stem + ".pdf", std::move(*bytes),
                         std::string(ui::tr("Created a comment summary")));
}

// The result tells whether the id belongs to this area, not whether anything was done:
// "comment.hide_all" with no tab does nothing and still returns true.
bool CommentsPanelArea::run_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  DocumentTab* tab = app_.active_tab();
  if (id == "comment.hide_all") {
    if (tab == nullptr) return true;
    const engine::DocumentSession* session = app_.engine().find(tab->document_id);
    const bool hidden = session == nullptr || session->render_options.hide_comments;
    // Page images already drawn show the old choice, so they are discarded, but only when the
    // engine reports success.
    if (app_.engine().set_comments_hidden(tab->document_id, !hidden)) tab->view.invalidate_page_images();
  } else if (id == "comment.summarize") {
    // This only opens the dialog; the summary itself is made by summarize().
    app_.open_dialog(ModalDialog::of(ModalDialog::Kind::SummarizeComments));
  } else if (id == "comment.flatten") {
    (void)app_.apply_edit({engine::EditOperation::Flatten{true, false}});
  } else {
    return false;
  }
  return true;
}

// The object is filled in stages: "properties" stays null without a dialog record, and "panel"
// stays null when there is no active tab, no session or no panel state for it.
json CommentsPanelArea::report() const {
  const DocumentTab* tab = app_.active_tab();
  json out = {{"summary_sort", kSortKeyLabels.at(static_cast<std::size_t>(state_.summary_sort))},
              {"properties", nullptr},
              {"panel", nullptr}};
  if (state_.properties) {
    const CommentPropertiesDialog& d = *state_.properties;
    // The names must stand in the order of CommentPropertiesTab, whose value is the index into
    // them.
    static constexpr std::string_view kTabs[] = {"Appearance", "General", "ReviewHistory"};
    out["properties"] = {{"comment", key_json(d.key)},
                         {"tab", kTabs[static_cast<std::size_t>(d.tab)]},
                         {"colour", d.edited.color ? json(*d.edited.color) : json(nullptr)},
                         {"opacity", d.edited.opacity},
                         {"border_width", d.edited.border_width ? json(*d.edited.border_width) : json(nullptr)},
                         {"locked", d.edited.locked},
                         {"author", d.edited.author},
                         {"subject", d.edited.subject}};
  }
  if (tab == nullptr) return out;
  const engine::DocumentSession* session = app_.engine().find(tab->document_id);
  // The lookup uses find() because this method is const and must not create a panel state just by
  // reporting.
  const auto found = state_.tabs.find(tab->document_id);
  if (session == nullptr || found == state_.tabs.end()) return out;
  const CommentsPanelState& state = found->second;
  const auto& all = session->inspection.annotations;
  // The cards are worked out afresh from the search text, filters and sort key, so they don't
  // depend on the panel having been drawn.
  auto listed = listed_comments(all, search_query(state.search_text), state.filters);
  sort_comments(listed, state.sort_key);
  json cards = json::array();
  for (const render::CommentSummary* c : listed) {
    const CommentReview review = review_of(all, *c);
    json replies = json::array();
    // Only replies without a review state are told here; their states are folded into "status" and
    // "marked". A reply without contents is told as an empty string, so the count stays right.
    for (const render::CommentSummary* r : review.shown) replies.push_back(r->contents.value_or(""));
    cards.push_back({{"page", c->page_index + 1},
                     {"index", c->annot_index},
                     {"kind", comment_kind_name(*c)},
                     {"author", c->author ? json(*c->author) : json(nullptr)},
                     {"contents", c->contents ? json(*c->contents) : json(nullptr)},
                     {"status", status_key(review)},
                     {"marked", review.marked},
                     {"replies", std::move(replies)}});
  }
  const auto& selected = tab->view.selected_comment;
  out["panel"] = {
      {"sort", kSortKeyLabels.at(static_cast<std::size_t>(state.sort_key))},
      {"search", state.search_text ? json(*state.search_text) : json(nullptr)},
      {"filters", filters_json(state.filters)},
      {"selected", selected ? key_json(CommentKey{selected->first, selected->second}) : json(nullptr)},
      {"editing",
       state.comment_edit ? key_json(CommentKey{state.comment_edit->page, state.comment_edit->index}) : json(nullptr)},
      {"reply_text", state.reply_text},
      {"comments_hidden", session->render_options.hide_comments},
      {"cards", std::move(cards)}};
  return out;
}

}  // namespace quirelet::gui
