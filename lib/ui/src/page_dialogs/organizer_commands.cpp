// The organizer's commands and options, the requests its controls leave, and the page clipboard.
#include <charconv>
#include <cmath>

#include "app/document_files.hpp"
#include "app/document_options.hpp"
#include "page_dialogs/organizer_area.hpp"
#include "page_dialogs/organizer_pictures.hpp"
#include "quirelet/engine/created_documents.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

using engine::EditOperation;

namespace {

// The session's revision, which every applied edit raises.
std::optional<std::uint64_t> revision_of(const engine::Engine& engine, std::uint64_t id) {
  const engine::DocumentSession* session = engine.find(id);
  return session != nullptr ? std::optional(session->revision) : std::nullopt;
}

std::uint64_t page_count_of(const engine::Engine& engine, std::uint64_t id) {
  const engine::DocumentSession* session = engine.find(id);
  return session != nullptr ? session->inspection.pages.size() : 0;
}

std::optional<std::uint64_t> document_of(const AreaContext& app) {
  const DocumentTab* tab = app.active_tab();
  return tab != nullptr ? std::optional(tab->document_id) : std::nullopt;
}

}  // namespace

bool OrganizerArea::apply_page_edit(std::uint64_t id, const EditOperation& operation) {
  const auto before = revision_of(app_.engine(), id);
  const std::uint64_t old_count = page_count_of(app_.engine(), id);
  app_.apply_edit(operation);
  if (revision_of(app_.engine(), id) == before) return false;
  follow_pages_of(id, pages_before_edit(operation, old_count, page_count_of(app_.engine(), id)));
  return true;
}

void OrganizerArea::follow_pages_of(std::uint64_t id, const std::vector<std::optional<std::uint64_t>>& before) {
  if (DocumentTab* view = app_.active_tab(); view != nullptr && view->document_id == id)
    follow_pages(view->view, before);
}

bool OrganizerArea::run_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  if (id == "page.organize") {
    DocumentTab* view = app_.active_tab();
    if (view == nullptr) return true;
    OrganizerTab& tab = state_.tab(view->document_id);
    tab.page_grid = !tab.page_grid;
  } else if (id == "page.copy" || id == "page.cut") {
    copy_or_cut_pages(id == "page.cut");
  } else if (id == "page.paste") {
    paste_pages();
  } else {
    return false;
  }
  return true;
}

std::optional<std::expected<void, std::string>> OrganizerArea::set_option(const std::string& key,
                                                                          const std::string& value) {
  if (key != "organize" && key != "grid-zoom") return std::nullopt;
  DocumentTab* view = app_.active_tab();
  if (view == nullptr) return std::unexpected("`" + key + "` needs an open document");
  OrganizerTab& tab = state_.tab(view->document_id);
  if (key == "organize") {
    tab.page_grid = value != "off";
    return std::expected<void, std::string>{};
  }
  const auto factor = parse_percentage(value);
  if (!factor) return std::unexpected(factor.error());
  if (!std::isfinite(*factor) || *factor < 0.5F || *factor > 3.0F) {
    return std::unexpected(std::string("grid-zoom must be between 50 and 300"));
  }
  tab.grid_zoom = *factor;
  return std::expected<void, std::string>{};
}

std::vector<std::uint64_t> OrganizerArea::target_pages() const {
  const DocumentTab* view = app_.active_tab();
  if (view == nullptr) return {};
  const OrganizerTab* tab = state_.find(view->document_id);
  return pages_to_act_on(tab != nullptr ? tab->selection.selected_pages : PageSet{}, view->current_page);
}

void OrganizerArea::select_pages(std::vector<std::uint64_t> pages) {
  DocumentTab* active = app_.active_tab();
  if (active == nullptr) return;
  DocumentTab& view = *active;
  const engine::DocumentSession* session = app_.engine().find(view.document_id);
  const std::uint64_t count = session != nullptr ? session->inspection.pages.size() : 0;
  std::erase_if(pages, [count](std::uint64_t page) { return page >= count; });
  // Choosing pages is no visit to them: the page history, the page field and the scroll stay as
  // they were.
  if (!pages.empty()) view.current_page = *std::ranges::min_element(pages);
  PageSelectionState& selection = state_.tab(view.document_id).selection;
  selection.selected_pages = PageSet(pages.begin(), pages.end());
  selection.selection_anchor = pages.empty() ? std::nullopt : std::optional<std::uint64_t>(view.current_page);
}

