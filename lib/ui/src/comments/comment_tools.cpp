// The comment tools on the pages: a click places a note, a text box, inserted text or an
// attachment; a drag draws, or erases drawings; clicks place the vertices of a polygon, a cloud
// or connected lines; selected text becomes a text markup (or the text a replacement replaces);
// with Highlight or the Redact tool a dragged area off the text becomes a mark. With the Select
// tool a comment is selected by a click, moved by a drag and resized by its handles.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "app/document_tab.hpp"
#include "comments/comment_page_geometry.hpp"
#include "comments/comment_tools_area.hpp"
#include "page_view/page_links.hpp"
#include "page_view/text_selection.hpp"
#include "quirelet/engine/signature_drag.hpp"

namespace quirelet::gui {
namespace {

float distance(ImVec2 a, ImVec2 b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

ImVec2 clamp_to(const ViewRect& r, ImVec2 p) {
  return {std::clamp(p.x, r.x0, r.x1), std::clamp(p.y, r.y0, r.y1)};
}

annot::Point page_point(const PageToolFrame& frame, const DrawnPage& page, ImVec2 p) {
  const auto q = frame.to_page(page, p.x, p.y);
  return {q[0], q[1]};
}

const render::PageText* text_of(const PageViewState& view, std::uint64_t page) {
  const auto found = view.page_texts.find(page);
  return found == view.page_texts.end() || !found->second ? nullptr : found->second.get();
}

// The pointer this frame: released after a press, and whether it moved far enough to be a drag.
bool released() {
  return ImGui::GetIO().MouseReleased[0];
}

// A click of the primary button let go this frame: pressed on a page and released without
// having moved far enough for a drag. A press that turns into a drag is no click.
bool click_let_go(const PageToolFrame& frame) {
  const ImGuiIO& io = ImGui::GetIO();
  const float slack = io.MouseDragThreshold * io.MouseDragThreshold;
  return io.MouseReleased[0] && io.MouseDragMaxDistanceSqr[0] <= slack &&
         frame.page_at(io.MouseClickedPos[0].x, io.MouseClickedPos[0].y) != nullptr;
}

}  // namespace

bool CommentToolsArea::editable(const DocumentTab& tab) const {
  return app_.enablement_allowed(engine::CommandEnablement::Commenting, tab.document_id);
}

void CommentToolsArea::follow_document(const DocumentTab& tab) {
  CommentToolsState& st = state_;
  if (st.document_id == tab.document_id) return;
  st.cancel_gestures();
  if (st.composer) {
    st.parked_composers.insert_or_assign(
        st.document_id, CommentToolsState::ParkedComposer{std::move(*st.composer), std::move(st.replace_selection)});
  }
  st.composer.reset();
  st.replace_selection.reset();
  if (const auto parked = st.parked_composers.find(tab.document_id); parked != st.parked_composers.end()) {
    st.composer = std::move(parked->second.composer);
    st.composer->focus_request = true;
    st.replace_selection = std::move(parked->second.replace_selection);
    st.parked_composers.erase(parked);
  }
  st.document_id = tab.document_id;
}

bool CommentToolsArea::escape(const PageToolFrame& frame) {
  CommentToolsState& st = state_;
  follow_document(frame.tab);
  if ((st.drawing || st.drag || st.area) && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
    take_page_key(frame.tab.view);
    st.cancel_gestures();
    return true;
  }
  return false;
}

bool CommentToolsArea::run_tool(const PageToolFrame& frame) {
  CommentToolsState& st = state_;
  if (escape(frame)) return true;
  const bool link_under_pointer = over_link();
  if (!editable(frame.tab)) return false;
  const auto tool = static_cast<CommentTool>(app_.active_tool().kind);
  const ImGuiIO& io = ImGui::GetIO();
  const ImVec2 mouse = io.MousePos;
  const DrawnPage* hovered = frame.hovered && ImGui::IsMousePosValid() ? frame.page_at(mouse.x, mouse.y) : nullptr;
  PageViewState& view = frame.tab.view;
  if (st.drawing && st.drawing->tool != tool) st.drawing.reset();
  // Text markup keeps the text cursor that the selection under it asks for.
  if ((hovered != nullptr || st.drawing) && gesture_of(tool) != GestureKind::Text) {
    app_.ui().context().set_cursor(tool == CommentTool::InsertText ? ui::shell::CursorShape::Text
                                                                   : ui::shell::CursorShape::Crosshair);
  }

  switch (gesture_of(tool)) {
    case GestureKind::Click: {
      // A click places on its release, and only a click does: a drag that ends on the page,
      // or one that began off it, places nothing.
      if (hovered == nullptr || !click_let_go(frame)) return true;
      const annot::Point at = page_point(frame, *hovered, mouse);
      view.selected_comment.reset();
      if (tool == CommentTool::AttachFile) {
        view.attachment_request = PageViewState::AttachmentRequest{hovered->first, {at.x, at.y}};
        return true;
      }
      CommentComposer composer;
      composer.kind = tool == CommentTool::StickyNote ? ComposerKind::StickyNote
                      : tool == CommentTool::TextBox  ? ComposerKind::TextBox
                                                      : ComposerKind::InsertedText;
      composer.page = hovered->first;
      composer.point = at;
      st.composer = std::move(composer);
      return true;
    }
    case GestureKind::Drag:
    case GestureKind::Callout: {
      // The shape starts where the button went down: a press and a move landing in one frame
      // leave the pointer already at the moved point.
      if (io.MouseClicked[0] && frame.hovered &&
          frame.page_at(io.MouseClickedPos[0].x, io.MouseClickedPos[0].y) != nullptr) {
        st.press = std::array<float, 2>{io.MouseClickedPos[0].x, io.MouseClickedPos[0].y};
      }
      if (st.press && !st.drawing && ImGui::IsMouseDragging(0)) {
        if (const DrawnPage* pressed = frame.page_at((*st.press)[0], (*st.press)[1])) {
          st.drawing =
              CommentDrawing{tool, pressed->first, {page_point(frame, *pressed, {(*st.press)[0], (*st.press)[1]})}};
          view.selected_comment.reset();
        }
        st.press.reset();
      }
      if (!io.MouseDown[0]) st.press.reset();
      if (!st.drawing) return true;
      const DrawnPage* page = frame.drawn(st.drawing->page);
      if (page == nullptr) return true;
      std::vector<annot::Point>& points = st.drawing->points;
      if (io.MouseDown[0] && ImGui::IsMousePosValid()) {
        const ImVec2 p = clamp_to(page->second.rect, mouse);
        const annot::Point q = page_point(frame, *page, p);
        if (tool == CommentTool::Draw || tool == CommentTool::Eraser) {
          if (distance(frame.to_view(*page, points.back().x, points.back().y), p) >= 1.5F) points.push_back(q);
        } else {
          points.resize(1);
          points.push_back(q);
        }
        return true;
      }
      const CommentDrawing done = *std::exchange(st.drawing, std::nullopt);
      if (tool == CommentTool::Eraser) {
        const double zoom = page->second.rect.width() / std::max(frame.info(done.page).width, 1.0F);
        st.pending = eraser_operation(done.page, frame.session.inspection.annotations, done.points, zoom);
      } else if (tool == CommentTool::Callout) {
        if (done.points.size() == 2 &&
            std::hypot(done.points[0].x - done.points[1].x, done.points[0].y - done.points[1].y) >= 8) {
          CommentComposer composer;
          composer.kind = ComposerKind::Callout;
          composer.tip = done.points[0];
          composer.page = done.page;
          composer.point = done.points[1];
          st.composer = std::move(composer);
        }
      } else if (auto shape = shape_comment_from_points(tool, done.points)) {
        st.pending = styled_comment_operation(done.page, st.comment_tool_settings, st.comment_tool_settings.author_name,
                                              tool, std::move(*shape), {});
      }
      return true;
    }
    case GestureKind::Vertices: {
      const bool finish_key = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                              ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
      bool finish = st.drawing && finish_key && !io.WantTextInput;
      // A vertex comes from a click, as a placed comment does: a press dragged before it is let
      // go adds none.
      if (hovered != nullptr && click_let_go(frame)) {
        const annot::Point q = page_point(frame, *hovered, mouse);
        if (!st.drawing || st.drawing->page != hovered->first) {
          st.drawing = CommentDrawing{tool, hovered->first, {q}};
          view.selected_comment.reset();
        } else {
          const auto& points = st.drawing->points;
          const ImVec2 first = frame.to_view(*hovered, points.front().x, points.front().y);
          const ImVec2 last = frame.to_view(*hovered, points.back().x, points.back().y);
          const bool closes = tool != CommentTool::ConnectedLines && points.size() >= 3 && distance(mouse, first) <= 6;
          if (closes) {
            finish = true;
          } else {
            if (distance(mouse, last) >= 2) st.drawing->points.push_back(q);
            // The second click of a double click, let go now, ends the drawing.
            finish = io.MouseClickedLastCount[0] == 2;
          }
        }
      }
      if (finish && st.drawing) {
        const CommentDrawing done = *std::exchange(st.drawing, std::nullopt);
        if (auto shape = shape_comment_from_points(tool, done.points)) {
          st.pending = styled_comment_operation(done.page, st.comment_tool_settings,
                                                st.comment_tool_settings.author_name, tool, std::move(*shape), {});
        }
      }
      return true;
    }
    case GestureKind::Text: {
      if (tool == CommentTool::Highlight && run_area_mark(frame, false)) return true;
      const bool was_selecting = view.selecting;
      // A press on a link starts no selection; one already under way still ends there.
      if (!link_under_pointer || view.selecting)
        handle_text_pointer(view, frame.pages, frame.now, ClickRuns::AsSingleClicks);
      const bool done = (was_selecting && !view.selecting) || (released() && view.click_count == 2);
      if (!done || !view.text_selection) return true;
      const std::uint64_t page = view.text_selection->page;
      if (page >= frame.session.inspection.pages.size()) return true;
      auto quads = page_selection_quads(view, frame.info(page));
      if (quads.empty()) return true;
      view.text_selection.reset();
      if (tool == CommentTool::ReplaceText) {
        CommentComposer composer;
        composer.kind = ComposerKind::ReplacementText;
        composer.page = page;
        composer.point = replacement_anchor(quads);
        st.replace_selection = std::move(quads);
        st.composer = std::move(composer);
      } else {
        st.pending = text_markup_operation(page, st.comment_tool_settings, st.comment_tool_settings.author_name, tool,
                                           std::move(quads));
      }
      return true;
    }
  }
  return true;
}

// The link pass runs before the tools and leaves its tip only while the pointer is on a link.
bool CommentToolsArea::over_link() {
  return app_.hover_tip().has_value();
}

bool CommentToolsArea::run_redact_tool(const PageToolFrame& frame) {
  if (escape(frame)) return true;
  // Where the contents may not change, text is still selected but nothing is marked.
  const bool may_mark = app_.enablement_allowed(engine::CommandEnablement::ContentEditing, frame.tab.document_id);
  // A drag off the text marks an area too: the tool is "Redact text and images", and a picture
  // has no text to select.
  if (may_mark && run_area_mark(frame, true)) return true;
  PageViewState& view = frame.tab.view;
  const bool was_selecting = view.selecting;
  if (!over_link() || view.selecting) handle_text_pointer(view, frame.pages, frame.now, ClickRuns::AsSingleClicks);
  if (!may_mark) return true;
  const bool done = (was_selecting && !view.selecting) || (released() && view.click_count == 2);
  if (!done || !view.text_selection || view.text_selection->page >= frame.session.inspection.pages.size()) return true;
  const std::uint64_t page = view.text_selection->page;
  auto quads = page_selection_quads(view, frame.info(page));
  if (quads.empty()) return true;
  view.text_selection.reset();
  state_.pending = redaction_.mark(page, std::move(quads));
  return true;
}

// A press off the text starts an area; its release marks the area, cut at the page's edges.
bool CommentToolsArea::run_area_mark(const PageToolFrame& frame, bool redact) {
  CommentToolsState& st = state_;
  const ImGuiIO& io = ImGui::GetIO();
  const ImVec2 mouse = io.MousePos;
  if (!st.area) {
    const DrawnPage* hovered = frame.hovered && ImGui::IsMousePosValid() ? frame.page_at(mouse.x, mouse.y) : nullptr;
    if (hovered == nullptr) return false;
    const render::PageText* text = text_of(frame.tab.view, hovered->first);
    if (text != nullptr && point_over_text(*text, screen_to_display(hovered->second, mouse.x, mouse.y))) return false;
    app_.ui().context().set_cursor(ui::shell::CursorShape::Crosshair);
    if (!io.MouseClicked[0]) return false;
    st.area = std::pair{hovered->first, std::array<float, 2>{mouse.x, mouse.y}};
    return true;
  }
  if (io.MouseDown[0]) return true;
  const auto [page_index, start] = *std::exchange(st.area, std::nullopt);
  const DrawnPage* page = frame.drawn(page_index);
  if (page == nullptr) return true;
  const ImVec2 end = ImGui::IsMousePosValid() ? mouse : ImVec2(start[0], start[1]);
  const ViewRect& r = page->second.rect;
  const ViewRect band{std::max(std::min(start[0], end.x), r.x0), std::max(std::min(start[1], end.y), r.y0),
                      std::min(std::max(start[0], end.x), r.x1), std::min(std::max(start[1], end.y), r.y1)};
  if (band.width() < 3 || band.height() < 3) return true;
  const annot::Point a = page_point(frame, *page, {band.x0, band.y0});
  const annot::Point b = page_point(frame, *page, {band.x1, band.y1});
  const double x0 = std::min(a.x, b.x);
  const double x1 = std::max(a.x, b.x);
  const double y0 = std::min(a.y, b.y);
  const double y1 = std::max(a.y, b.y);
  std::vector<annot::Quad> quads{{x0, y1, x1, y1, x0, y0, x1, y0}};
  st.pending = redact
                   ? redaction_.mark(page_index, std::move(quads))
                   : text_markup_operation(page_index, st.comment_tool_settings, st.comment_tool_settings.author_name,
                                           CommentTool::Highlight, std::move(quads));
  return true;
}

bool CommentToolsArea::run_selection(const PageToolFrame& frame) {
  CommentToolsState& st = state_;
  if (escape(frame)) return true;
  // Hidden comments keep their tips but can't be picked, moved or resized.
  if (frame.session.render_options.hide_comments) {
    st.drag.reset();
    return false;
  }
  const ImGuiIO& io = ImGui::GetIO();
  const ImVec2 mouse = io.MousePos;
  PageViewState& view = frame.tab.view;
  const auto& comments = frame.session.inspection.annotations;
  const bool editable = this->editable(frame.tab);
  if (st.drag) {
    const CommentDrag drag = *st.drag;
    if (io.MouseDown[0]) {
      ImGui::SetMouseCursor(drag.mode == CommentDrag::Mode::Moving ? ImGuiMouseCursor_ResizeAll
                                                                   : resize_cursor(drag.sides));
      return true;
    }
    st.drag.reset();
    const DrawnPage* page = frame.drawn(drag.page);
    const render::CommentSummary* comment = find_comment(comments, drag.page, drag.index);
    if (page == nullptr || comment == nullptr || !ImGui::IsMousePosValid()) return true;
    const float dx = mouse.x - drag.press[0];
    const float dy = mouse.y - drag.press[1];
    if (drag.mode == CommentDrag::Mode::Moving) {
      if (std::hypot(dx, dy) < kMinMove) return true;
      const auto a = frame.to_page(*page, drag.press[0], drag.press[1]);
      const auto b = frame.to_page(*page, mouse.x, mouse.y);
      st.pending = engine::EditOperation::MoveComment{drag.page, drag.index, {b[0] - a[0], b[1] - a[1]}};
      carry_signature_backdrop(st.backdrop, drag.page, drag.index);
    } else {
      const ViewRect box = comment_box_now(frame.rect_to_view(*page, comment->rect), drag, mouse.x, mouse.y);
      if (box.width() < kMinResizeSide || box.height() < kMinResizeSide) return true;
      const auto a = frame.to_page(*page, box.x0, box.y0);
      const auto b = frame.to_page(*page, box.x1, box.y1);
      st.pending = engine::EditOperation::ResizeComment{
          {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]), std::max(a[1], b[1])},
          drag.page,
          drag.index};
      carry_signature_backdrop(st.backdrop, drag.page, drag.index);
    }
    return true;
  }
  // A press beside every comment lets go of the selected one only once it ends as a click: a
  // drag from there selects text, and the comment stays selected meanwhile.
  if (st.press_off_comments && released()) {
    st.press_off_comments = false;
    if (click_let_go(frame)) view.selected_comment.reset();
  }
  if (st.press_on_mark && released()) {
    const auto mark = *std::exchange(st.press_on_mark, std::nullopt);
    if (click_let_go(frame)) {
      view.selected_comment = mark;
      view.text_selection.reset();
    }
  }
  if (io.MouseClicked[0]) {
    st.press_off_comments = false;
    st.press_on_mark.reset();
  }
  const DrawnPage* hovered = frame.hovered && ImGui::IsMousePosValid() ? frame.page_at(mouse.x, mouse.y) : nullptr;
  if (hovered == nullptr || view.selecting) return false;
  // A handle of the selected comment comes before any comment under it.
  const render::CommentSummary* selected =
      view.selected_comment && view.selected_comment->first == hovered->first
          ? find_comment(comments, view.selected_comment->first, view.selected_comment->second)
          : nullptr;
  const std::optional<ResizeHandle> handle = resize_handle_at(
      selected, {hovered->first, hovered->second, frame.session.inspection.pages, editable}, {mouse.x, mouse.y});
  const auto under =
      comment_at_view_point(comments, hovered->first, hovered->second, frame.info(hovered->first), mouse.x, mouse.y);
  if (!handle && !under) {
    if (io.MouseClicked[0]) st.press_off_comments = true;
    return false;
  }
  const render::CommentSummary* hit = under ? &comments[*under] : nullptr;
  if (handle) {
    ImGui::SetMouseCursor(resize_cursor(*handle));
  } else {
    ImGui::SetMouseCursor(editable && !is_text_markup(*hit) ? ImGuiMouseCursor_ResizeAll : ImGuiMouseCursor_Hand);
  }
  if (io.MouseDoubleClicked[0] && hit != nullptr && editable) {
    view.selected_comment = std::pair{hit->page_index, hit->annot_index};
    st.composer = edit_composer_for(*hit, {std::max(hit->rect[0], hit->rect[2]), std::max(hit->rect[1], hit->rect[3])});
    st.drag.reset();
    return true;
  }
  // Hovering alone leaves the text its shortcuts.
  if (!io.MouseClicked[0]) return false;
  st.drawing.reset();
  if (handle) {
    // Only a Fill & Sign picture keeps its shape, the picture's own as the view is turned; other
    // stamps and boxes resize freely, and so does a locked picture, which is never carried as one.
    std::optional<float> aspect =
        selected != nullptr && is_picture_comment(*selected)
            ? engine::signature_stamp_aspect(frame.session, view.selected_comment->first, view.selected_comment->second)
            : std::nullopt;
    if (aspect && view.view_rotation % 180 != 0) aspect = 1 / *aspect;
    st.drag = CommentDrag{CommentDrag::Mode::Resizing,
                          view.selected_comment->first,
                          view.selected_comment->second,
                          {mouse.x, mouse.y},
                          *handle,
                          aspect};
    return true;
  }
  // A text mark lies over its words and never moves: the press is left to the text, which it
  // may start selecting, and the mark is chosen when the press ends as a click.
  if (is_text_markup(*hit)) {
    st.press_on_mark = std::pair{hit->page_index, hit->annot_index};
    return false;
  }
  view.selected_comment = std::pair{hit->page_index, hit->annot_index};
  view.text_selection.reset();
  if (editable) {
    st.drag =
        CommentDrag{CommentDrag::Mode::Moving, hit->page_index, hit->annot_index, {mouse.x, mouse.y}, {}, std::nullopt};
  }
  return true;
}

// The tip of the comment under the pointer: its author (or kind) and its text.
void CommentToolsArea::note_tip(const PageToolFrame& frame) {
  const CommentToolsState& st = state_;
  std::optional<std::string>& tip = app_.hover_tip();
  if (tip || st.drawing || st.drag || !frame.hovered || !ImGui::IsMousePosValid()) return;
  const ActiveTool tool = app_.active_tool();
  if (tool.family == ToolFamily::Comment && (tool.kind == static_cast<std::uint8_t>(CommentTool::Draw) ||
                                             tool.kind == static_cast<std::uint8_t>(CommentTool::Eraser))) {
    return;
  }
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  const DrawnPage* page = frame.page_at(mouse.x, mouse.y);
  if (page == nullptr) return;
  for (const render::CommentSummary& c : frame.session.inspection.annotations) {
    // A popup's rectangle is where its closed window would open, blank on the page: a tip
    // reading "Popup" there would name nothing the user sees.
    if (c.page_index != page->first || c.in_reply_to || c.subtype == "Popup") continue;
    if (!frame.rect_to_view(*page, c.rect).contains(mouse.x, mouse.y)) continue;
    tip = comment_tip_text(c);
    return;
  }
}

}  // namespace quirelet::gui
