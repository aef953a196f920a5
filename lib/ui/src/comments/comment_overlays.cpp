// What the comment tools paint over the pages: the area being marked, the outline of the comment
// under the pointer, the selected comment's outline and handles (following a move or resize
// under way) and the comment being drawn.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/document_tab.hpp"
#include "comments/comment_page_geometry.hpp"
#include "comments/comment_tools_area.hpp"
#include "page_view/page_links.hpp"
#include "page_view/page_paint.hpp"
#include "quirelet/ui/kit/outlines.hpp"
#include "signing/signature_backdrop.hpp"

namespace quirelet::gui {
namespace {

constexpr ImU32 kAccent = IM_COL32(20, 115, 230, 255);
constexpr ImU32 kAccentHover = IM_COL32(20, 115, 230, 179);

ImU32 opaque(const annot::RgbColor& c) {
  const auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return IM_COL32(byte(c.r), byte(c.g), byte(c.b), 255);
}

void outline(ImDrawList& list, const ViewRect& r, ImU32 colour, ui::kit::StrokeAt at, float radius = 0) {
  ui::kit::stroke_rect(list, {r.x0, r.y0}, {r.x1, r.y1}, colour, 1, at, radius);
}

void paint_ellipse(ImDrawList& list, const ViewRect& r, ImU32 colour, float width) {
  constexpr int kSegments = 48;
  const float cx = (r.x0 + r.x1) / 2;
  const float cy = (r.y0 + r.y1) / 2;
  const float rx = std::max(r.width() / 2 - width / 2, 0.5F);
  const float ry = std::max(r.height() / 2 - width / 2, 0.5F);
  for (int i = 0; i < kSegments; ++i) {
    const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kSegments;
    list.PathLineTo({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  list.PathStroke(colour, ImDrawFlags_Closed, width);
}

// The signature preview: the page drawn without the stamp, then the stamp's own picture in the
// box where the gesture (or the edit it made) puts it, turned and faded as the stamp is. Nothing
// is drawn before the page without the stamp has arrived.
bool paint_signature_preview(const PageToolFrame& frame, const DrawnPage& page, const SignatureBackdrop& preview,
                             const ViewRect& box) {
  if (preview.page != page.first || !preview.texture || !preview.picture) return false;
  const PagePlacement& placement = page.second;
  ImDrawList& list = frame.list;
  list.PushClipRect({placement.rect.x0, placement.rect.y0}, {placement.rect.x1, placement.rect.y1}, true);
  paint_page_texture(list, placement, preview.texture->handle(), {0, 0, 1, 1});
  const auto r = frame.view_rect_to_page(page, box);
  const std::array<double, 4> rect{std::min(r[0], r[2]), std::min(r[1], r[3]), std::max(r[0], r[2]),
                                   std::max(r[1], r[3])};
  const int alpha = std::clamp(static_cast<int>(std::lround(preview.opacity * 255)), 0, 255);
  paint_texture_in_pdf_rect(list, placement, preview.picture->handle(), render::page_geometry(frame.info(page.first)),
                            rect, preview.rotation, IM_COL32(255, 255, 255, alpha));
  list.PopClipRect();
  return true;
}

// Where a comment stands while the move or resize let go of this frame waits in the queue to be
// carried out: at its new place, so that the box does not jump back for the frame in between.
std::optional<render::Rect4> comment_rect_during_edit(const render::CommentSummary& c,
                                                      const std::optional<engine::EditOperation>& queued) {
  if (!queued) return std::nullopt;
  if (const auto* move = queued->get_if<engine::EditOperation::MoveComment>()) {
    if (move->page != c.page_index || move->index != c.annot_index) return std::nullopt;
    const auto dx = static_cast<float>(move->delta.x);
    const auto dy = static_cast<float>(move->delta.y);
    return render::Rect4{c.rect[0] + dx, c.rect[1] + dy, c.rect[2] + dx, c.rect[3] + dy};
  }
  if (const auto* resize = queued->get_if<engine::EditOperation::ResizeComment>()) {
    if (resize->page != c.page_index || resize->index != c.annot_index) return std::nullopt;
    const engine::PdfRect& r = resize->rect;
    return render::Rect4{static_cast<float>(r.x0), static_cast<float>(r.y0), static_cast<float>(r.x1),
                         static_cast<float>(r.y1)};
  }
  return std::nullopt;
}

// Where the selected comment's box stands in the view now: where a move or resize waiting in the
// queue puts it, else where the move or resize under way puts it with the pointer at `pointer`.
ViewRect comment_view_rect_during_edit(const PageToolFrame& frame, const DrawnPage& page,
                                       const render::CommentSummary& c, const CommentToolsState& st,
                                       std::optional<ImVec2> pointer) {
  if (const auto queued = comment_rect_during_edit(c, st.pending)) return frame.rect_to_view(page, *queued);
  const ViewRect box = frame.rect_to_view(page, c.rect);
  if (!pointer || !st.drag || st.drag->page != page.first || st.drag->index != c.annot_index) return box;
  return comment_box_now(box, *st.drag, pointer->x, pointer->y);
}

}  // namespace

void CommentToolsArea::paint_overlays(const PageToolFrame& frame) {
  const bool selecting = app_.active_tool().family == ToolFamily::Select;
  keep_signature_backdrop(state_.backdrop, frame, selecting, state_.pending.has_value(), app_.ui().context());
  const CommentToolsState& st = state_;
  if (st.document_id != frame.tab.document_id) return;
  const ImGuiIO& io = ImGui::GetIO();
  const bool pointer = ImGui::IsMousePosValid();
  const ImVec2 mouse = io.MousePos;
  const PageViewState& view = frame.tab.view;
  const auto& comments = frame.session.inspection.annotations;
  const bool editable = this->editable(frame.tab);
  // Hidden comments are not on the page, so nothing may outline where they would be.
  const bool hidden = frame.session.render_options.hide_comments;
  ImDrawList& list = frame.list;
  for (const DrawnPage& page : frame.pages) {
    const render::PageInfo& info = frame.info(page.first);
    // The area being marked follows the pointer beyond the page's edge: the band shows what was
    // dragged, and the mark itself is cut at the edge when the button is let go.
    if (st.area && st.area->first == page.first && pointer) {
      const auto& a = st.area->second;
      const ImVec2 lo(std::min(a[0], mouse.x), std::min(a[1], mouse.y));
      const ImVec2 hi(std::max(a[0], mouse.x), std::max(a[1], mouse.y));
      list.AddRectFilled(lo, hi, IM_COL32(227, 34, 34, 31));
      ui::kit::stroke_rect(list, lo, hi, IM_COL32(227, 34, 34, 255), 1.5F, ui::kit::StrokeAt::Inside);
    }
    // What belongs to a page is drawn on it alone: a comment that reaches past its cropped
    // edge is outlined up to the edge, not over the next page.
    const ViewRect& edge = page.second.rect;
    list.PushClipRect({edge.x0, edge.y0}, {edge.x1, edge.y1}, true);
    // The comment under the pointer, unless it is the selected one.
    if (!hidden && selecting && !st.drawing && !st.drag && pointer && frame.hovered &&
        page.second.rect.contains(mouse.x, mouse.y)) {
      if (const auto under = comment_at_view_point(comments, page.first, page.second, info, mouse.x, mouse.y)) {
        const render::CommentSummary& c = comments[*under];
        const bool selected = view.selected_comment == std::pair{c.page_index, c.annot_index};
        if (!selected) {
          for (const ViewRect& r : comment_view_rects(c, page.second, info)) {
            outline(list, grown(r, kHandleGrow), kAccentHover, ui::kit::StrokeAt::Outside, 2);
          }
        }
      }
    }
    // The selected comment, where a move or resize under way puts it.
    if (!hidden && view.selected_comment && view.selected_comment->first == page.first) {
      if (const render::CommentSummary* c = find_comment(comments, page.first, view.selected_comment->second)) {
        if (is_text_markup(*c) && !c->quad_points.empty()) {
          for (const ViewRect& r : comment_view_rects(*c, page.second, info))
            outline(list, grown(r, kHandleGrow), kAccent, ui::kit::StrokeAt::Centre);
        } else {
          const ViewRect box =
              comment_view_rect_during_edit(frame, page, *c, st, pointer ? std::optional(mouse) : std::nullopt);
          const bool dragged = st.drag && st.drag->page == page.first && st.drag->index == c->annot_index && pointer;
          const bool edited = comment_rect_during_edit(*c, st.pending).has_value();
          const bool previewed = st.backdrop && st.backdrop->index == c->annot_index &&
                                 (dragged || edited || st.backdrop->keep_showing) &&
                                 paint_signature_preview(frame, page, *st.backdrop, box);
          // The carried picture already shows the comment at its new place; a frame round it
          // would only hide the picture's edge.
          const bool carried_by_preview = previewed && dragged && st.drag->mode == CommentDrag::Mode::Moving;
          if (!carried_by_preview) outline(list, grown(box, kHandleGrow), kAccent, ui::kit::StrokeAt::Centre);
          if (!carried_by_preview && editable && annotation_resizes_by_box(*c)) {
            for (const auto& h : comment_handle_points(grown(box, kHandleGrow))) {
              list.AddCircleFilled({h[0], h[1]}, kHandleRadius, IM_COL32_WHITE);
              ui::kit::stroke_circle(list, {h[0], h[1]}, kHandleRadius, kAccent, 1, ui::kit::StrokeAt::Centre);
            }
          }
        }
      }
    }
    if (st.drawing && st.drawing->page == page.first) paint_preview(frame, page);
    list.PopClipRect();
  }
}

void CommentToolsArea::paint_preview(const PageToolFrame& frame, const DrawnPage& page) {
  const CommentDrawing& drawing = *state_.drawing;
  const CommentStyle style = state_.comment_tool_settings.style_for(drawing.tool);
  const ImU32 colour = opaque(style.colour);
  const float s = page.second.rect.width() / std::max(frame.info(page.first).width, 1.0F);
  const float width = std::max(static_cast<float>(style.line_thickness) * s, 1.0F);
  std::vector<ImVec2> points;
  points.reserve(drawing.points.size() + 1);
  for (const annot::Point& p : drawing.points) points.push_back(frame.to_view(page, p.x, p.y));
  if (points.empty()) return;
  ImDrawList& list = frame.list;
  const ImVec2 first = points.front();
  const ImVec2 last = points.back();
  const ViewRect box{std::min(first.x, last.x), std::min(first.y, last.y), std::max(first.x, last.x),
                     std::max(first.y, last.y)};
  switch (drawing.tool) {
    case CommentTool::Draw: list.AddPolyline(points.data(), static_cast<int>(points.size()), colour, 0, width); break;
    case CommentTool::Eraser:
      list.AddPolyline(points.data(), static_cast<int>(points.size()), IM_COL32(129, 129, 129, 89), 0, 12);
      break;
    case CommentTool::Line:
    case CommentTool::Arrow: {
      list.AddLine(first, last, colour, width);
      const float length = std::hypot(first.x - last.x, first.y - last.y);
      if (drawing.tool == CommentTool::Arrow && length > 0) {
        const float head = s * (6 + 3 * static_cast<float>(style.line_thickness));
        const float angle = std::atan2(first.y - last.y, first.x - last.x);
        for (const float turn : {0.52F, -0.52F}) {
          list.AddLine(last, {last.x + head * std::cos(angle + turn), last.y + head * std::sin(angle + turn)}, colour,
                       width);
        }
      }
      break;
    }
    case CommentTool::Rectangle:
      ui::kit::stroke_rect(list, {box.x0, box.y0}, {box.x1, box.y1}, colour, width, ui::kit::StrokeAt::Inside);
      break;
    case CommentTool::Oval: paint_ellipse(list, box, colour, width); break;
    case CommentTool::Callout: {
      list.AddLine(first, last, colour, width);
      ui::kit::stroke_rect(list, last, {last.x + 160 * s, last.y + 40 * s}, colour, width, ui::kit::StrokeAt::Inside);
      break;
    }
    case CommentTool::Polygon:
    case CommentTool::ConnectedLines:
    case CommentTool::Cloud: {
      if (ImGui::IsMousePosValid() && frame.hovered) points.push_back(ImGui::GetIO().MousePos);
      list.AddPolyline(points.data(), static_cast<int>(points.size()), colour, 0, width);
      if (drawing.tool != CommentTool::ConnectedLines && drawing.points.size() >= 3) {
        ui::kit::stroke_circle(list, first, 5, kAccent, 1, ui::kit::StrokeAt::Centre);
      }
      break;
    }
    default: break;
  }
}

}  // namespace quirelet::gui