void OrganizerArea::set_selection(std::uint64_t document, PageSet pages) {
  PageSelectionState& selection = state_.tab(document).selection;
  selection.selection_anchor = pages.empty() ? std::nullopt : std::optional<std::uint64_t>(*pages.begin());
  selection.selected_pages = std::move(pages);
}

std::vector<std::uint64_t> OrganizerArea::selected_pages() const {
  const DocumentTab* view = app_.active_tab();
  const OrganizerTab* tab = view != nullptr ? state_.find(view->document_id) : nullptr;
  if (tab == nullptr) return {};
  return page_set_to_vec(tab->selection.selected_pages);
}

void OrganizerArea::apply_requests() {
  const auto id = document_of(app_);
  if (!id) return;
  OrganizerTab& tab = state_.tab(*id);
  if (auto operation = std::exchange(tab.pending_operation, std::nullopt)) (void)apply_page_edit(*id, *operation);
  // The next frame carries the page action out: it must come even while nothing else moves.
  if (tab.pending_page_action) {
    if (const auto handle = app_.ui_handle()) handle->request_repaint();
  }
}

bool OrganizerArea::page_action_waits() const {
  const DocumentTab* view = app_.active_tab();
  const OrganizerTab* tab = view != nullptr ? state_.find(view->document_id) : nullptr;
  return tab != nullptr && tab->pending_page_action.has_value();
}

void OrganizerArea::run_pending_page_action() {
  const auto id = document_of(app_);
  if (!id) return;
  OrganizerTab& tab = state_.tab(*id);
  const auto request = std::exchange(tab.pending_page_action, std::nullopt);
  if (!request) return;
  switch (request->kind) {
    case PageAction::InsertFromFile:
      tab.insert_position.reset();
      (void)app_.run_command("page.insert");
      break;
    case PageAction::InsertFromFileAt:
      // The command would forget the chosen gap, so the files are asked for directly.
      tab.insert_position = request->index;
      page_files_.ask_for_pages_to_insert();
      break;
    case PageAction::Save: (void)app_.run_command("file.save"); break;
    case PageAction::Extract: (void)app_.run_command("page.extract"); break;
    case PageAction::Split: (void)app_.run_command("page.split"); break;
    case PageAction::CopyOrCut: copy_or_cut_pages(request->cut); break;
    case PageAction::Paste: paste_pages(); break;
  }
}

void OrganizerArea::copy_or_cut_pages(bool cut) {
  // Text typed into the page still waits to be written: the copied bytes must hold it.
  if (!app_.flush_pending_edits()) return;
  const auto id = document_of(app_);
  const engine::DocumentSession* session = id ? app_.engine().find(*id) : nullptr;
  if (session == nullptr) return;
  const std::vector<std::uint64_t> pages = target_pages();
  if (pages.empty()) return;
  if (cut && pages.size() >= session->inspection.pages.size()) {
    app_.set_status(std::string(ui::tr("A document needs at least one page: copy instead")));
    return;
  }
  // The pages as they stand now, unsaved edits included, and before a cut deletes them.
  auto bytes = app_.engine().document_bytes(*id);
  if (!bytes) {
    app_.set_status(ui::fill_placeholders(ui::tr("Couldn't copy the pages: {e}"), {{"e", bytes.error().describe()}}));
    return;
  }
  state_.page_clipboard = PageClipboard{session->display_name, pages, std::move(*bytes)};
  if (cut) {
    const auto before = revision_of(app_.engine(), *id);
    app_.apply_edit(EditOperation::DeletePages{pages});
    if (revision_of(app_.engine(), *id) == before) return;
    state_.tab(*id).selection.selected_pages.clear();
  }
  app_.set_status(
      ui::fill_placeholders(ui::tr(cut ? "Cut {what}" : "Copied {what}"), {{"what", page_count_text(pages.size())}}));
}

