// The panels' page jobs: thumbnails of the rows on screen, drawn on the render service's worker
// threads. The search reads the page texts the tab's canvas asks for while a search is open, so
// that each page's text is extracted once and kept in one place.
#include <algorithm>

#include "panels/panels_draw.hpp"
#include "panels/search_hits.hpp"
#include "panels/target_flash.hpp"
#include "quirelet/forms/collect_fields.hpp"

namespace quirelet::gui {
namespace {

// Finished jobs taken per frame, so a burst of results never stalls one frame.
constexpr int kResultsPerFrame = 24;
constexpr std::uint32_t kPanelWorkers = 2;

void take_result(PanelFrame& frame, render::RenderResult result) {
  PanelDocument& doc = frame.doc;
  const std::uint64_t page = result.request.page;
  Thumbnail& thumb = doc.thumbnails[page];
  thumb.scale = result.request.scale;
  if (result.error || result.width == 0 || result.height == 0) {
    thumb.failed = true;
    thumb.texture.reset();
    return;
  }
  thumb.failed = false;
  thumb.texture.emplace(result.pixels, result.width, result.height);
}

}  // namespace

void sync_panel_document(PanelDocument& doc, const engine::DocumentSession& session) {
  if (doc.service && doc.revision == session.revision && doc.source == session.render.get()) return;
  doc.revision = session.revision;
  doc.source = session.render.get();
  doc.service = render::create_render_state(session.render_source, kPanelWorkers, session.render_options, false);
  doc.thumbnails.clear();
  doc.texts = {};
  doc.scheduled.clear();
  doc.fields = session.document ? forms::collect_fields(*session.document) : std::vector<forms::FormField>{};
  doc.dragged_pages.reset();
  // The matches belong to the old text; the search runs again over the new one.
  if (doc.find) doc.find->searched_query.clear();
}

void search_tab_texts(PanelFrame& frame) {
  PanelDocument& doc = frame.doc;
  const PageViewState& view = frame.tab.view;
  if (!doc.find || trimmed_query(doc.find->searched_query).empty()) return;
  // Texts of another state of the document than the one searched wait for the tab to catch up.
  if (view.seen_revision != doc.revision || view.seen_service != doc.source) return;
  // In page order from the current page on, as the canvas asks for them, and only up to the first
  // page still to come: the first match on or after the current page is then the one made current,
  // whichever page's text the workers happened to finish first.
  const std::uint64_t pages = frame.session.inspection.pages.size();
  const std::uint64_t start = pages == 0 ? 0 : std::min(frame.tab.current_page, pages - 1);
  for (std::uint64_t k = 0; k < pages; ++k) {
    const std::uint64_t page = (start + k) % pages;
    const auto text = view.page_texts.find(page);
    if (text == view.page_texts.end() || !text->second) {
      // A page searched earlier whose text the tab let go of since stays searched.
      if (doc.texts.texts.contains(page) || doc.texts.failed.contains(page)) continue;
      if (!view.failed_texts.contains(page)) break;
      doc.texts.failed.insert(page);
      continue;
    }
    const auto [kept, added] = doc.texts.texts.try_emplace(page, text->second);
    if (!added && kept->second == text->second) continue;
    kept->second = text->second;
    if (search_page_text(*doc.find, page, *text->second, frame.tab.current_page)) scroll_to_current_match(frame);
  }
}

bool pump_panel_jobs(PanelFrame& frame, std::vector<render::RenderRequest> wanted) {
  PanelDocument& doc = frame.doc;
  if (!doc.service) return false;
  search_tab_texts(frame);
  if (wanted != doc.scheduled) {
    doc.scheduled = wanted;
    doc.service->schedule(std::move(wanted));
  }
  for (int i = 0; i < kResultsPerFrame; ++i) {
    auto result = doc.service->next_result();
    if (!result) break;
    take_result(frame, std::move(*result));
  }
  return !doc.scheduled.empty();
}

void open_find(PanelDocument& doc) {
  if (!doc.find) doc.find.emplace();
  doc.find->focus_request = true;
}

bool refresh_find(PanelFrame& frame) {
  FindState* find = frame.doc.find ? &*frame.doc.find : nullptr;
  if (find == nullptr || find->query == find->searched_query) return false;
  if (restart_find(*find, frame.doc.texts, frame.tab.current_page)) scroll_to_current_match(frame);
  return true;
}

void scroll_to_current_match(PanelFrame& frame) {
  scroll_to_current_match(frame.doc, frame.session, frame.tab);
}

void scroll_to_current_match(const PanelDocument& doc, const engine::DocumentSession& session, DocumentTab& tab) {
  const FindState* find = doc.find ? &*doc.find : nullptr;
  if (find == nullptr || !find->current || *find->current >= find->matches.size()) return;
  // The page view brings the match's page into view; the matches stay highlighted there while
  // the search is open, and the outline flashing once around the current one draws the eye.
  const FindMatch& match = find->matches[*find->current];
  const auto& pages = session.inspection.pages;
  if (match.page >= pages.size()) return;
  const auto text = doc.texts.texts.find(match.page);
  const bool known = text != doc.texts.texts.end() && text->second && match.first < text->second->size();
  // Not the page's top: a match low on a tall page would stay out of view.
  tab.reveal_find_hit(
      match.page, known ? search_hit_fraction(text->second->chars[match.first].y0, pages[match.page].height) : 0.0F);
  if (!known) return;
  const std::vector<render::TextRect> lines = text->second->selection_rects(match.first, match.end);
  if (const auto box = page_box_of_text(render::page_geometry(pages[match.page]), lines))
    tab.view.highlight = TargetFlash{match.page, *box};
}

}  // namespace quirelet::gui
