#include "document_tab.hpp"

#include <algorithm>

namespace quirelet::gui {

bool DocumentTab::refresh_page_image(engine::DocumentSession& session, float scale) {
  if (!session.render || session.inspection.pages.empty()) return false;
  if (current_page >= session.inspection.pages.size()) current_page = session.inspection.pages.size() - 1;
  const bool current = (page_image || render_error) && image_revision == session.revision && image_scale == scale;
  if (current) return false;
  const bool asked =
      pending && pending_revision == session.revision && pending->scale == scale && pending->page == current_page;
  if (!asked) {
    // The zoom key tells revisions apart, so a result drawn before an edit is never taken for
    // the edited page.
    render::RenderRequest request;
    request.page = current_page;
    request.zoom_key = session.revision;
    request.scale = scale;
    pending = request;
    pending_revision = session.revision;
    session.render->schedule({*pending});
  }
  while (auto result = session.render->next_result()) {
    if (!(result->request == *pending)) continue;
    if (result->error) {
      render_error = result->error;
    } else {
      page_image.emplace(result->pixels, result->width, result->height);
      render_error.reset();
    }
    image_revision = pending_revision;
    image_scale = scale;
    pending.reset();
    return false;
  }
  return true;
}

}  // namespace quirelet::gui
