// Keeps the backdrop of the selected signature current: made when a signature the Select tool
// carries with its picture becomes the selection, drawn on one worker of its own at the scale
// the page is shown at, and dropped when the selection or the document state moves on.
#include "signing/signature_backdrop.hpp"

#include <algorithm>

#include "app/document_tab.hpp"
#include "comments/comment_page_geometry.hpp"
#include "comments/comment_tool_logic.hpp"
#include "page_view/page_layout.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/signature_drag.hpp"
#include "quirelet/engine/single_worker_render.hpp"

namespace quirelet::gui {
namespace {

// Larger backdrops than this side add nothing a carried signature needs.
constexpr float kMaxBackdropSide = 2048;
constexpr double kBackdropPoll = 0.016;

bool is_source(const SignatureBackdrop& b, std::uint64_t document, std::uint64_t revision, std::uint64_t page,
               std::uint64_t index) {
  return b.document_id == document && b.revision == revision && b.page == page && b.index == index;
}

}  // namespace

void keep_signature_backdrop(std::optional<SignatureBackdrop>& backdrop, const PageToolFrame& frame, bool select_tool,
                             bool edit_waiting, ui::shell::Context& context) {
  const engine::DocumentSession& session = frame.session;
  const std::uint64_t document = frame.tab.document_id;
  if (backdrop && backdrop->document_id != document) backdrop.reset();  // another tab came forward
  const auto& selected = frame.tab.view.selected_comment;
  const render::CommentSummary* comment =
      selected ? find_comment(session.inspection.annotations, selected->first, selected->second) : nullptr;
  const bool wanted =
      select_tool && !session.render_options.hide_comments && comment != nullptr && moves_with_picture(*comment);

  if (backdrop && backdrop->carried) {
    SignatureBackdrop::Carried& carried = *backdrop->carried;
    if (!carried.applied) {
      if (session.revision != backdrop->revision) {
        // The move or resize went in: the page without the comment is the same as before it.
        carried.applied = true;
        backdrop->revision = session.revision;
      } else if (!edit_waiting) {
        backdrop->carried.reset();  // the edit changed nothing
      }
    } else {
      const auto image = frame.tab.view.page_images.find(backdrop->page);
      if (image != frame.tab.view.page_images.end() && image->second.zoom_key != kStaleKey) backdrop->carried.reset();
    }
  }
  if (!wanted) {
    if (backdrop && !backdrop->carried) backdrop.reset();
    if (!backdrop) return;
  } else if (!backdrop ||
             !is_source(*backdrop, document, session.revision, comment->page_index, comment->annot_index)) {
    if (backdrop && backdrop->carried) return;  // shown until the page's new picture is in
    backdrop.reset();
    auto bytes = engine::document_without_comment(session, comment->page_index, comment->annot_index);
    // Without a backdrop the carried picture still follows the pointer over the old page.
    if (!bytes) return;
    backdrop.emplace();
    backdrop->document_id = document;
    backdrop->revision = session.revision;
    backdrop->page = comment->page_index;
    backdrop->index = comment->annot_index;
    backdrop->service = engine::create_single_worker_render_service(std::move(*bytes), session.render_options);
  }

  // Drawn at the scale the page's own picture has, so both cover the page alike.
  const auto image = frame.tab.view.page_images.find(backdrop->page);
  const DrawnPage* page = frame.drawn(backdrop->page);
  if (image == frame.tab.view.page_images.end() || page == nullptr || !backdrop->service) return;
  const PageExtent& display = page->second.display;
  const float shown_scale = static_cast<float>(image->second.texture.width()) / std::max(display.width, 1.0F);
  const float scale = std::min(shown_scale, kMaxBackdropSide / std::max({display.width, display.height, 1.0F}));
  const auto key = static_cast<std::uint64_t>(scale * 1000);
  if (backdrop->requested_key != key) {
    render::RenderRequest request;
    request.page = backdrop->page;
    request.zoom_key = key;
    request.scale = scale;
    backdrop->service->schedule({request});
    backdrop->requested_key = key;
  }
  if (auto result = backdrop->service->next_result()) {
    if (result->request.zoom_key == key) {
      if (result->error || static_cast<std::uint64_t>(result->width) * result->height != result->pixels.size()) {
        backdrop.reset();  // the carried picture goes on over the old page
        return;
      }
      backdrop->texture.emplace(result->pixels, result->width, result->height);
      backdrop->texture_key = key;
    }
  }
  if (!backdrop->texture || backdrop->texture_key != key) context.request_repaint_after(kBackdropPoll);
}

void carry_signature_backdrop(std::optional<SignatureBackdrop>& backdrop, std::uint64_t page, std::uint64_t index,
                              const render::Rect4& from, const render::Rect4& to) {
  if (backdrop && backdrop->page == page && backdrop->index == index && backdrop->texture) {
    backdrop->carried = SignatureBackdrop::Carried{from, to, false};
  }
}

}  // namespace quirelet::gui
