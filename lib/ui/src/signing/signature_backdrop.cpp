// Keeps the backdrop of the selected signature current: made when a signature the Select tool
// carries with its picture becomes the selection, drawn on one worker of its own at the scale
// the page is shown at, and dropped when the selection or the document state moves on.
#include "signing/signature_backdrop.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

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
  // Only a placed picture stamp has a picture of its own to carry; drawn ink moves as its box.
  const bool wanted =
      select_tool && !session.render_options.hide_comments && comment != nullptr && is_picture_comment(*comment);

  if (backdrop && backdrop->carrying) {
    if (session.revision != backdrop->revision) {
      // The move or resize went in: the page without the comment is the same as before it.
      backdrop->carrying = false;
      backdrop->keep_showing = true;
      backdrop->revision = session.revision;
    } else if (!edit_waiting) {
      backdrop->carrying = false;  // the edit changed nothing
    }
  }
  // The picture stands in for the stamp only until the page's own fresh image shows it moved;
  // drawn any longer, it would hide what the page now shows beneath it.
  if (backdrop && backdrop->keep_showing) {
    const auto& images = frame.tab.view.page_images;
    const auto fresh = images.find(backdrop->page);
    if (fresh != images.end() && fresh->second.zoom_key != kStaleKey) backdrop->keep_showing = false;
  }
  if (!wanted) {
    backdrop.reset();
    return;
  }
  if (!backdrop || !is_source(*backdrop, document, session.revision, comment->page_index, comment->annot_index)) {
    backdrop.reset();
    // A picture that cannot be read leaves the stamp without a preview, and says nothing.
    auto drag = engine::prepare_signature_drag(session, comment->page_index, comment->annot_index);
    if (!drag || !*drag) return;
    engine::SignatureDrag& lifted = **drag;
    const engine::SignatureImage& image = lifted.image;
    const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
    if (pixels == 0 || image.rgba.size() != pixels * 4) return;
    std::vector<std::uint32_t> rgba(pixels);
    std::memcpy(rgba.data(), image.rgba.data(), pixels * 4);
    backdrop.emplace();
    backdrop->document_id = document;
    backdrop->revision = session.revision;
    backdrop->page = comment->page_index;
    backdrop->index = comment->annot_index;
    backdrop->picture.emplace(rgba, image.width, image.height, "signature-drag-image");
    backdrop->rotation = static_cast<int>(lifted.rotation);
    backdrop->opacity = lifted.opacity;
    backdrop->service =
        engine::create_single_worker_render_service(std::move(lifted.background), lifted.render_options);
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
        backdrop.reset();  // the stamp is carried as a box over the old page
        return;
      }
      backdrop->texture.emplace(result->pixels, result->width, result->height, "signature-drag-background");
      backdrop->texture_key = key;
    }
  }
  if (!backdrop->texture || backdrop->texture_key != key) context.request_repaint_after(kBackdropPoll);
}

void carry_signature_backdrop(std::optional<SignatureBackdrop>& backdrop, std::uint64_t page, std::uint64_t index) {
  if (backdrop && backdrop->page == page && backdrop->index == index && backdrop->texture) backdrop->carrying = true;
}

}  // namespace quirelet::gui
