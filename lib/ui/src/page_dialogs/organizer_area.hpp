#pragma once
// The page organizer: the grid of a document's pages that takes the place of its page view, with
// its selection, moving, insert gaps and the page clipboard. The selection it keeps is the tab's
// page selection, which the page commands and the thumbnails panel act on too. It keeps one
// organizer state per open document and reaches the rest of the window through its context only.
#include <cstdint>
#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/area_context.hpp"
#include "dialogs/page_files_area.hpp"
#include "page_dialogs/organizer_state.hpp"
#include "quirelet/ui/kit/containers.hpp"

namespace quirelet::gui {

class OrganizerArea {
 public:
  // Pages the organizer's insert gaps ask for are picked through `page_files`, the page-file
  // dialogs' area.
  OrganizerArea(AreaContext& app, PageFilesArea& page_files) : app_(app), page_files_(page_files) {}

  // "page.organize", "page.copy", "page.cut" and "page.paste"; false for other ids.
  bool run_command(const engine::CommandSpec& command);
  // The control options "organize" and "grid-zoom"; none for other keys.
  std::optional<std::expected<void, std::string>> set_option(const std::string& key, const std::string& value);
  // Draws the active tab's organizer when it is open and carries out what its controls asked;
  // false when the tab shows its pages instead. `canvas_input` is false while a dialog, the
  // command palette or the close question takes the input. `banner` draws the document's banner
  // over the organizer's own rows.
  bool draw_screen(ui::kit::Panels& panels, ui::shell::Context& context, bool canvas_input,
                   const std::function<void(DocumentTab&, const engine::DocumentSession&)>& banner);
  // Carries out the edit the organizer's controls (or the thumbnails panel) left on the active
  // document; a page action they chose waits for the next frame's key step (App's
  // run_pending_page_action), which commits what is typed on the page first.
  void apply_requests();
  // Whether a page action waits on the active document.
  [[nodiscard]] bool page_action_waits() const;
  // Takes the active document's page action (leaving none) and carries it out.
  void run_pending_page_action();
  // Whether the command gate lets pages of the active document be moved, inserted or deleted.
  [[nodiscard]] bool edits_allowed() const;

  // The selected pages of the active tab in ascending order, or its current page alone.
  [[nodiscard]] std::vector<std::uint64_t> target_pages() const;
  // The active tab's page selection in ascending order.
  [[nodiscard]] std::vector<std::uint64_t> selected_pages() const;
  // Makes `pages` the active tab's selection: pages past the end are dropped and the first
  // chosen becomes the current page.
  void select_pages(std::vector<std::uint64_t> pages);
  // Makes `pages` the selection of `document` and leaves the view where it is.
  void set_selection(std::uint64_t document, PageSet pages);
  // Forgets the insert gap chosen on the active document.
  void forget_insert_position();
  // Inserts every page of the files read (display name, bytes, in order) into the active document
  // at the chosen insert gap, else after its target pages, and selects what went in.
  void insert_pages_from_files(std::vector<std::pair<std::string, base::SharedBytes>> files);

  // The organizer of `document`; it begins closed when it had none.
  [[nodiscard]] OrganizerTab& tab(std::uint64_t document) { return state_.tab(document); }
  // The organizer of `document`; null when it has none yet.
  [[nodiscard]] OrganizerTab* find(std::uint64_t document) { return state_.find(document); }
  void forget(std::uint64_t document) { state_.tabs.erase(document); }
  // The organizer's part of the active tab's report.
  void add_state(nlohmann::json& active) const;
  // The documents with an organizer state and the page images they hold.
  [[nodiscard]] nlohmann::json caches_report() const;

  // The target pages of the active document go to the page clipboard; a cut deletes them after.
  void copy_or_cut_pages(bool cut);
  // The clipboard's pages go in after the active document's last target page.
  void paste_pages();
  // The pages copied or cut last, with their document's bytes as they were then.
  [[nodiscard]] const std::optional<PageClipboard>& page_clipboard() const { return state_.page_clipboard; }

 private:
  // Applies a page edit to document `id`; on success the active tab's pictures of it follow
  // their pages to where the edit put them. False when nothing changed.
  bool apply_page_edit(std::uint64_t id, const engine::EditOperation& operation);
  void follow_pages_of(std::uint64_t id, const std::vector<std::optional<std::uint64_t>>& before);

  AreaContext& app_;
  PageFilesArea& page_files_;
  OrganizerScreens state_;
};

}  // namespace quirelet::gui
