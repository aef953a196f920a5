// Pages copied, cut and pasted between documents through the page clipboard.
#include <algorithm>

#include "app.hpp"

namespace quirelet::gui {

void App::copy_or_cut_pages(bool cut) {
  const auto id = active_document();
  const engine::DocumentSession* session = id ? engine_.find(*id) : nullptr;
  const std::vector<std::uint64_t> pages = target_pages();
  if (session == nullptr || pages.empty()) return;
  // Cutting 3 of 3 pages is refused, 2 of 3 is allowed; copying has no such limit.
  if (cut && pages.size() >= session->inspection.pages.size()) {
    set_status("A document needs at least one page: copy instead");
    return;
  }
  auto bytes = engine_.document_bytes(*id);
  if (!bytes) {
    set_status(bytes.error().describe());
    return;
  }
  // Keeps the bytes of the whole document as they were before the delete, so the page indexes
  // beside them still fit after a cut.
  files_.page_clipboard = PageClipboard{session->display_name, pages, std::move(*bytes)};
  if (cut) {
    const std::uint64_t revision = session->revision;
    apply_edit(engine::EditOperation::DeletePages{pages});
    // The session is looked up again, and an unchanged revision means the delete did not happen.
    const engine::DocumentSession* after = engine_.find(*id);
    // A refused delete has said why; the pages stay copied.
    if (after == nullptr || after->revision == revision) return;
    set_status("Cut " + page_count_text(pages.size()));
  } else {
    set_status("Copied " + page_count_text(pages.size()));
  }
}

void App::paste_pages() {
  if (!files_.page_clipboard) {
    set_status("Copy or cut pages first");
    return;
  }
  const PageClipboard clipboard = *files_.page_clipboard;
  if (!active_tab_ || *active_tab_ >= tabs_.size()) return;
  const std::vector<std::uint64_t> targets = target_pages();
  // Pages go in after the last target, or after the current page when there is none: targets 1 and
  // 4 give position 5, counted from 0.
  const std::uint64_t position =
      (targets.empty() ? tabs_[*active_tab_].current_page : *std::ranges::max_element(targets)) + 1;
  const engine::DocumentSession* session = engine_.find(tabs_[*active_tab_].document_id);
  if (session == nullptr) return;
  const std::uint64_t revision = session->revision;
  apply_edit(engine::EditOperation::InsertPagesFromFile{clipboard.name, clipboard.pages, clipboard.source, position});
  session = engine_.find(tabs_[*active_tab_].document_id);
  if (session == nullptr || session->revision == revision) return;
  std::vector<std::uint64_t> pasted;
  // Selects what was inserted: three pages at position 5 are now 5, 6 and 7. The page count passed
  // on is the one after the insertion.
  for (std::uint64_t i = 0; i < clipboard.pages.size(); ++i) pasted.push_back(position + i);
  tabs_[*active_tab_].select_pages(std::move(pasted), session->inspection.pages.size());
}

}  // namespace quirelet::gui