void OrganizerArea::paste_pages() {
  // An empty clipboard is worth saying even with no document open.
  if (!state_.page_clipboard) {
    app_.set_status(std::string(ui::tr("Copy or cut pages first")));
    return;
  }
  const auto id = document_of(app_);
  if (!id) return;
  const std::vector<std::uint64_t> targets = target_pages();
  if (targets.empty()) return;
  const PageClipboard& clip = *state_.page_clipboard;
  const std::uint64_t position = targets.back() + 1;
  if (!apply_page_edit(
          *id, EditOperation::InsertPagesFromFile{clip.source_name, clip.source_pages, clip.source_bytes, position})) {
    return;
  }
  // The pasted pages become the selection and the first of them the current page; the view stays
  // where it was, as it does for any choice of pages.
  std::vector<std::uint64_t> pasted;
  for (std::uint64_t p = position; p < position + clip.source_pages.size(); ++p) pasted.push_back(p);
  select_pages(std::move(pasted));
}

void OrganizerArea::forget_insert_position() {
  if (const auto id = document_of(app_)) state_.tab(*id).insert_position.reset();
}

void OrganizerArea::insert_pages_from_files(std::vector<std::pair<std::string, base::SharedBytes>> files) {
  const auto id = document_of(app_);
  if (!id || files.empty()) return;
  OrganizerTab& tab = state_.tab(*id);
  const std::vector<std::uint64_t> targets = target_pages();
  std::uint64_t position = tab.insert_position.value_or(targets.empty() ? 0 : targets.back() + 1);
  tab.insert_position.reset();
  const auto page_count = [&] {
    const engine::DocumentSession* session = app_.engine().find(*id);
    return session != nullptr ? static_cast<std::uint64_t>(session->inspection.pages.size()) : 0;
  };
  position = std::min(position, page_count());
  const std::uint64_t start = position;
  // A file that cannot be used is reported and skipped; the files after it still go in, at the
  // place it would have taken.
  for (auto& [name, pdf] : files) {
    // Pictures and text files go in as the pages they convert to, PDFs as they are once they
    // read; a file of any other kind is refused with the engine's own words.
    auto converted = engine::create_document_from_files(app_.engine().clock, name, pdf);
    if (!converted) {
      app_.set_status(converted.error().describe());
      continue;
    }
    pdf = std::move(converted->bytes);
    if (auto counted = engine::count_file_pages(name, pdf); !counted) {
      app_.set_status(counted.error().describe());
      continue;
    }
    const std::uint64_t before = page_count();
    if (!apply_page_edit(*id, EditOperation::InsertPagesFromFile{name, std::nullopt, std::move(pdf), position}))
      continue;
    position += page_count() - std::min(before, page_count());
  }
  if (position == start || document_of(app_) != id) return;
  PageSet inserted;
  for (std::uint64_t p = start; p < position; ++p) inserted.insert(p);
  state_.tab(*id).selection.selected_pages = std::move(inserted);
}

void OrganizerArea::add_state(nlohmann::json& active) const {
  const DocumentTab* view = app_.active_tab();
  if (view == nullptr) return;
  const OrganizerTab* tab = state_.find(view->document_id);
  nlohmann::json selected = nlohmann::json::array();
  if (tab != nullptr) {
    for (const std::uint64_t page : tab->selection.selected_pages) selected.push_back(page + 1);
  }
  active["organize"] = tab != nullptr && tab->page_grid;
  active["grid_zoom"] = tab != nullptr ? static_cast<double>(tab->grid_zoom) : 1.0;
  active["selected_pages"] = std::move(selected);
  active["grid_images_pending"] = tab != nullptr && tab->page_grid && !view->view.scheduled_requests.empty();
  // The page number the first of the files dropped now would get, while the pointer is over the grid.
  active["file_drop_at"] = tab != nullptr && tab->page_grid && tab->grid_drop_index
                               ? nlohmann::json(*tab->grid_drop_index + 1)
                               : nlohmann::json();
}

}  // namespace quirelet::gui
